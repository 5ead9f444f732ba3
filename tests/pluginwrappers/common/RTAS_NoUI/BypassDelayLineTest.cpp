#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "BypassDelayLine.h"

namespace {

struct DelayCase {
  const char* name;
  int32_t latency;
  std::vector<int32_t> buffers;  // frames of each buffer in turn
  bool inPlace;                  // output and input the same buffer
};

// Buffers shorter and longer than the line, and runs that cross the ring's end mid-buffer.
const DelayCase kDelayCases[] = {
    {"BuffersShorterThanTheLine", 7, {3, 3, 3, 3, 5}, false},
    {"BuffersLongerThanTheLine", 5, {12, 1, 9}, false},
    {"InPlaceAcrossTheRingsEnd", 6, {4, 4, 4, 11, 2}, true},
    {"AOneFrameLine", 1, {3, 1, 2}, true},
};

class BypassDelayLineCases : public ::testing::TestWithParam<DelayCase> {};

TEST_P(BypassDelayLineCases, EveryOutputFrameIsTheInputOfOneLatencyEarlier) {
  const DelayCase& c = GetParam();
  BypassDelayLine line;
  line.Resize(c.latency, 64);
  int64_t clock = 0;  // input frame k is k + 1; before the first input the line holds silence
  for (int32_t frames : c.buffers) {
    std::vector<float> input(static_cast<size_t>(frames)), output(static_cast<size_t>(frames), -1.0f);
    for (int32_t i = 0; i < frames; ++i) input[size_t(i)] = float(clock + i + 1);
    float* out = c.inPlace ? input.data() : output.data();
    line.Process(0, input.data(), out, frames);
    for (int32_t i = 0; i < frames; ++i) {
      const int64_t source = clock + i - c.latency;
      EXPECT_EQ(out[i], source < 0 ? 0.0f : float(source + 1)) << "frame " << clock + i;
    }
    clock += frames;
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, BypassDelayLineCases, ::testing::ValuesIn(kDelayCases),
                         [](const ::testing::TestParamInfo<DelayCase>& info) { return info.param.name; });

TEST(BypassDelayLine, ANullInputFeedsSilenceAndANullOutputStillMovesTheLine) {
  BypassDelayLine line;
  line.Resize(4, 16);
  const float ones[6] = {1, 1, 1, 1, 1, 1};
  line.Process(1, ones, nullptr, 6);  // the line now holds the last four ones
  float out[6] = {};
  line.Process(1, nullptr, out, 6);
  const float expected[6] = {1, 1, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;

  // Silence into a line that never had anything else, then a voice: one latency later.
  line.Resize(4, 16);
  float silence[3] = {7, 7, 7};
  line.Process(0, nullptr, silence, 3);
  for (float x : silence) EXPECT_EQ(x, 0.0f);
  float voice[6] = {1, 2, 3, 4, 5, 6};
  line.Process(0, voice, voice, 6);
  const float delayed[6] = {0, 0, 0, 0, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(voice[i], delayed[i]) << i;
}

}  // namespace

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelInstances.h"
#include "CountingAllocator.h"
#include "TestSignals.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/SignalRendering.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

// Distinct noise on each channel of the type, long enough to show the latency and more.
Signal NoiseFor(const PlugInInstance& instance, size_t frames) {
  Signal signal;
  for (int32_t c = 0; c < instance.Type().inputChannels; ++c) signal.push_back(WhiteNoise(frames, 0.5, 17u + c));
  return signal;
}

int32_t LatencyOf(PlugInInstance& instance) {
  int32_t latency = -1;
  EXPECT_EQ(instance.GetLatency(&latency), kDAENoErr);
  return latency;
}

// Every output channel is its input delayed by `latency` frames, silence before.
void ExpectDelayed(const Signal& input, const Signal& output, int32_t latency) {
  ASSERT_EQ(output.size(), input.size());
  for (size_t c = 0; c < input.size(); ++c) {
    ASSERT_EQ(output[c].size(), input[c].size());
    for (size_t i = 0; i < output[c].size(); ++i) {
      const float expected = i < size_t(latency) ? 0.0f : input[c][i - size_t(latency)];
      ASSERT_EQ(output[c][i], expected) << "channel " << c << " frame " << i;
    }
  }
}

class CTemplateProcessRTASTest : public ::testing::Test {
 protected:
  std::shared_ptr<PlugInBundle> bundle = LoadCantorel();
};

// A bypassed instance used to copy its inputs undelayed while it reported its latency, so a host
// that compensates the latency played the bypassed track one latency early. Now the bypass delays
// its inputs by exactly the latency it reports, and still leaves the engine alone.
TEST_F(CTemplateProcessRTASTest, BypassGivesTheInputsDelayedByTheReportedLatencySampleForSample) {
  const struct {
    const char* type;
    int32_t hostBuffer;
    double rate;
  } cases[] = {{"psRT", 512, 44100.0}, {"pmRT", 100, 44100.0}, {"psRT", 256, 48000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " buffer " + std::to_string(c.hostBuffer) + " at " + std::to_string(c.rate));
    auto instance = NewCantorel(*bundle, c.type, InstanceSetup{44100.0, c.hostBuffer});
    ASSERT_TRUE(instance);
    ASSERT_EQ(instance->SetSampleRate(c.rate), kDAENoErr);
    ASSERT_EQ(instance->SetMasterBypass(true), kDAENoErr);
    const int32_t latency = LatencyOf(*instance);
    ASSERT_GT(latency, 0);
    Signal input = NoiseFor(*instance, size_t(latency) + 5000), output;
    ASSERT_EQ(RenderRealTime(*instance, input, c.hostBuffer, &output), kDAENoErr);
    ExpectDelayed(input, output, latency);
  }
}

// The bypass switched on and off between buffers, with correction off: whichever side plays, each
// output frame is the input of one latency earlier. Leaving the bypass, the engine still holds
// what it had before it, which must not be heard in place of the input one latency back.
TEST_F(CTemplateProcessRTASTest, SwitchingTheBypassDuringPlaybackKeepsEverySampleAtItsTime) {
  auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
  ASSERT_TRUE(instance);
  const int32_t latency = LatencyOf(*instance);
  const size_t buffers = 4 * size_t(latency) / 512 + 8;
  Signal input = NoiseFor(*instance, buffers * 512), output(2);
  // Buffers at which the bypass flips: on briefly, off for less than a latency and on again for a
  // single buffer, then on for more than a latency and off until the end.
  const size_t switches[] = {10, 14, 20, 21, 30, 30 + size_t(latency) / 512 + 3};
  bool bypassed = false;
  std::vector<float> left(512), right(512);
  for (size_t b = 0; b < buffers; ++b) {
    for (size_t s : switches)
      if (s == b) bypassed = !bypassed;
    ASSERT_EQ(instance->SetMasterBypass(bypassed), kDAENoErr);
    const float* inputs[2] = {input[0].data() + b * 512, input[1].data() + b * 512};
    float* outputs[2] = {left.data(), right.data()};
    ASSERT_EQ(instance->Render(inputs, outputs, 512), kDAENoErr);
    output[0].insert(output[0].end(), left.begin(), left.end());
    output[1].insert(output[1].end(), right.begin(), right.end());
  }
  ExpectDelayed(input, output, latency);
}

// With correction and transposition off (their defaults) the engine passes its input through a
// delay of its latency; the FIFOs between the host's buffers and the looper's blocks add nothing,
// whatever the host's buffer size (a looper block of the next power of two) and the rate.
TEST_F(CTemplateProcessRTASTest, WithCorrectionOffTheOutputIsTheInputDelayedByTheLatency) {
  const struct {
    const char* type;
    int32_t hostBuffer;
    double rate;
  } cases[] = {
      {"psRT", 512, 44100.0}, {"psRT", 100, 44100.0}, {"pmRT", 64, 44100.0},
      {"pmRT", 1024, 44100.0}, {"psRT", 256, 48000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " buffer " + std::to_string(c.hostBuffer) + " at " + std::to_string(c.rate));
    auto instance = NewCantorel(*bundle, c.type, InstanceSetup{c.rate, c.hostBuffer});
    ASSERT_TRUE(instance);
    const int32_t latency = LatencyOf(*instance);
    ASSERT_GT(latency, 0);
    Signal input = NoiseFor(*instance, size_t(latency) + 6000), output;
    ASSERT_EQ(RenderRealTime(*instance, input, c.hostBuffer, &output), kDAENoErr);
    ExpectDelayed(input, output, latency);
  }
}

// Both looper channels take every buffer or neither does: with only the second input connected
// its channel keeps its place and the first carries silence.
TEST_F(CTemplateProcessRTASTest, WithOnlyTheSecondInputConnectedBothChannelsStayInStep) {
  auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
  ASSERT_TRUE(instance);
  ASSERT_EQ(instance->SetConnections(0x2, 0x3), kDAENoErr);
  const int32_t latency = LatencyOf(*instance);
  Signal input = NoiseFor(*instance, size_t(latency) + 3000), output;
  ASSERT_EQ(RenderRealTime(*instance, input, 512, &output), kDAENoErr);
  Signal expected = {std::vector<float>(input[0].size(), 0.0f), input[1]};
  ExpectDelayed(expected, output, latency);
}

// What an unconnected output's channel renders goes nowhere: it never comes back as the silence
// an unconnected input takes. Here channel 2's delayed input would otherwise reach output 1, one
// latency later still.
TEST_F(CTemplateProcessRTASTest, AnUnconnectedOutputNeverFeedsAnUnconnectedInput) {
  auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
  ASSERT_TRUE(instance);
  ASSERT_EQ(instance->SetConnections(0x2, 0x1), kDAENoErr);
  const int32_t latency = LatencyOf(*instance);
  Signal input = NoiseFor(*instance, 2 * size_t(latency) + 3000), output;
  ASSERT_EQ(RenderRealTime(*instance, input, 512, &output), kDAENoErr);
  EXPECT_EQ(output[0], std::vector<float>(input[0].size(), 0.0f));
}

// In bypass only connected outputs are written: a host may hand none for the others.
TEST_F(CTemplateProcessRTASTest, BypassWritesOnlyTheConnectedOutputs) {
  auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
  ASSERT_TRUE(instance);
  ASSERT_EQ(instance->SetMasterBypass(true), kDAENoErr);
  ASSERT_EQ(instance->SetConnections(0x3, 0x1), kDAENoErr);
  std::vector<float> left = WhiteNoise(256, 0.5, 1), right = WhiteNoise(256, 0.5, 2), out(256, 7.0f);
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {out.data(), nullptr};
  ASSERT_EQ(instance->Render(inputs, outputs, 256), kDAENoErr);
  EXPECT_EQ(out, std::vector<float>(256, 0.0f)) << "written, with the silence that starts the latency";
}

// The host may repeat the rate it set, or report none (0): neither touches the engine, so the
// output runs on without a break. Another rate makes a new engine with the latency of that rate.
TEST_F(CTemplateProcessRTASTest, ARateOfZeroOrTheSameRateChangesNothingWhileAnotherRateChangesTheLatency) {
  const struct {
    double rate;
    bool changes;
  } cases[] = {{0.0, false}, {44100.0, false}, {48000.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
    ASSERT_TRUE(instance);
    const int32_t latency = LatencyOf(*instance);
    Signal input = NoiseFor(*instance, size_t(latency) + 4096), first, second;
    Signal head = input, tail = input;
    for (size_t ch = 0; ch < input.size(); ++ch) {
      head[ch].resize(2048);
      tail[ch].erase(tail[ch].begin(), tail[ch].begin() + 2048);
    }
    ASSERT_EQ(RenderRealTime(*instance, head, 512, &first), kDAENoErr);
    ASSERT_EQ(instance->SetSampleRate(c.rate), kDAENoErr);
    if (c.changes) {
      EXPECT_NE(LatencyOf(*instance), latency);
      continue;
    }
    EXPECT_EQ(LatencyOf(*instance), latency);
    ASSERT_EQ(RenderRealTime(*instance, tail, 512, &second), kDAENoErr);
    for (size_t ch = 0; ch < first.size(); ++ch) first[ch].insert(first[ch].end(), second[ch].begin(), second[ch].end());
    ExpectDelayed(input, first, latency);
  }
}

// A meter reads the output's peak since the last reading; a peak above full scale reads as full
// scale with the clip flag.
TEST_F(CTemplateProcessRTASTest, MetersReadTheOutputPeakAndFlagAClipAtFullScale) {
  auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
  ASSERT_TRUE(instance);
  const int32_t latency = LatencyOf(*instance);
  std::vector<int32_t> values;
  std::vector<bool> clips;
  ASSERT_EQ(instance->GetMeters(&values, &clips), kDAENoErr);
  EXPECT_EQ(values, std::vector<int32_t>(2, 0));
  Signal input = {std::vector<float>(size_t(latency) + 1024, 0.5f), std::vector<float>(size_t(latency) + 1024, -1.5f)};
  Signal output;
  ASSERT_EQ(RenderRealTime(*instance, input, 512, &output), kDAENoErr);
  ASSERT_EQ(instance->GetMeters(&values, &clips), kDAENoErr);
  EXPECT_EQ(values[0], 1 << 30);
  EXPECT_FALSE(clips[0]);
  EXPECT_EQ(values[1], INT32_MAX);
  EXPECT_TRUE(clips[1]);
}

// The peak is taken in lanes of eight samples; a single sample anywhere in a buffer, in any lane
// or in the few samples past the last whole eight, must reach the meter. The settled bypass
// passes the input delayed by the latency, so each spike comes out whole.
TEST_F(CTemplateProcessRTASTest, AMeterReadsASingleSpikeWhereverItFallsInTheBuffer) {
  auto instance = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
  ASSERT_TRUE(instance);
  const int32_t latency = LatencyOf(*instance);
  const int32_t buffer = 500;  // 62 lanes of eight and four samples more
  // Each render is a whole number of buffers and carries its spike out within itself.
  const size_t frames = (size_t(latency) / size_t(buffer) + 2) * size_t(buffer);
  std::vector<int32_t> values;
  std::vector<bool> clips;
  const struct {
    int32_t offset;  // of the spike in the output buffer that carries it
    float level;     // rising, so that the meter's hold of the last reading never wins
  } rows[] = {{3, 0.25f}, {261, 0.375f}, {498, 0.5f}, {0, 0.625f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.offset);
    const size_t spike = size_t(((row.offset - latency) % buffer + buffer) % buffer);
    Signal input(2, std::vector<float>(frames, 0.0f));
    input[1][spike] = -row.level;
    ASSERT_EQ(instance->GetMeters(&values, &clips), kDAENoErr);
    Signal output;
    ASSERT_EQ(RenderRealTime(*instance, input, buffer, &output), kDAENoErr);
    ASSERT_EQ(output[1][spike + size_t(latency)], -row.level) << "the spike comes out whole";
    ASSERT_EQ(instance->GetMeters(&values, &clips), kDAENoErr);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], int32_t(double(row.level) * 2147483648.0));
  }
}

// Once running, a real-time buffer and an AudioSuite block move through the engine without an
// allocation on the thread that renders them.
TEST_F(CTemplateProcessRTASTest, RenderingAllocatesNothingOnTheAudioThread) {
  std::vector<float> left = WhiteNoise(512, 0.5, 3), right = WhiteNoise(512, 0.5, 4);
  std::vector<float> outLeft(512), outRight(512);
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};

  auto realTime = NewCantorel(*bundle, "psRT", InstanceSetup{44100.0, 512});
  ASSERT_TRUE(realTime);
  ASSERT_EQ(realTime->Render(inputs, outputs, 512), kDAENoErr);
  {
    AudioThreadScope audioThread;
    for (int i = 0; i < 8; ++i) ASSERT_EQ(realTime->Render(inputs, outputs, 512), kDAENoErr);
    EXPECT_EQ(audioThread.Allocations(), 0);
  }
  for (bool bypass : {true, false}) {
    ASSERT_EQ(realTime->SetMasterBypass(bypass), kDAENoErr);
    AudioThreadScope audioThread;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(realTime->Render(inputs, outputs, 512), kDAENoErr);
    EXPECT_EQ(audioThread.Allocations(), 0) << (bypass ? "bypassed" : "catching up after the bypass");
  }

  auto offline = NewCantorel(*bundle, "psAS");
  ASSERT_TRUE(offline);
  ASSERT_EQ(offline->BeginRun(512), kDAENoErr);
  std::vector<DAEAudioBlock> in(2), out(2);
  int32_t produced = 0;
  for (int i = 0; i < 9; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      in[c] = DAEAudioBlock{const_cast<float*>(inputs[c]), 512, 512 * 4, kDAESampleFormat_Float32, 512 * i};
      out[c] = DAEAudioBlock{outputs[c], 0, 512 * 4, kDAESampleFormat_Float32, 512 * i};
    }
    if (i == 0) {
      ASSERT_EQ(offline->ProcessBlock(&in, &out, &produced), kDAENoErr);
      continue;
    }
    AudioThreadScope audioThread;
    ASSERT_EQ(offline->ProcessBlock(&in, &out, &produced), kDAENoErr);
    EXPECT_EQ(audioThread.Allocations(), 0);
  }
  EXPECT_EQ(offline->EndRun(), kDAENoErr);
}

}  // namespace

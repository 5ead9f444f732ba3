// Where a voice's analysis marks fall: the interval after which the input around a mark repeats,
// and the voice's sharpest edge, read on an input ring as the engine hands it over.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "MarkPlacement.h"

namespace {

using tarvo::AnalysedInput;
using tarvo::MarkPlacement;

// A ring holding `wave` in its left channel, the right silent.
struct Ring {
  explicit Ring(std::vector<float> wave) : left(std::move(wave)), right(left.size(), 0.0f) {}
  AnalysedInput Input(uint16_t channel = 0) const {
    return AnalysedInput{{left.data(), right.data()}, int32_t(left.size()), channel};
  }
  std::vector<float> left, right;
};

std::vector<float> TwoSines(double rate, double hertz, size_t frames) {
  std::vector<float> wave(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    wave[i] = float(0.5 * std::sin(2.0 * M_PI * hertz * t) + 0.2 * std::sin(4.0 * M_PI * hertz * t));
  }
  return wave;
}

std::vector<float> Sawtooth(double rate, double hertz, size_t frames) {
  std::vector<float> wave(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double phase = double(i) * hertz / rate;
    wave[i] = float(0.3 * (2.0 * (phase - std::floor(phase)) - 1.0));
  }
  return wave;
}

}  // namespace

// A smooth voice's period at a very high rate (220 Hz and its octave at 2,822,400 Hz, a period of
// 12,829 samples) correlates alike over many lags, and a lag's correlation summed from another
// start differs in its last bits: the best of one group of lags pointed back at the group before,
// and the walk stepped between the two for ever (these marks hung a render). It now keeps the way
// it first took, and every walk ends near the period.
TEST(MarkPlacement, TheWalkToAVoicesIntervalEndsOnAPlateauOfCorrelations) {
  const double rate = 2822400.0, hertz = 220.0, period = rate / hertz;
  Ring ring(TwoSines(rate, hertz, 60000));
  MarkPlacement marks;
  marks.Allocate(60000);
  for (const double mark : {21729.0, 23374.0, 24361.0, 24382.0, 24410.0}) {
    SCOPED_TRACE(testing::Message() << "mark " << mark);
    const double interval = marks.VoiceInterval(ring.Input(), mark, 12830.0f);
    EXPECT_NEAR(interval, period, MarkPlacement::kIntervalSpan * period);
  }
}

// The interval is the voice's own cycle, placed between samples, for a mark whose run holds the
// voice's edge; a run that does not repeat within the span gives 0.
TEST(MarkPlacement, AVoicesIntervalIsItsCycleAndNoiseHasNone) {
  const double rate = 44100.0, hertz = 220.5;
  Ring saw(Sawtooth(rate, hertz, 8000));
  MarkPlacement marks;
  marks.Allocate(8000);
  for (const double mark : {1000.0, 1050.5, 1180.0}) {
    SCOPED_TRACE(testing::Message() << "mark " << mark);
    EXPECT_NEAR(marks.VoiceInterval(saw.Input(), mark, 198.0f), rate / hertz, 0.05);
  }
  std::vector<float> noise(8000);
  uint32_t state = 1;
  for (float& x : noise) {
    state = state * 1664525u + 1013904223u;
    x = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
  }
  Ring hiss(noise);
  EXPECT_EQ(marks.VoiceInterval(hiss.Input(), 2000.0, 200.0f), 0.0);
}

// The run a mark reads is what its walk can compare: a period three lags past the one expected,
// the farthest the walk reaches (within the span, then one lag more), is compared over a ring of
// exactly count + lag + span + 3 samples from the run's first. The caller used to ask for three
// samples more than that with no reason given, which hid the kernel reading one past its own
// stated reach.
TEST(MarkPlacement, AVoicesIntervalReadsTheRunItsWalkCanReachAndNoMore) {
  const double rate = 44100.0, period = 114.0;  // expected at 110: lag0 110, span 3, count 110
  const int32_t lag0 = 110, span = 3, count = 110;
  Ring voice(TwoSines(rate, rate / period, size_t(count + lag0 + span + 3)));
  MarkPlacement marks;
  marks.Allocate(int32_t(voice.left.size()));
  EXPECT_NEAR(marks.VoiceInterval(voice.Input(), double(count / 2), float(lag0)), period, 0.05);
}

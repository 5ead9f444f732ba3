// What the frame's samples say of its period, read on a frame as the engine hands it over: the
// frame's samples and the input before them.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "FramePeriod.h"

namespace {

using tarvo::AnalysedInput;
using tarvo::FramePeriod;

// A short period's correlation is taken at the period itself, the later run read between the
// samples by the sinc (FractionalRepeat), over runs that end at the sound's last sample. Its guard
// asked only for the runs and the taps' width, not for the period between them, so the first run
// started up to 16 samples before the sound: in a frame as long as the frame's capacity, whose lead
// before it is a quarter of that, it read before the frame's buffer (AddressSanitizer stops there).
// The sound here goes on from before the frame and the lead holds all of it the frame keeps. For
// the periods whose runs reach 1 to 7 samples past it, the correlation is not taken at the period
// (an optimised build reads whatever lies before the buffer there, and took it); it is left as the
// climb took it, and the period is read as the sine's. A period whose runs the lead holds is taken
// at the period, down to one whose first run starts on the lead's first sample: 16.8 samples and
// 16.9 lie on either side of that, so a guard a sample off either way fails a row.
TEST(FramePeriod, AShortPeriodsRepeatReadsNothingBeforeTheSound) {
  const float rate = 8000.0f;
  const int32_t length = 72;  // the frame, as long as the capacity: a lead of 19 samples before it
  FramePeriod frame;
  frame.Allocate(length, 8);
  const struct {
    double period;  // samples
    bool atThePeriod;
  } rows[] = {{17.3, false}, {21.5, false}, {22.7, false}, {9.3, true}, {16.8, true}, {16.9, false}};
  for (const auto& row : rows) {
    const double period = row.period;
    SCOPED_TRACE(period);
    std::vector<float> left(400), right(400, 0.0f);
    for (size_t i = 0; i < left.size(); ++i) left[i] = float(0.5 * std::sin(2.0 * M_PI * double(i) / period + 0.4));
    const AnalysedInput input{{left.data(), right.data()}, int32_t(left.size()), 0};
    const int32_t start = 200;
    frame.Begin(rate, length, 200.0f, 1000.0f, false);  // periods from 8 samples to 40
    input.Copy(start, length, frame.FrameSamples());
    frame.SetInput(input, start);
    const float hertz = float(double(rate) / period);
    const FramePeriod::Periodicity repeat = frame.RepeatNear(hertz, 2);
    EXPECT_TRUE(repeat.peaked);
    EXPECT_EQ(repeat.atThePeriod, row.atThePeriod);
    EXPECT_NEAR(1200.0 * std::log2(double(repeat.pitch) / double(hertz)), 0.0, 1.0);
    EXPECT_GT(repeat.correlation, 0.98f);
    EXPECT_LE(repeat.correlation, 1.0f);
  }
}

}  // namespace

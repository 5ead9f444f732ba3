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
// The sound here goes on from before the frame and the lead holds all of it the frame keeps; the
// periods are those whose runs reach 3 to 7 samples past it. The correlation is then left as the
// climb took it, and the period is read as the sine's.
TEST(FramePeriod, AShortPeriodsRepeatReadsNothingBeforeTheSound) {
  const float rate = 8000.0f;
  const int32_t length = 72;  // the frame, as long as the capacity: a lead of 19 samples before it
  FramePeriod frame;
  frame.Allocate(length, 8);
  for (const double period : {17.3, 21.5, 22.7}) {
    SCOPED_TRACE(period);
    std::vector<float> left(400), right(400, 0.0f);
    for (size_t i = 0; i < left.size(); ++i) left[i] = float(0.5 * std::sin(2.0 * M_PI * double(i) / period + 0.4));
    const AnalysedInput input{{left.data(), right.data()}, int32_t(left.size()), 0};
    const int32_t start = 200;
    frame.Begin(rate, length, 200.0f, 400.0f, false);
    input.Copy(start, length, frame.FrameSamples());
    frame.SetInput(input, start);
    const float hertz = float(double(rate) / period);
    const FramePeriod::Periodicity repeat = frame.RepeatNear(hertz, 2);
    EXPECT_TRUE(repeat.peaked);
    EXPECT_NEAR(1200.0 * std::log2(double(repeat.pitch) / double(hertz)), 0.0, 1.0);
    EXPECT_GT(repeat.correlation, 0.98f);
    EXPECT_LE(repeat.correlation, 1.0f);
  }
}

}  // namespace

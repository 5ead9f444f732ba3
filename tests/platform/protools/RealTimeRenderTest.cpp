/*
 * Renders audio through real-time instances and compares the samples with values worked out by
 * hand. Signal passes through the plug-in's gain, set by control 2 (level) and control 3 (mode),
 * and comes out 8 frames late unless the master bypass is on. Some tests call Render with single
 * buffers of up to 64 frames, others give a longer signal to RenderRealTime together with a buffer
 * size. The fixture's outputs start at 7.0, a value no test expects, so samples that were left
 * unwritten stand out.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "TestBundles.h"
#include "protools/host/SignalRendering.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

constexpr int32_t kDelay = 8;  // the test plug-in's latency

// Within a channel every sample differs from the others and none is 0, so a wrong delay shows, and
// the second channel is twice the first, so swapped channels show too. Channel 1, frame 3 holds 2
// * 4 / 1024 = 0.0078125; dividing by a power of two keeps the values exact.
Signal Ramp(int channels, int frames) {
  Signal signal(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) signal[size_t(c)][size_t(i)] = float((c + 1) * (i + 1)) / 1024.0f;
  return signal;
}

// A stereo real-time instance rendering buffers of at most 64 frames.
class RealTimeRenderTest : public ::testing::Test {
 protected:
  std::shared_ptr<PlugInBundle> bundle = LoadTestBundle("TestFaulty");
  InstanceSetup setup = [] {
    InstanceSetup s;
    s.hostBufferSize = 64;
    return s;
  }();
  std::unique_ptr<PlugInInstance> instance = NewInitializedInstance(*bundle, "tsRT", setup);
  std::vector<float> left = std::vector<float>(64, 0.5f), right = std::vector<float>(64, -0.25f);
  std::vector<float> outLeft = std::vector<float>(64, 7.0f), outRight = std::vector<float>(64, 7.0f);
  // These arrays point into the vectors above, so they must be declared after them, and a test may
  // change the samples but must not resize the vectors.
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
};

TEST_F(RealTimeRenderTest, HostSizedBuffersCarryTheGainBehindTheLatency) {
  const float factors[] = {1.0f, -1.0f, 0.0f, 0.5f, 2.0f};
  for (int mode = 0; mode < 5; ++mode) {
    // A new instance for each mode, so that the first 8 frames are silence and not the tail of the
    // previous mode's signal.
    auto fresh = NewInitializedInstance(*bundle, "tsRT", setup);
    ASSERT_EQ(fresh->SetControlValue(2, ControlValueFor(*fresh, 2, 50.0)), kDAENoErr);
    ASSERT_EQ(fresh->SetControlValue(3, ControlValueFor(*fresh, 3, mode)), kDAENoErr);
    Signal in = Ramp(2, 300), out;
    // 300 is no multiple of 64 (4 * 64 + 44), so the delay has to carry over from one buffer to
    // the next.
    ASSERT_EQ(RenderRealTime(*fresh, in, 64, &out), kDAENoErr);
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < 300; ++i) {
        // Level 50 of 100 gives the 0.5. With factor 2, frame 8 of the first channel is the
        // input's frame 0: 1/1024 * 0.5 * 2 = 1/1024.
        float expected = i < kDelay ? 0.0f : in[c][i - kDelay] * 0.5f * factors[mode];
        ASSERT_FLOAT_EQ(out[c][i], expected) << "mode " << mode << " channel " << c << " frame " << i;
      }
  }
}

TEST_F(RealTimeRenderTest, MasterBypassWithBothChannelsConnectedGivesTheInputsSampleForSample) {
  // With the level at 0 the normal path gives silence, so an output equal to the input can come
  // only from the bypass, which adds no delay either.
  ASSERT_EQ(instance->SetControlValue(2, ControlValueFor(*instance, 2, 0.0)), kDAENoErr);
  ASSERT_EQ(instance->SetMasterBypass(true), kDAENoErr);
  Signal in = Ramp(2, 200), out;
  ASSERT_EQ(RenderRealTime(*instance, in, 50, &out), kDAENoErr);
  EXPECT_EQ(out, in);
  ASSERT_EQ(instance->SetMasterBypass(false), kDAENoErr);
  ASSERT_EQ(RenderRealTime(*instance, in, 50, &out), kDAENoErr);
  EXPECT_EQ(out[0][100], 0.0f) << "level 0 once the bypass is off";
}

TEST_F(RealTimeRenderTest, UnconnectedChannelsAreSilenceInAndMayBeNullOut) {
  // Bit 0 stands for the first channel and bit 1 for the second: here only the left input is
  // connected, but both outputs are.
  ASSERT_EQ(instance->SetConnections(0x1, 0x3), kDAENoErr);
  ASSERT_EQ(instance->Render(inputs, outputs, 64), kDAENoErr);
  // The first frame behind the latency; level and mode are at their defaults, which leave the gain
  // at 1.
  EXPECT_EQ(outLeft[kDelay], 0.5f);
  EXPECT_EQ(outRight, std::vector<float>(64, 0.0f)) << "the unconnected input reads as silence";
  ASSERT_EQ(instance->SetConnections(0x3, 0x1), kDAENoErr);
  float* leftOnly[2] = {outLeft.data(), nullptr};
  EXPECT_EQ(instance->Render(inputs, leftOnly, 64), kDAENoErr);
  EXPECT_EQ(instance->SetConnections(0x4, 0x1), kDAEErr_Param) << "a stereo instance has no channel 3";
}

// Before, a buffer the plug-in left alone played whatever the host's buffer held; now the library
// clears connected outputs before the render, and a refused render clears them too.
TEST_F(RealTimeRenderTest, OutputsThePlugInDoesNotWriteAndRefusedBuffersAreSilence) {
  auto faulty = NewInitializedInstance(*bundle, "frbd", setup);
  float* mono[1] = {outLeft.data()};
  const float* monoIn[1] = {left.data()};
  ASSERT_EQ(faulty->Render(monoIn, mono, 64), kDAENoErr);
  EXPECT_EQ(outLeft, std::vector<float>(64, 0.0f));

  struct Case {
    const char* what;
    int32_t frames;
    bool nullInput;
    Status status;
  };
  const Case cases[] = {
      {"more frames than the host buffer", 65, false, kDAEErr_TooManyFrames},
      {"a connected input without buffer", 64, true, kDAEErr_Param},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> l(65, 7.0f), r(65, 7.0f);
    float* out[2] = {l.data(), r.data()};
    const float* in[2] = {c.nullInput ? nullptr : left.data(), right.data()};
    std::vector<float> wide(65, 0.5f);
    // The fixture's inputs hold 64 samples, so the case with 65 frames needs longer ones to stay
    // within its buffers.
    if (c.frames > 64) in[0] = in[1] = wide.data();
    EXPECT_EQ(instance->Render(in, out, c.frames), c.status);
    EXPECT_EQ(std::vector<float>(l.begin(), l.begin() + c.frames), std::vector<float>(size_t(c.frames), 0.0f));
  }
}

TEST_F(RealTimeRenderTest, ABufferRenderedInPlaceKeepsItsInput) {
  ASSERT_EQ(instance->SetMasterBypass(true), kDAENoErr);
  std::vector<float> l(left), r(right);
  float* both[2] = {l.data(), r.data()};
  ASSERT_EQ(instance->Render(both, both, 64), kDAENoErr);
  // Connected outputs are cleared before the render, which here would wipe the input as well
  // unless it was kept first.
  EXPECT_EQ(l, left);
  EXPECT_EQ(r, right);
}

TEST_F(RealTimeRenderTest, AnAudioSuiteInstanceHasNoRealTimePath) {
  auto offline = NewInitializedInstance(*bundle, "tsAS");
  EXPECT_EQ(offline->Render(inputs, outputs, 64), kDAEErr_WrongKind);
}

TEST_F(RealTimeRenderTest, MetersReadThePeakSinceTheLastReadingAndFlagClips) {
  std::vector<int32_t> values;
  std::vector<bool> clips;
  ASSERT_EQ(instance->Render(inputs, outputs, 64), kDAENoErr);
  ASSERT_EQ(instance->GetMeters(&values, &clips), kDAENoErr);
  // A meter scales the peak's magnitude to the positive 32-bit range, so the right channel's -0.25
  // reads as a quarter of full scale.
  EXPECT_NEAR(values[0], 0.5 * 2147483647.0, 1.0);
  EXPECT_NEAR(values[1], 0.25 * 2147483647.0, 1.0);
  EXPECT_EQ(clips, (std::vector<bool>{false, false}));
  ASSERT_EQ(instance->GetMeters(&values, &clips), kDAENoErr);
  // Nothing was rendered since the last reading, which has reset the peaks.
  EXPECT_EQ(values, (std::vector<int32_t>{0, 0}));
  ASSERT_EQ(instance->SetControlValue(3, ControlValueFor(*instance, 3, 4)), kDAENoErr);  // double
  std::fill(left.begin(), left.end(), 0.75f);
  ASSERT_EQ(instance->Render(inputs, outputs, 64), kDAENoErr);
  ASSERT_EQ(instance->GetMeters(&values, &clips), kDAENoErr);
  // Left reaches 0.75 * 2 = 1.5, beyond full scale; right only 0.25 * 2 = 0.5.
  EXPECT_EQ(clips, (std::vector<bool>{true, false}));
}

}  // namespace

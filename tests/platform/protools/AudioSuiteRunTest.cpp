/*
 * Drives the offline path of a stereo TestGain instance, by hand through BeginRun, ProcessBlock
 * and EndRun or in one go through RenderAudioSuite. Each test gets a fresh instance and fresh
 * buffers, so no run carries over. The buffers hold fixed values that tell rendered, cleared and
 * untouched samples apart, while InstanceInfo shows what reached the plug-in itself.
 */
#include <gtest/gtest.h>

#include "TestBundles.h"
#include "protools/host/SignalRendering.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

// A stereo AudioSuite instance at level 50 and blocks of at most 512 frames.
class AudioSuiteRunTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so no test dereferences a null
  // instance.
  void SetUp() override {
    ASSERT_TRUE(instance);
    ASSERT_EQ(instance->SetControlValue(2, ControlValueFor(*instance, 2, 50.0)), kDAENoErr);
  }

  // Declaration order matters: the instance is built from the bundle, and the pointer arrays below
  // from the vectors. Resizing a vector would leave its pointer dangling.
  std::shared_ptr<PlugInBundle> bundle = LoadTestBundle("TestGain");
  std::unique_ptr<PlugInInstance> instance = NewInitializedInstance(*bundle, "tsAS");
  std::vector<float> left = std::vector<float>(512, 0.5f), right = std::vector<float>(512, -1.0f);
  // 7 is a marker that no render here yields: at level 50 the inputs give 0.25 and -0.5, and
  // cleared room gives 0.
  std::vector<float> outLeft = std::vector<float>(512, 7.0f), outRight = std::vector<float>(512, 7.0f);
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
};

// 1300 frames in blocks of at most 512 leave a short last one (512 + 512 + 276), yet the plug-in
// still reports a block of 512.
TEST_F(AudioSuiteRunTest, ARunRendersEachBlockAndTellsThePlugInItsStartAndEnd) {
  Signal in(2, std::vector<float>(1300)), out;
  // The channels differ in slope and sign, so swapped channels or a block read from the wrong
  // offset would show.
  for (size_t i = 0; i < 1300; ++i) in[0][i] = float(i) / 1300.0f, in[1][i] = -float(i) / 2600.0f;
  ASSERT_EQ(RenderAudioSuite(*instance, in, 512, &out), kDAENoErr);
  ASSERT_EQ(out[0].size(), 1300u);
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < 1300; ++i) ASSERT_FLOAT_EQ(out[c][i], in[c][i] * 0.5f) << c << " " << i;
  EXPECT_EQ(InstanceInfo(*instance, "runs"), "1/1");
  EXPECT_EQ(InstanceInfo(*instance, "block"), "512");
  EXPECT_EQ(InstanceInfo(*instance, "processMode"), "0");
}

TEST_F(AudioSuiteRunTest, BlockRecordsComeBackWithTheFramesConsumedAndProduced) {
  ASSERT_EQ(instance->BeginRun(512, kDAEProcessMode_Preview), kDAENoErr);
  EXPECT_EQ(InstanceInfo(*instance, "processMode"), "1");
  std::vector<DAEAudioBlock> in(2), out(2);
  for (size_t c = 0; c < 2; ++c) {
    // The third field counts bytes, not frames: 300 frames of 4 bytes in, room for 512 frames out.
    in[c] = DAEAudioBlock{const_cast<float*>(inputs[c]), 300, 300 * 4, kDAESampleFormat_Float32, 1024};
    out[c] = DAEAudioBlock{outputs[c], 0, 512 * 4, kDAESampleFormat_Float32, 1024};
  }
  int32_t produced = -1;
  ASSERT_EQ(instance->ProcessBlock(&in, &out, &produced), kDAENoErr);
  EXPECT_EQ(produced, 300);
  // The records carry the result too: the input's count falls from 300 to 0 and the output's rises
  // from 0 to 300.
  EXPECT_EQ(in[0].frameCount, 0);
  EXPECT_EQ(out[1].frameCount, 300);
  EXPECT_EQ(outLeft[299], 0.25f);
  EXPECT_EQ(outLeft[300], 0.0f) << "the room past what was produced is cleared";
  int32_t position = -1;
  EXPECT_EQ(instance->GetPosition(2, 700, &position), kDAENoErr);
  EXPECT_EQ(position, 700);
  EXPECT_EQ(instance->GetPosition(3, 700, &position), kDAEErr_Param);
  EXPECT_EQ(instance->EndRun(), kDAENoErr);
}

// Without the bypass, level 50 would turn 0.125 into 0.0625.
TEST_F(AudioSuiteRunTest, MasterBypassCopiesBlocksUnchanged) {
  ASSERT_EQ(instance->SetMasterBypass(true), kDAENoErr);
  Signal in(2, std::vector<float>(700, 0.125f)), out;
  ASSERT_EQ(RenderAudioSuite(*instance, in, 256, &out), kDAENoErr);
  EXPECT_EQ(out, in);
}

// The library hands a plug-in 32-bit float blocks only: a run or block in another format is
// refused before the plug-in sees it, never rendered as garbage.
TEST_F(AudioSuiteRunTest, SamplesOtherThan32BitFloatAreRefused) {
  for (int32_t format : {int32_t(kDAESampleFormat_Int24), int32_t(kDAESampleFormat_Int32), int32_t(7)}) {
    EXPECT_EQ(instance->BeginRun(512, kDAEProcessMode_Render, format), kDAEErr_UnsupportedFormat) << format;
  }
  // The plug-in counted no run, and BeginRun succeeds next, so a refused start leaves none open.
  EXPECT_EQ(InstanceInfo(*instance, "runs"), "0/0");
  ASSERT_EQ(instance->BeginRun(512), kDAENoErr);
  std::vector<DAEAudioBlock> in(2), out(2);
  for (size_t c = 0; c < 2; ++c) {
    // Only the input is in the wrong format; one side is enough for a refusal.
    in[c] = DAEAudioBlock{const_cast<float*>(inputs[c]), 128, 128 * 3, kDAESampleFormat_Int24, 0};
    out[c] = DAEAudioBlock{outputs[c], 0, 512 * 4, kDAESampleFormat_Float32, 0};
  }
  int32_t produced = -1;
  EXPECT_EQ(instance->ProcessBlock(&in, &out, &produced), kDAEErr_UnsupportedFormat);
  EXPECT_EQ(produced, 0);
  EXPECT_EQ(outLeft[0], 7.0f) << "a refused block touches nothing";
}

TEST_F(AudioSuiteRunTest, BlocksOutsideARunOrBeyondItsAnnouncedSizeAreRefused) {
  int32_t produced = -1;
  EXPECT_EQ(instance->ProcessBlock(inputs, outputs, 256, 512, 0, &produced), kDAEErr_NotProcessing);
  EXPECT_EQ(instance->EndRun(), kDAEErr_NotProcessing);
  ASSERT_EQ(instance->BeginRun(256), kDAENoErr);
  EXPECT_EQ(instance->BeginRun(256), kDAEErr_Param) << "one run at a time";
  // The limit is the 256 frames announced to BeginRun, not the 512 the buffers hold. None of the
  // refusals ends the run, so the valid block after them still renders.
  EXPECT_EQ(instance->ProcessBlock(inputs, outputs, 257, 512, 0, &produced), kDAEErr_TooManyFrames);
  EXPECT_EQ(instance->ProcessBlock(inputs, outputs, 256, 200, 0, &produced), kDAEErr_Param) << "no room";
  EXPECT_EQ(instance->ProcessBlock(inputs, outputs, 256, 256, 0, &produced), kDAENoErr);
  EXPECT_EQ(produced, 256);
  EXPECT_EQ(instance->EndRun(), kDAENoErr);
  EXPECT_EQ(InstanceInfo(*instance, "runs"), "1/1");
}

TEST_F(AudioSuiteRunTest, ABlockWithoutInputChannelOneIsAnsweredByThePlugIn) {
  // Bit 0 of the first mask is input channel one: 0x2 leaves only the second input connected, 0x3
  // both outputs. Neither this call nor BeginRun objects; the error comes with the block.
  ASSERT_EQ(instance->SetConnections(0x2, 0x3), kDAENoErr);
  ASSERT_EQ(instance->BeginRun(512), kDAENoErr);
  int32_t produced = -1;
  EXPECT_EQ(instance->ProcessBlock(inputs, outputs, 512, 512, 0, &produced), kDAEErr_InputNotConnected);
  EXPECT_EQ(produced, 0);
}

TEST_F(AudioSuiteRunTest, ARealTimeInstanceHasNoAudioSuitePath) {
  auto realTime = NewInitializedInstance(*bundle, "tsRT");
  EXPECT_EQ(realTime->BeginRun(512), kDAEErr_WrongKind);
  int32_t position = 0;
  EXPECT_EQ(realTime->GetPosition(1, 0, &position), kDAEErr_WrongKind);
}

}  // namespace

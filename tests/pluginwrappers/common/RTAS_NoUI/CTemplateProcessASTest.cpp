#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelInstances.h"
#include "TestSignals.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/SignalRendering.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kTestLatency = 700;  // the delay of the CantorelDelay700 bundle's document

// A stereo AudioSuite instance whose document delays both channels by 700 frames, and a ramp on
// each channel to render through it block by block.
class CTemplateProcessASTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(instance);
    for (size_t i = 0; i < left.size(); ++i) left[i] = float(i + 1), right[i] = -float(i + 1);
  }

  // Renders block `index` of the ramp (at its position in the selection); the frames produced.
  int32_t Block(int index) {
    const float* inputs[2] = {left.data() + index * kBlock, right.data() + index * kBlock};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    int32_t produced = -1;
    EXPECT_EQ(instance->ProcessBlock(inputs, outputs, kBlock, kBlock, index * kBlock, &produced), kDAENoErr);
    return produced;
  }

  std::shared_ptr<PlugInBundle> bundle = LoadCantorelTestBundle("CantorelDelay700");
  std::unique_ptr<PlugInInstance> instance = NewCantorel(*bundle, "psAS");
  std::vector<float> left = std::vector<float>(8 * kBlock), right = std::vector<float>(8 * kBlock);
  std::vector<float> outLeft = std::vector<float>(kBlock), outRight = std::vector<float>(kBlock);
};

// The engine's delay is dropped from the front of every run, so the rendered audio lines up with
// the selection: the blocks yield 0, then 324 (the first 188 frames of the second block's output
// dropped), then whole blocks; ending a run and starting another drops the latency again.
TEST_F(CTemplateProcessASTest, EachRunDropsTheLatencyFromItsFrontSoTheOutputLinesUpWithTheSelection) {
  int32_t latency = 0;
  ASSERT_EQ(instance->GetLatency(&latency), kDAENoErr);
  ASSERT_EQ(latency, kTestLatency);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(instance->BeginRun(kBlock), kDAENoErr);
    std::vector<float> rendered;
    const int32_t expected[] = {0, 324, 512, 512, 512};
    for (int b = 0; b < 5; ++b) {
      ASSERT_EQ(Block(b), expected[b]) << "block " << b;
      rendered.insert(rendered.end(), outLeft.begin(), outLeft.begin() + expected[b]);
      EXPECT_EQ(outRight[0], expected[b] ? -rendered[rendered.size() - size_t(expected[b])] : 0.0f);
    }
    ASSERT_EQ(rendered.size(), 5u * kBlock - kTestLatency);
    for (size_t i = 0; i < rendered.size(); ++i) ASSERT_EQ(rendered[i], left[i]) << i;
    // Once the latency is dropped, an output position stands for the frames done plus the
    // input's position.
    int32_t position = -1;
    ASSERT_EQ(instance->GetPosition(1, 0, &position), kDAENoErr);
    EXPECT_EQ(position, 5 * kBlock + 4 * kBlock);
    ASSERT_EQ(instance->EndRun(), kDAENoErr);
  }
}

TEST_F(CTemplateProcessASTest, BypassCopiesEachBlockWithoutDroppingTheLatency) {
  ASSERT_EQ(instance->SetMasterBypass(true), kDAENoErr);
  ASSERT_EQ(instance->BeginRun(kBlock), kDAENoErr);
  for (int b = 0; b < 3; ++b) {
    ASSERT_EQ(Block(b), kBlock);
    EXPECT_EQ(outLeft, std::vector<float>(left.begin() + b * kBlock, left.begin() + (b + 1) * kBlock));
    EXPECT_EQ(outRight, std::vector<float>(right.begin() + b * kBlock, right.begin() + (b + 1) * kBlock));
  }
  EXPECT_EQ(instance->EndRun(), kDAENoErr);
}

// The frames done of a run used to be a 32-bit count: past 2^31 frames (13.5 h at 44.1 kHz, the
// length of a long pipe) it wrapped below the latency, and the next block's latency removal moved
// memory from far outside the block (a render through the AudioSuite types crashed). Now the run
// counts in 64 bits: after 2^31 + 2^20 frames a block comes out whole, and the position, which
// the kit's 32 bits cannot hold, is not answered.
TEST_F(CTemplateProcessASTest, ARunPastTwoToThe31FramesGoesOnWithWholeBlocks) {
  constexpr int32_t kLongBlock = 1 << 20;
  std::vector<float> longLeft(kLongBlock), longRight(kLongBlock);
  ASSERT_EQ(instance->BeginRun(kLongBlock), kDAENoErr);
  // The bypass passes the blocks through in place: the run counts them without touching them.
  ASSERT_EQ(instance->SetMasterBypass(true), kDAENoErr);
  float* channels[2] = {longLeft.data(), longRight.data()};
  int64_t position = 0;
  for (; position <= (int64_t(1) << 31); position += kLongBlock) {
    int32_t produced = -1;
    ASSERT_EQ(instance->ProcessBlock(channels, channels, kLongBlock, kLongBlock, int32_t(uint32_t(position)),
                                     &produced), kDAENoErr);
    ASSERT_EQ(produced, kLongBlock);
  }
  ASSERT_EQ(instance->SetMasterBypass(false), kDAENoErr);
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
  int32_t produced = -1;
  ASSERT_EQ(instance->ProcessBlock(inputs, outputs, kBlock, kBlock, int32_t(uint32_t(position)), &produced),
            kDAENoErr);
  EXPECT_EQ(produced, kBlock) << "no latency dropped so long after the run's start";
  int32_t answer = -1;
  EXPECT_EQ(instance->GetPosition(1, 0, &answer), kDAENoErr);
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(instance->EndRun(), kDAENoErr);
}

TEST_F(CTemplateProcessASTest, ABlockWithoutInputChannel1IsRefusedWith7103) {
  ASSERT_EQ(instance->SetConnections(0x2, 0x3), kDAENoErr);
  ASSERT_EQ(instance->BeginRun(kBlock), kDAENoErr);
  const float* inputs[2] = {nullptr, right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
  int32_t produced = -1;
  EXPECT_EQ(instance->ProcessBlock(inputs, outputs, kBlock, kBlock, 0, &produced), kDAEErr_InputNotConnected);
  EXPECT_EQ(instance->EndRun(), kDAENoErr);
}

// Samples other than 32-bit float never reach the engine as if they were floats.
TEST_F(CTemplateProcessASTest, ARunInAnotherSampleFormatIsRefused) {
  for (int32_t format : {int32_t(kDAESampleFormat_Int24), int32_t(kDAESampleFormat_Int32), int32_t(9)})
    EXPECT_EQ(instance->BeginRun(kBlock, kDAEProcessMode_Render, format), kDAEErr_UnsupportedFormat) << format;
  EXPECT_EQ(instance->BeginRun(kBlock), kDAENoErr);
  EXPECT_EQ(instance->EndRun(), kDAENoErr);
}

// With correction and transposition off the product's engine is a delay of its latency, which the
// run drops again: the rendered selection is the selection, also at a rate the host sets after the
// instance was made (the latency of the run's rate is the one dropped).
TEST(CantorelAudioSuite, WithCorrectionAndTranspositionOffTheOutputEqualsTheInput) {
  auto bundle = LoadCantorel();
  const struct {
    const char* type;
    double rate;
  } cases[] = {{"pmAS", 44100.0}, {"psAS", 44100.0}, {"psAS", 48000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.rate));
    auto instance = NewCantorel(*bundle, c.type, InstanceSetup{c.rate, 0});
    ASSERT_TRUE(instance);
    Signal input, output;
    for (int32_t ch = 0; ch < instance->Type().inputChannels; ++ch) input.push_back(WhiteNoise(30000, 0.5, 5u + ch));
    ASSERT_EQ(RenderAudioSuite(*instance, input, kBlock, &output), kDAENoErr);
    EXPECT_EQ(output, input);
  }
}

}  // namespace

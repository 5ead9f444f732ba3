/*
 * Follows an instance from its making through initialisation to deletion and checks which calls
 * are answered at each stage. NewInstance makes it, Initialize must succeed once before most calls
 * work, and a sample rate set in between is kept until then. Tests of refusals and early calls use
 * Make, which stops before initialisation; the others start from NewInitializedInstance. The
 * plug-in's own counters, read through InstanceInfo, show whether a call reached it, not just what
 * the host was answered.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "TestBundles.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

class PlugInLifeCycleTest : public ::testing::Test {
 protected:
  std::shared_ptr<PlugInBundle> gain = LoadTestBundle("TestGain");
  std::shared_ptr<PlugInBundle> faulty = LoadTestBundle("TestFaulty");

  // Returns the status and leaves the instance uninitialised, so that a test can expect a refusal;
  // NewInitializedInstance would report that as a failure.
  Status Make(PlugInBundle& bundle, const char* id, std::unique_ptr<PlugInInstance>* out,
              const InstanceSetup& setup = {}) {
    return bundle.NewInstance(bundle.FindType(FourCC(id)), setup, out);
  }
};

TEST_F(PlugInLifeCycleTest, ARefusedInstanceAnswersItsCodeAndLeavesNone) {
  const std::pair<const char*, Status> cases[] = {
      {"frfu", kDAEErr_InstantiationFailed},  // the factory's own CDAEError
      {"frnl", kDAEErr_InstantiationFailed},  // a factory that makes nothing
      {"frth", kDAEErr_Unexpected},           // anything else it raises
      {"frkd", kDAEErr_WrongKind},            // a process of the other kind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::unique_ptr<PlugInInstance> instance;
    EXPECT_EQ(Make(*faulty, c.first, &instance), c.second);
    // A failed NewInstance must leave the pointer empty, whichever way the factory failed.
    EXPECT_FALSE(instance);
  }
  std::unique_ptr<PlugInInstance> instance;
  EXPECT_EQ(Make(*faulty, "tmRT", &instance), kDAENoErr) << "a refusal leaves the group working";
}

TEST_F(PlugInLifeCycleTest, NothingButTheSampleRateReachesAnInstanceBeforeItIsInitialised) {
  std::unique_ptr<PlugInInstance> instance;
  ASSERT_EQ(Make(*gain, "tsRT", &instance), kDAENoErr);
  int32_t value = 0;
  std::vector<uint8_t> chunk;
  float buffer[4] = {};
  // Both channels may share one buffer, since this render is expected to be refused.
  float* channels[2] = {buffer, buffer};
  EXPECT_EQ(instance->GetLatency(&value), kDAEErr_NotInitialized);
  EXPECT_EQ(instance->GetControlCount(&value), kDAEErr_NotInitialized);
  EXPECT_EQ(instance->SetControlValue(1, 0), kDAEErr_NotInitialized);
  EXPECT_EQ(instance->GetChunk(FourCC("ctls"), &chunk), kDAEErr_NotInitialized);
  EXPECT_EQ(instance->Render(channels, channels, 4), kDAEErr_NotInitialized);
  EXPECT_EQ(instance->Idle(), kDAEErr_NotInitialized);
  DAERect rect{};
  EXPECT_EQ(instance->OpenEditor(&rect), kDAEErr_NotInitialized);
  EXPECT_EQ(instance->SetSampleRate(88200.0), kDAENoErr);

  ASSERT_EQ(instance->Initialize(), kDAENoErr);
  EXPECT_EQ(InstanceInfo(*instance, "inits"), "1");
  EXPECT_EQ(InstanceInfo(*instance, "rate"), "88200") << "the last rate set is handed over once initialised";
  // One call in all: the 88200 set before Initialize is handed over once, with no separate call
  // for the set-up's own rate.
  EXPECT_EQ(InstanceInfo(*instance, "rateCalls"), "1");
  EXPECT_EQ(instance->Initialize(), kDAEErr_Param) << "an instance is initialised once";
  EXPECT_EQ(InstanceInfo(*instance, "inits"), "1");
}

TEST_F(PlugInLifeCycleTest, AnInitialisationThatRaisesLeavesTheInstanceUnusableButDeletable) {
  std::unique_ptr<PlugInInstance> instance;
  ASSERT_EQ(Make(*faulty, "frin", &instance), kDAENoErr);
  EXPECT_EQ(instance->Initialize(), kDAEErr_Unexpected);
  int32_t count = 0;
  EXPECT_EQ(instance->GetControlCount(&count), kDAEErr_NotInitialized);
  // The answer differs from that to a second Initialize after a successful one, which is
  // kDAEErr_Param: a failed instance counts as not initialised and cannot be tried again.
  EXPECT_EQ(instance->Initialize(), kDAEErr_NotInitialized);
  // Deleted here explicitly, so that the destruction of a half-initialised instance is a step of
  // the test.
  instance.reset();
}

// A process that makes no editor view has none to open, to give a port, to draw or to click.
TEST_F(PlugInLifeCycleTest, AnInstanceWithoutAnEditorAnswersNoEditorToEveryEditorCall) {
  std::unique_ptr<PlugInInstance> instance = NewInitializedInstance(*gain, "tsRT");
  ASSERT_TRUE(instance);
  DAERect rect{1, 1, 1, 1};
  // A missing rectangle is a wrong parameter even where there is no editor, so this check comes
  // before the question of an editor.
  EXPECT_EQ(instance->OpenEditor(nullptr), kDAEErr_Param);
  EXPECT_EQ(instance->OpenEditor(&rect), kDAEErr_NoEditor);
  EXPECT_EQ(instance->SetEditorPort(nullptr), kDAEErr_NoEditor);
  EXPECT_EQ(instance->DrawEditor(rect), kDAEErr_NoEditor);
  EXPECT_EQ(instance->ClickEditor(DAEEditorClick{0, 0, 0, 0}), kDAEErr_NoEditor);
  EXPECT_EQ(instance->CloseEditor(), kDAEErr_NoEditor);
}

TEST_F(PlugInLifeCycleTest, SampleRatesOfZeroOrMoreReachTheInstanceAndOthersAreRefused) {
  InstanceSetup setup;
  setup.sampleRate = 48000.0;
  auto instance = NewInitializedInstance(*gain, "tmAS", setup);
  ASSERT_TRUE(instance);
  EXPECT_EQ(InstanceInfo(*instance, "rate"), "48000");
  EXPECT_EQ(instance->SetSampleRate(96000.0), kDAENoErr);
  EXPECT_EQ(InstanceInfo(*instance, "rate"), "96000");
  // NaN compares false with every number, so a check for rates below 0 alone would let it through;
  // infinity passes such a check as well.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(instance->SetSampleRate(bad), kDAEErr_Param) << bad;
  }
  // The two calls are 48000 from the set-up and 96000 set afterwards; the three refused rates
  // added none.
  EXPECT_EQ(InstanceInfo(*instance, "rateCalls"), "2");
  EXPECT_EQ(instance->SetSampleRate(0.0), kDAENoErr) << "0 stands for an unknown rate; the instance decides";
  EXPECT_EQ(InstanceInfo(*instance, "rate"), "0");
}

TEST_F(PlugInLifeCycleTest, TheHostBufferSizeIsTheSetUpsOr32WhenTheHostSaysNone) {
  const std::pair<int32_t, std::string> cases[] = {{0, "32"}, {100, "100"}, {1024, "1024"}};
  for (const auto& c : cases) {
    InstanceSetup setup;
    setup.hostBufferSize = c.first;
    auto instance = NewInitializedInstance(*gain, "tmRT", setup);
    ASSERT_TRUE(instance);
    EXPECT_EQ(InstanceInfo(*instance, "buffer"), c.second) << c.first;
  }
  std::unique_ptr<PlugInInstance> refused;
  InstanceSetup negative;
  negative.hostBufferSize = -1;
  // A negative size is refused when the instance is made, whereas 0 is valid and gives 32.
  EXPECT_EQ(Make(*gain, "tmRT", &refused, negative), kDAEErr_Param);
}

TEST_F(PlugInLifeCycleTest, LatencyAndIdleTimeAreAskedOfTheInstance) {
  auto realTime = NewInitializedInstance(*gain, "tmRT");
  auto offline = NewInitializedInstance(*gain, "tmAS");
  int32_t latency = -1;
  EXPECT_EQ(realTime->GetLatency(&latency), kDAENoErr);
  EXPECT_EQ(latency, 8);
  EXPECT_EQ(offline->GetLatency(&latency), kDAENoErr);
  // The variable still held 8 from the real-time instance, so a 0 here must have been written by
  // this call.
  EXPECT_EQ(latency, 0);
  EXPECT_EQ(realTime->GetLatency(nullptr), kDAEErr_Param);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(realTime->Idle(), kDAENoErr);
  EXPECT_EQ(InstanceInfo(*realTime, "idles"), "3");
}

}  // namespace

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelInstances.h"
#include "TempFolder.h"
#include "carbon/AlertRecorder.h"
#include "corefoundation/CFDate.h"
#include "corefoundation/Clock.h"
#include "protools/host/PlugInEditor.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/PlugInTypes.h"

using namespace tarvo::protools;
using namespace tarvo::test;
using carbon::AlertRecorder;
using carbon::RecordedAlert;

namespace {

const char* const kTypes[] = {"pmAS", "psAS", "pmRT", "psRT"};

class CTemplateProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { AlertRecorder::Clear(); }
  void TearDown() override { AlertRecorder::Clear(); }

  static Status Make(PlugInBundle& bundle, const char* id, std::unique_ptr<PlugInInstance>* out) {
    return bundle.NewInstance(bundle.FindType(FourCC(id)), InstanceSetup(), out);
  }

  // The exception reports shown so far.
  static std::vector<RecordedAlert> Reports() {
    std::vector<RecordedAlert> reports;
    for (const RecordedAlert& alert : AlertRecorder::Alerts())
      if (alert.message == "An exception has occurred") reports.push_back(alert);
    return reports;
  }
};

TEST_F(CTemplateProcessTest, EveryTypeMakesAnInstanceThatStartsBothApplicationsWithoutAReport) {
  auto bundle = LoadCantorel();
  for (const char* id : kTypes) {
    SCOPED_TRACE(id);
    std::unique_ptr<PlugInInstance> instance;
    ASSERT_EQ(Make(*bundle, id, &instance), kDAENoErr);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->Initialize(), kDAENoErr);
    EXPECT_EQ(instance->Idle(), kDAENoErr);
    PlugInBundle::RunMainLoop(0.0);  // the applications' queue timers fire
    instance.reset();
  }
  EXPECT_TRUE(AlertRecorder::Alerts().empty());
}

// The editor's window is built with the view application at initialisation; opening it shows it
// in the host's window. What the host sees of an instance is the same before the editor opens and
// after: its controls, their values, its latency, and no control event from the opening.
TEST_F(CTemplateProcessTest, OpeningTheEditorChangesNothingTheHostSees) {
  auto bundle = LoadCantorel();
  for (const char* id : {"psRT", "pmAS"}) {
    SCOPED_TRACE(id);
    std::unique_ptr<PlugInInstance> instance = NewCantorel(*bundle, id);
    ASSERT_TRUE(instance);
    const auto seen = [&] {
      std::vector<ControlInfo> controls;
      EXPECT_EQ(instance->GetControls(&controls), kDAENoErr);
      std::vector<int32_t> values;
      for (const ControlInfo& control : controls) {
        int32_t value = 0;
        EXPECT_EQ(instance->GetControlValue(control.number, &value), kDAENoErr);
        values.push_back(value);
      }
      int32_t latency = -1;
      EXPECT_EQ(instance->GetLatency(&latency), kDAENoErr);
      values.push_back(latency);
      values.push_back(int32_t(controls.size()));
      return values;
    };
    const std::vector<int32_t> before = seen();
    std::unique_ptr<PlugInEditor> editor;
    ASSERT_EQ(PlugInEditor::Open(*instance, EditorWindowSetup{}, &editor), kDAENoErr);
    EXPECT_EQ(editor->Update(), kDAENoErr);
    EXPECT_EQ(editor->EditorRect().right - editor->EditorRect().left, 760);
    Tick();
    EXPECT_TRUE(instance->TakeControlEvents().empty());
    EXPECT_EQ(seen(), before);
    editor.reset();
    instance.reset();
  }
  EXPECT_TRUE(AlertRecorder::Alerts().empty());
}

// Mended: the idle tick was the event clock times 60 converted to 32 bits unchecked, undefined past
// 2^32 ticks (828 days of uptime, or a virtual clock started at the absolute time). It now wraps.
TEST_F(CTemplateProcessTest, IdleTakesAnyEventTime) {
  auto bundle = LoadCantorel();
  std::unique_ptr<PlugInInstance> instance;
  ASSERT_EQ(Make(*bundle, "psRT", &instance), kDAENoErr);
  ASSERT_EQ(instance->Initialize(), kDAENoErr);
  const bool wasVirtual = corefoundation::Clock::IsVirtual();
  const CFAbsoluteTime was = corefoundation::Clock::Now();
  for (double start : {0.0, 828.0 * 86400.0, 829.0 * 86400.0, 8.5e8, 1e300}) {
    SCOPED_TRACE(start);
    corefoundation::Clock::UseVirtualTime(start);
    EXPECT_EQ(instance->Idle(), kDAENoErr);
  }
  // The program's virtual clock goes on from where it stood, so later ticks find its timers due.
  if (wasVirtual)
    corefoundation::Clock::UseVirtualTime(was);
  else
    corefoundation::Clock::UseRealTime();
  instance.reset();
  EXPECT_TRUE(Reports().empty());
}

// A processing application that cannot be made is reported once per instance asked for; a view
// application that cannot be made is not reported. Either way the host gets no instance.
TEST_F(CTemplateProcessTest, AnInstanceWithoutBothApplicationsIsRefusedWith7054) {
  const struct {
    const char* bundle;
    const char* report;  // nullptr: none
  } cases[] = {
      {"CantorelNoProcessing", "No processing application in this test bundle"},
      {"CantorelNoView", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    auto bundle = LoadCantorelTestBundle(c.bundle);
    for (const char* id : kTypes) {
      SCOPED_TRACE(id);
      AlertRecorder::Clear();
      std::unique_ptr<PlugInInstance> instance;
      EXPECT_EQ(Make(*bundle, id, &instance), kDAEErr_InstantiationFailed);
      EXPECT_FALSE(instance);
      std::vector<RecordedAlert> reports = Reports();
      if (c.report) {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].explanation.find(c.report), std::string::npos) << reports[0].explanation;
      } else {
        EXPECT_TRUE(reports.empty());
      }
    }
  }
}

// The resources are read when the instance is initialised, not when it is made: a resource that
// fails its signature check refuses the initialisation with one report, and the instance then
// answers nothing but its deletion, its real-time buffers playing silence.
TEST_F(CTemplateProcessTest, AResourceThatFailsItsSignatureFailsTheInitialisationWithOneReport) {
  ScopedEnvironment key("CANTOREL_RESOURCE_KEY", std::string(TARVO_SOURCE_DIR) + "/tests/framework/common/core/data/other_public.pem");
  auto bundle = LoadCantorel();
  for (const char* id : kTypes) {
    SCOPED_TRACE(id);
    AlertRecorder::Clear();
    std::unique_ptr<PlugInInstance> instance;
    ASSERT_EQ(Make(*bundle, id, &instance), kDAENoErr);
    EXPECT_EQ(instance->Initialize(), kDAEErr_InstantiationFailed);
    std::vector<RecordedAlert> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].explanation.find("Failed to load resource.\nCode 5."), std::string::npos)
        << reports[0].explanation;

    int32_t latency = -1;
    EXPECT_EQ(instance->GetLatency(&latency), kDAEErr_NotInitialized);
    EXPECT_EQ(instance->Idle(), kDAEErr_NotInitialized);
    if (instance->Type().kind == kDAEKind_RTAS) {
      std::vector<float> in(64, 0.5f), out(64, 0.25f);
      std::vector<const float*> inputs(size_t(instance->Type().inputChannels), in.data());
      std::vector<float*> outputs(size_t(instance->Type().outputChannels), out.data());
      EXPECT_EQ(instance->Render(inputs.data(), outputs.data(), 64), kDAEErr_NotInitialized);
      EXPECT_EQ(out, std::vector<float>(64, 0.0f));
    }
    instance.reset();
    EXPECT_EQ(Reports().size(), 1u) << "deleting the instance reports nothing more";
  }
}

// Either application's start-up may fail: the processing application cannot run without its
// audio manager, and the view application not without its resource or with a window it cannot
// build (both started at initialisation, the view application after the processing one). The
// initialisation is refused with one report, and the instance then drops both applications: the
// timers of a started one stop, and nothing more is reported.
TEST_F(CTemplateProcessTest, AStartUpThatFailsInEitherApplicationRefusesTheInitialisationWithOneReport) {
  const struct {
    const char* bundle;
    const char* report;
  } cases[] = {
      {"CantorelNoAudioManager", "no audio manager"},
      {"CantorelNoViewResource", "Failed to load resource."},
      {"CantorelUnknownViewClass", "Unregistered Class NoSuchKnobClass found in xml"},
  };
  for (const auto& c : cases) {
    auto bundle = LoadCantorelTestBundle(c.bundle);
    for (const char* id : kTypes) {
      SCOPED_TRACE(std::string(c.bundle) + " " + id);
      AlertRecorder::Clear();
      std::unique_ptr<PlugInInstance> instance;
      ASSERT_EQ(Make(*bundle, id, &instance), kDAENoErr);
      EXPECT_EQ(instance->Initialize(), kDAEErr_InstantiationFailed);
      std::vector<RecordedAlert> reports = Reports();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_NE(reports[0].explanation.find(c.report), std::string::npos) << reports[0].explanation;
      PlugInBundle::RunMainLoop(0.1);
      instance.reset();
      PlugInBundle::RunMainLoop(0.1);
      EXPECT_EQ(Reports().size(), 1u);
    }
  }
}

// The log "plugin" has a line for each instance made and destroyed, which reaches an appender
// that a test adds through the registry with a rule that switches the log on (the test bundle
// CantorelLogLines adds both once the wrapper has switched every log off).
TEST_F(CTemplateProcessTest, TheInstanceLogLinesReachAnAppenderAddedThroughTheRegistry) {
  auto bundle = LoadCantorelTestBundle("CantorelLogLines");
  for (int made = 1; made <= 2; ++made) {
    SCOPED_TRACE("instance " + std::to_string(made));
    ::testing::internal::CaptureStderr();
    std::unique_ptr<PlugInInstance> instance;
    EXPECT_EQ(Make(*bundle, "psRT", &instance), kDAENoErr);
    if (instance) {
      EXPECT_EQ(instance->Initialize(), kDAENoErr);
    }
    instance.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "plugin: plugin log started\nplugin: plugin log ended\n");
  }
}

// Each instance switches every log off and installs no appender, so the logs write nothing
// anywhere, whatever the environment holds: not even variables that name logs and a file for them.
TEST_F(CTemplateProcessTest, TheProductsLogsWriteNothingWhateverTheEnvironmentHolds) {
  const char* const settings[] = {"plugin", "plugin*", "*", "plugin.err", nullptr};
  auto bundle = LoadCantorel();
  for (const char* logs : settings) {
    SCOPED_TRACE(logs ? logs : "(unset)");
    tarvo::test::TempFolder folder;
    ScopedEnvironment switched("CANTOREL_LOGS", logs);
    ScopedEnvironment file("CANTOREL_LOG_FILE", folder / "plugin.log");
    ::testing::internal::CaptureStderr();
    {
      std::unique_ptr<PlugInInstance> instance;
      EXPECT_EQ(Make(*bundle, "pmRT", &instance), kDAENoErr);
      if (instance) {
        EXPECT_EQ(instance->Initialize(), kDAENoErr);
      }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(tarvo::test::TempFolder::Entries(folder.Path()), std::set<std::string>{});
  }
}

}  // namespace

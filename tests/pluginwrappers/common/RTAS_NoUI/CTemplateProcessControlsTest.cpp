#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelEditorUser.h"
#include "CantorelInstances.h"
#include "protools/host/PlugInInstance.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

class CTemplateProcessControlsTest : public ::testing::Test {
 protected:
  std::shared_ptr<PlugInBundle> bundle = LoadCantorel();
};

// Control 1 is the master bypass; then the processing document's exposed elements, walked depth
// first: the bay's five inside the output network's group, then the document's two transposition
// steps, which it appends after everything else.
TEST_F(CTemplateProcessControlsTest, TheControlsAreTheMasterBypassThenThePublishedElementsDepthFirst) {
  const struct {
    uint32_t id;
    const char* name;
    int32_t kind;
    int32_t steps;
    double minimum, maximum, defaultNative;
  } expected[] = {
      {'bypa', "Master Bypass", kDAEControl_OnOff, 2, 0, 1, 0},
      {0, "Correct Pitch", kDAEControl_Discrete, 2, 0, 1, 0},
      {0, "Transpose", kDAEControl_Discrete, 2, 0, 1, 0},
      {0, "Key", kDAEControl_Discrete, 12, 0, 11, 3},
      {0, "Pitch Range", kDAEControl_Discrete, 5, 0, 4, 0},
      {0, "Pitch Correcton Time", kDAEControl_Continuous, 0, 0, 400, 50},
      {0, "Pitch Transposition", kDAEControl_Discrete, 25, 0, 24, 12},
      {0, "Formant Transposition", kDAEControl_Discrete, 11, 0, 10, 5},
  };
  for (const char* type : {"psRT", "pmAS"}) {
    SCOPED_TRACE(type);
    auto instance = NewCantorel(*bundle, type);
    ASSERT_TRUE(instance);
    std::vector<ControlInfo> controls;
    ASSERT_EQ(instance->GetControls(&controls), kDAENoErr);
    ASSERT_EQ(controls.size(), std::size(expected));
    for (size_t i = 0; i < controls.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(controls[i].number, int32_t(i + 1));
      EXPECT_EQ(controls[i].id, expected[i].id);
      EXPECT_EQ(controls[i].name, expected[i].name);
      EXPECT_EQ(controls[i].kind, expected[i].kind);
      EXPECT_EQ(controls[i].isMasterBypass, i == 0);
      EXPECT_TRUE(controls[i].automatable);
      EXPECT_EQ(controls[i].stepCount, expected[i].steps);
      EXPECT_EQ(controls[i].minimum, expected[i].minimum);
      EXPECT_EQ(controls[i].maximum, expected[i].maximum);
      EXPECT_EQ(controls[i].defaultNative, expected[i].defaultNative);
    }
    std::string fullName;
    ASSERT_EQ(instance->GetControlName(1, 255, &fullName), kDAENoErr);
    EXPECT_EQ(fullName, "Master Bypass");
    ASSERT_EQ(instance->GetControlName(1, 6, &fullName), kDAENoErr);
    EXPECT_EQ(fullName, "Bypass");
  }
}

// Before the applications' first tick has reported anything, the host reads the elements' values.
TEST_F(CTemplateProcessControlsTest, ANewControlStartsAtTheValueOfItsElement) {
  std::unique_ptr<PlugInInstance> instance;
  ASSERT_EQ(bundle->NewInstance(bundle->FindType(FourCC("psRT")), InstanceSetup(), &instance), kDAENoErr);
  ASSERT_EQ(instance->Initialize(), kDAENoErr);
  EXPECT_EQ(ControlNative(*instance, "Key"), 3.0);
  EXPECT_NEAR(ControlNative(*instance, "Pitch Correcton Time"), 50.0, 1e-5);
  EXPECT_EQ(ControlNative(*instance, "Pitch Transposition"), 12.0);
  EXPECT_EQ(ControlNative(*instance, "Formant Transposition"), 5.0);
}

// A discrete control shows its element's value names, as the editor does; the bypass shows the
// kit's own, and a continuous control its number.
TEST_F(CTemplateProcessControlsTest, ADiscreteControlShowsItsElementsValueNames) {
  auto instance = NewCantorel(*bundle, "psRT");
  ASSERT_TRUE(instance);
  const struct {
    const char* control;
    double native;
    const char* shown;
  } cases[] = {
      {"Correct Pitch", 0, "Bypass"},      {"Correct Pitch", 1, "On"},
      {"Key", 0, "A"},                     {"Key", 3, "C"},
      {"Key", 11, "G#"},                   {"Pitch Transposition", 12, "None"},
      {"Formant Transposition", 0, "Smallest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.native));
    int32_t number = 0, value = 0;
    ASSERT_EQ(instance->FindControl(c.control, &number), kDAENoErr);
    ASSERT_EQ(instance->NativeToControlValue(number, c.native, &value), kDAENoErr);
    std::string shown;
    ASSERT_EQ(instance->GetControlValueString(number, value, &shown), kDAENoErr);
    EXPECT_EQ(shown, c.shown);
  }
}

// A parameter's name is the element's label chosen for the length the host asks for, cut to it and
// terminated.
TEST_F(CTemplateProcessControlsTest, AParametersNameIsTheLabelThatFitsTheLengthAsked) {
  const struct {
    int32_t control;
    int32_t maxLength;
    const char* name;
  } cases[] = {
      {2, 255, "Correct Pitch"}, {2, 9, "CorrPitch"}, {2, 8, "CrPi"}, {2, 2, "Cr"},
      {6, 31, "Pitch Correcton Time"}, {6, 11, "PitCorrTime"}, {6, 1, "C"},
      {7, 255, "Pitch Transposition"}, {7, 4, "PtTs"},
  };
  auto instance = NewCantorel(*bundle, "psRT");
  ASSERT_TRUE(instance);
  for (const auto& c : cases) {
    std::string name;
    ASSERT_EQ(instance->GetControlName(c.control, c.maxLength, &name), kDAENoErr);
    EXPECT_EQ(name, c.name) << c.control << " for " << c.maxLength;
  }
}

// The user's edit of a parameter in the editor reaches its host control: a drag of a slider as one
// gesture (touched, set, released), a popup choice (no mouse tracking) as one change. The value
// goes onto the 32-bit range linearly, index 0 or the range's minimum to -2^31 and the last index
// or the maximum to 2^31 - 1; a slider dragged past its ends keeps its value within its range.
TEST_F(CTemplateProcessControlsTest, AnEditorEditIsOneGestureWhoseValueLiesLinearlyOnTheControlRange) {
  const struct {
    const char* what;
    int menuIndex;   // the range popup's item chosen, or -1 for a drag of the speed slider
    int16_t dragTo;  // where the speed slider's thumb is dragged (editor h)
    int32_t control;
    int32_t expected;
  } cases[] = {
      {"range 0", 0, 0, 5, INT32_MIN},
      {"range 4", 4, 0, 5, INT32_MAX},
      {"range 2", 2, 0, 5, 0},
      {"speed to the left end", -1, kSpeedLeft, 6, INT32_MIN},
      {"speed past the left end", -1, kSpeedLeft - 30, 6, INT32_MIN},
      {"speed to the right end", -1, kSpeedRight, 6, INT32_MAX},
      {"speed far past the right end", -1, kSpeedRight + 400, 6, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto instance = NewCantorel(*bundle, "psRT");
    ASSERT_TRUE(instance);
    CantorelEditorUser user(*instance);
    ASSERT_TRUE(user.IsOpen());
    instance->TakeControlEvents();
    if (c.menuIndex >= 0) {
      // The host first sets another range, so that the choice is a change.
      SetControl(*instance, "Pitch Range", c.menuIndex == 0 ? 4 : 0);
      Tick();
      instance->TakeControlEvents();
      user.Choose(kRangeMenu, c.menuIndex);
      EXPECT_EQ(instance->TakeControlEvents(),
                (std::vector<ControlEvent>{{ControlEvent::kChanged, c.control, c.expected}}));
    } else {
      user.Drag(kSpeedThumb, EditorSpot{c.dragTo, kSpeedThumb.v});
      const std::vector<ControlEvent> events = instance->TakeControlEvents();
      ASSERT_GE(events.size(), 3u);
      EXPECT_EQ(events.front(), (ControlEvent{ControlEvent::kTouched, c.control, 0}));
      EXPECT_EQ(events.back(), (ControlEvent{ControlEvent::kReleased, c.control, 0}));
      for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, ControlEvent::kChanged) << i;
        EXPECT_EQ(events[i].control, c.control) << i;
      }
      EXPECT_EQ(events[events.size() - 2].value, c.expected) << "the value where the drag ends";
    }
    int32_t value = 0;
    ASSERT_EQ(instance->GetControlValue(c.control, &value), kDAENoErr);
    EXPECT_EQ(value, c.expected);
    Tick();
    EXPECT_TRUE(instance->TakeControlEvents().empty()) << "the host's own change is not told back";
  }
}

// A change the host makes sets the processing element (the engine's) and reaches the editor's
// slider through the proxy, but is never reported back to the host; a value equal to the one
// shown leaves the slider as it was.
TEST_F(CTemplateProcessControlsTest, AHostChangeReachesTheElementAndTheEditorButIsNotToldBackToTheHost) {
  auto instance = NewCantorel(*bundle, "psRT");
  ASSERT_TRUE(instance);
  CantorelEditorUser user(*instance);
  ASSERT_TRUE(user.IsOpen());
  instance->TakeControlEvents();
  std::vector<uint8_t> slider = user.Look(kSpeedSlider);
  double shown = ControlNative(*instance, "Pitch Correcton Time");
  for (double value : {120.0, 120.0, 0.0}) {
    SCOPED_TRACE(value);
    SetControl(*instance, "Pitch Correcton Time", value);
    Tick();
    EXPECT_TRUE(instance->TakeControlEvents().empty());
    const std::vector<uint8_t> now = user.Look(kSpeedSlider);
    EXPECT_EQ(now != slider, value != shown) << "the slider moves for a new value only";
    slider = now;
    shown = value;
    const std::string state = "name=\"pitchCorrectionTime\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"" +
                              std::to_string(int(value)) + "\"";
    EXPECT_NE(SettingsText(*instance).find(state), std::string::npos);
  }
}

// A published element that changes inside the plug-in (here by a restored chunk) is reported to
// the host at the next tick, its value limited to the control's range.
TEST_F(CTemplateProcessControlsTest, AnInnerChangeReachesTheHostLimitedToTheControlRange) {
  auto instance = NewCantorel(*bundle, "psRT");
  ASSERT_TRUE(instance);
  const std::vector<uint8_t> chunk = SettingsChunk(*instance);
  const std::string text(chunk.begin() + kChunkHeaderSize, chunk.end());
  const std::string edited = Replaced(Replaced(text, "type=\"ZFLOAT\" floatvalue=\"50\"", "type=\"ZFLOAT\" floatvalue=\"900\""),
                                      "name=\"sourceType\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"0\"",
                                      "name=\"sourceType\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"4\"");
  ASSERT_EQ(instance->SetChunk(kSettingsChunk, SettingsChunkOf(chunk, edited)), kDAENoErr);
  Tick();
  std::vector<ControlEvent> events = instance->TakeControlEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), ControlEvent{ControlEvent::kChanged, 6, INT32_MAX}), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), ControlEvent{ControlEvent::kChanged, 5, INT32_MAX}), events.end());
  EXPECT_NEAR(ControlNative(*instance, "Pitch Correcton Time"), 400.0, 1e-5);
}

}  // namespace

/*
 * Checks how a plug-in's controls look from the host side: their descriptions, names, values and
 * lookups, and the refusal of numbers outside 1 to 3. The fixture holds one initialised instance,
 * which gtest builds anew for each test, so the plug-in's count of changes starts at 0 and no
 * setting carries over. Values travel as 32-bit integers over the whole int32_t range;
 * ControlValueFor and ControlValueToNative convert between them and a control's own terms, and
 * InstanceInfo reads back what the plug-in itself saw.
 */
#include <climits>

#include <gtest/gtest.h>

#include "TestBundles.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

class PlugInControlsTest : public ::testing::Test {
 protected:
  // Must stay declared before the instance: members are initialised in this order and destroyed in
  // reverse, so the bundle exists when the instance is made from it and outlives it.
  std::shared_ptr<PlugInBundle> bundle = LoadTestBundle("TestFaulty");
  std::unique_ptr<PlugInInstance> instance = NewInitializedInstance(*bundle, "tsRT");
};

TEST_F(PlugInControlsTest, ControlsAreNumberedFromOneWithTheirKindsRangesAndDefaults) {
  std::vector<ControlInfo> controls;
  ASSERT_EQ(instance->GetControls(&controls), kDAENoErr);
  ASSERT_EQ(controls.size(), 3u);
  const ControlInfo& bypass = controls[0];
  EXPECT_EQ(bypass.number, 1);
  EXPECT_EQ(FourCCString(bypass.id), "bypa");
  EXPECT_EQ(bypass.kind, kDAEControl_OnOff);
  EXPECT_EQ(bypass.name, "Master Bypass");
  EXPECT_TRUE(bypass.isMasterBypass);
  EXPECT_EQ(bypass.stepCount, 2);
  EXPECT_EQ(bypass.defaultValue, INT32_MIN);

  const ControlInfo& level = controls[1];
  EXPECT_EQ(FourCCString(level.id), "levl");
  EXPECT_EQ(level.kind, kDAEControl_Continuous);
  EXPECT_EQ(level.name, "Level");
  EXPECT_FALSE(level.isMasterBypass);
  EXPECT_EQ(level.stepCount, 0);
  EXPECT_EQ(level.minimum, 0.0);
  EXPECT_EQ(level.maximum, 100.0);
  EXPECT_EQ(level.step, 0.1);
  EXPECT_EQ(level.defaultNative, 100.0);
  // The default of 100.0 is also the maximum, so it lands on the top of the 32-bit range; the
  // bypass above defaults to off, the bottom.
  EXPECT_EQ(level.defaultValue, INT32_MAX);

  const ControlInfo& mode = controls[2];
  EXPECT_EQ(mode.kind, kDAEControl_Discrete);
  EXPECT_EQ(mode.stepCount, 5);
  EXPECT_EQ(mode.maximum, 4.0);
  EXPECT_EQ(mode.defaultValue, INT32_MIN);
  // Nothing has been set yet, so each control must still hold the default that its description
  // gives.
  for (const ControlInfo& control : controls) {
    int32_t value = 0;
    ASSERT_EQ(instance->GetControlValue(control.number, &value), kDAENoErr);
    EXPECT_EQ(value, control.defaultValue) << control.name;
  }
}

TEST_F(PlugInControlsTest, NamesAreTheLongestFormThatFitsAndNeverLongerThanAsked) {
  struct Row {
    int32_t control;
    int32_t maxLength;
    const char* name;
  };
  // "Master Bypass" has 13 letters, so it fits at 13 but gives way to "Bypass" at 12. At 4 no form
  // of control 1 fits and a cut one is given, while control 2 has the shorter form "Lvl", which is
  // preferred to cutting "Level".
  const Row rows[] = {
      {1, 255, "Master Bypass"}, {1, 13, "Master Bypass"}, {1, 12, "Bypass"}, {1, 4, "Bypa"},
      {2, 31, "Level"},          {2, 4, "Lvl"},            {3, 1, "M"},
  };
  for (const Row& row : rows) {
    std::string name;
    EXPECT_EQ(instance->GetControlName(row.control, row.maxLength, &name), kDAENoErr);
    EXPECT_EQ(name, row.name) << row.control << " for " << row.maxLength;
  }
  std::string name;
  // Lengths of 1 to 255 are accepted, so these two are the nearest values outside.
  EXPECT_EQ(instance->GetControlName(1, 0, &name), kDAEErr_Param);
  EXPECT_EQ(instance->GetControlName(1, 256, &name), kDAEErr_Param);
}

// The library cuts a name to the length asked for and terminates it, whatever the plug-in wrote
// into the buffer it was given.
TEST_F(PlugInControlsTest, ANameThePlugInLeavesUnterminatedReachesTheHostCutAndTerminated) {
  auto faulty = NewInitializedInstance(*bundle, "frbd");
  for (int32_t maxLength : {1, 8, 31, 255}) {
    std::string name;
    EXPECT_EQ(faulty->GetControlName(2, maxLength, &name), kDAENoErr);
    EXPECT_EQ(name, std::string(size_t(maxLength), 'X'));
  }
}

TEST_F(PlugInControlsTest, ThirtyTwoBitValuesMapLinearlyOntoIndicesAndRanges) {
  struct Row {
    int32_t control;
    int32_t value;
    const char* text;
    double native;
  };
  const Row rows[] = {
      {3, INT32_MIN, "0", 0.0},      {3, INT32_MAX, "4", 4.0},        {3, 0, "2", 2.0},
      {2, INT32_MIN, "0.0", 0.0},    {2, INT32_MAX, "100.0", 100.0},  {1, INT32_MIN, "Off", 0.0},
      {1, INT32_MAX, "On", 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.control << " " << row.value);
    std::string text;
    double native = -1.0;
    EXPECT_EQ(instance->GetControlValueString(row.control, row.value, &text), kDAENoErr);
    EXPECT_EQ(text, row.text);
    EXPECT_EQ(instance->ControlValueToNative(row.control, row.value, &native), kDAENoErr);
    EXPECT_EQ(native, row.native);
  }
  // Each index of a five-valued control owns its fifth of the range; 50 lies in the middle of a
  // 0..100 range; values beyond a range are limited to it.
  const int32_t quarter = 1073741824;
  const std::pair<double, int32_t> levels[] = {{50.0, 0}, {0.0, INT32_MIN}, {100.0, INT32_MAX},
                                               {-5.0, INT32_MIN}, {150.0, INT32_MAX}};
  for (const auto& level : levels) EXPECT_EQ(ControlValueFor(*instance, 2, level.first), level.second) << level.first;
  // Five indices spread evenly over the 32-bit range: index 1 lies a quarter of the way up, at
  // -2147483648 + 1073741824 = -1073741824, and index 2 at the middle, near 0.
  const int32_t modes[] = {INT32_MIN, -quarter, 0, quarter - 1, INT32_MAX};
  for (int index = 0; index < 5; ++index) {
    int32_t value = ControlValueFor(*instance, 3, index);
    // The range spans 4294967295 steps, an odd number, so its middle falls between -1 and 0; a
    // difference of 1 allows either rounding. The way back must still give the exact index.
    EXPECT_NEAR(double(value), double(modes[index]), 1.0) << index;
    double back = -1.0;
    instance->ControlValueToNative(3, value, &back);
    EXPECT_EQ(back, index);
  }
}

TEST_F(PlugInControlsTest, AHostChangeReachesThePlugInWithoutBeingToldBack) {
  ASSERT_EQ(instance->SetControlValue(2, 12345), kDAENoErr);
  int32_t value = 0;
  EXPECT_EQ(instance->GetControlValue(2, &value), kDAENoErr);
  EXPECT_EQ(value, 12345);
  EXPECT_EQ(InstanceInfo(*instance, "changes"), "1");
  // An event here would make the host take its own change for one made by the plug-in.
  EXPECT_TRUE(instance->TakeControlEvents().empty());
}

TEST_F(PlugInControlsTest, ControlsAreFoundByAnyFormOfTheirName) {
  const std::pair<const char*, int32_t> cases[] = {{"Master Bypass", 1}, {"Bypass", 1}, {"Lvl", 2}, {"Mode", 3}};
  for (const auto& c : cases) {
    int32_t control = 0;
    EXPECT_EQ(instance->FindControl(c.first, &control), kDAENoErr) << c.first;
    EXPECT_EQ(control, c.second) << c.first;
  }
  int32_t control = 0;
  EXPECT_EQ(instance->FindControl("Byp", &control), kDAEErr_Param) << "a cut form is no name";
  EXPECT_EQ(instance->FindControl("Volume", &control), kDAEErr_Param);
}

TEST_F(PlugInControlsTest, NumbersThatAreNoControlAreRefused) {
  for (int32_t control : {0, 4, -1}) {
    int32_t value = 0;
    ControlInfo info;
    std::string text;
    EXPECT_EQ(instance->GetControlValue(control, &value), kDAEErr_Param) << control;
    EXPECT_EQ(instance->SetControlValue(control, 0), kDAEErr_Param) << control;
    EXPECT_EQ(instance->GetControlInfo(control, &info), kDAEErr_Param) << control;
    EXPECT_EQ(instance->GetControlName(control, 31, &text), kDAEErr_Param) << control;
  }
  // The count shows that the refused SetControlValue calls did not get through to the plug-in.
  EXPECT_EQ(InstanceInfo(*instance, "changes"), "0");
}

}  // namespace

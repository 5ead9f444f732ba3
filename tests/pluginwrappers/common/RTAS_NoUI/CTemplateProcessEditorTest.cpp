#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelEditorUser.h"
#include "CantorelInstances.h"
#include "carbon/AlertRecorder.h"
#include "carbon/HostSimulator.h"
#include "carbon/OffscreenPorts.h"
#include "protools/host/PlugInEditor.h"
#include "protools/host/PlugInInstance.h"
#include "quartz/FontFileRecorder.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

// The editor as the product's view resource lays it out: 760 x 548, painted whole; the speed
// slider's thumb at (118, 265) at the default 50 ms, bound to the published "pitchCorrectionTime";
// the dark inset behind the correction meter filled from (627, 81) to (737, 291), its frame line
// one pixel further out.
constexpr int16_t kKnobH = 118, kKnobV = 265;
const uint8_t kPanel[3] = {58, 62, 72};

class CTemplateProcessEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carbon::AlertRecorder::Clear();
    ASSERT_TRUE(instance);
    control = ControlNamed(*instance, "Pitch Correcton Time");
    ASSERT_NE(control, 0);
  }
  void TearDown() override {
    editor.reset();
    EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
    carbon::AlertRecorder::Clear();
  }
  // Opens the editor `offset` (v, h) into a new host window, which gets the focus, and draws it.
  void Open(Point offset = Point{40, 20}) {
    EditorWindowSetup setup;
    setup.offset = offset;
    ASSERT_EQ(PlugInEditor::Open(*instance, setup, &editor), kDAENoErr);
    editor->SetFocus(true);
    ASSERT_EQ(editor->Update(), kDAENoErr);
    instance->TakeControlEvents();
  }
  // The knob's centre in the window's content.
  Point Knob() const { return editor->ToContent(kKnobH, kKnobV); }
  // The kinds of the control events on the knob's control, in order: "t" touch, "c" change, "r"
  // release; events of other controls as "?".
  std::string Gestures() {
    std::string kinds;
    for (const ControlEvent& e : instance->TakeControlEvents())
      kinds += e.control != control ? '?' : e.kind == ControlEvent::kTouched ? 't' : e.kind == ControlEvent::kReleased ? 'r' : 'c';
    return kinds;
  }
  bool IsPanel(int x, int y) {
    uint8_t rgba[4];
    carbon::GetPortPixel(GetWindowPort(editor->Window()), x, y, rgba);
    return rgba[0] == kPanel[0] && rgba[1] == kPanel[1] && rgba[2] == kPanel[2] && rgba[3] == 255;
  }
  bool IsBlack(int x, int y) {
    uint8_t rgba[4];
    carbon::GetPortPixel(GetWindowPort(editor->Window()), x, y, rgba);
    return rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0 && rgba[3] == 255;
  }

  std::shared_ptr<PlugInBundle> bundle = LoadCantorel();
  std::unique_ptr<PlugInInstance> instance = NewCantorel(*bundle, "psRT");
  std::unique_ptr<PlugInEditor> editor;
  int32_t control = 0;
};

// Fonts and their faces are found for the first frame and kept: the animation's redraws of the
// graph and whole redraws of every view's text go to no font file. Before, every text drawn looked
// its font up again, probing six font files each time (about 50 look-ups a frame).
TEST_F(CTemplateProcessEditorTest, AfterTheFirstFrameNoFontFileIsLookedForOrOpened) {
  Open();
  quartz::FontFileRecorder::Reset();
  for (int frame = 0; frame < 3; ++frame) {
    PlugInBundle::RunMainLoop(0.2);  // three animation ticks on the virtual clock
    ASSERT_EQ(editor->Update(), kDAENoErr);
    ASSERT_EQ(editor->Update(true), kDAENoErr);
  }
  EXPECT_EQ(quartz::FontFileRecorder::Count(), 0u);
}

TEST_F(CTemplateProcessEditorTest, TheEditorRectangleIsTheWindowAsItsXMLDeclaresIt) {
  DAERect rect{-1, -1, -1, -1};
  ASSERT_EQ(instance->OpenEditor(&rect), kDAENoErr);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.bottom, 548);
  EXPECT_EQ(rect.right, 760);
}

// Where the editor lies follows from the bounds of the port the host gives: bounds that start at
// (-20, -40) put it at (20, 40); bounds at (0, 0) or beyond, at the port's top-left.
TEST_F(CTemplateProcessEditorTest, ThePortsBoundsPlaceTheEditor) {
  const struct {
    const char* what;
    Point offset;  // where the host expects the editor (content)
    bool customOrigin;
    Point origin;  // the port's bounds' top-left the host sets
    int x, y;      // where the editor appears (content)
  } cases[] = {
      {"bounds at (-20, -40)", Point{40, 20}, false, Point{0, 0}, 20, 40},
      {"bounds at (0, 0)", Point{0, 0}, false, Point{0, 0}, 0, 0},
      {"bounds at (10, 5)", Point{0, 0}, true, Point{5, 10}, -10, -5},
  };
  for (const auto& c : cases) {
    EditorWindowSetup setup;
    setup.offset = c.offset;
    setup.customOrigin = c.customOrigin;
    setup.origin = c.origin;
    ASSERT_EQ(PlugInEditor::Open(*instance, setup, &editor), kDAENoErr) << c.what;
    ASSERT_EQ(editor->Update(true), kDAENoErr) << c.what;
    // The meter's inset starts at (627, 81) of the editor.
    EXPECT_TRUE(IsPanel(c.x + 630, c.y + 100)) << c.what;
    EXPECT_FALSE(IsPanel(c.x + 625, c.y + 100)) << c.what;
    EXPECT_FALSE(IsPanel(c.x + 630, c.y + 79)) << c.what;
    editor.reset();
  }
}

// A drag on the speed slider is one gesture of the host control of its parameter, and the slider
// shows where the drag left it.
TEST_F(CTemplateProcessEditorTest, DraggingTheKnobIsOneGestureOnItsParametersControl) {
  Open();
  const std::vector<uint8_t> before = LookAt(*editor, kSpeedSlider);
  const double value = ControlNative(*instance, "Pitch Correcton Time");
  const Point knob = Knob();
  EXPECT_EQ(carbon::Click(editor->Window(), knob), noErr);
  Tick();
  for (int step = 1; step <= 3; ++step) {
    EXPECT_EQ(carbon::MoveMouse(editor->Window(), Point{int16_t(knob.v - 10 * step), int16_t(knob.h + 10 * step)}, 0, true),
              noErr);
    Tick();  // the notices of a step are delivered before the next
  }
  EXPECT_EQ(carbon::Release(editor->Window(), Point{int16_t(knob.v - 30), int16_t(knob.h + 30)}), noErr);
  const std::vector<ControlEvent> events = instance->TakeControlEvents();
  std::string gestures;
  for (const ControlEvent& e : events)
    gestures += e.control != control ? '?' : e.kind == ControlEvent::kTouched ? 't' : e.kind == ControlEvent::kReleased ? 'r' : 'c';
  ASSERT_GE(gestures.size(), 3u) << gestures;
  EXPECT_EQ(gestures.front(), 't') << gestures;
  EXPECT_EQ(gestures.back(), 'r') << gestures;
  EXPECT_EQ(gestures.substr(1, gestures.size() - 2), std::string(gestures.size() - 2, 'c')) << gestures;
  EXPECT_NE(ControlNative(*instance, "Pitch Correcton Time"), value);
  Tick();
  EXPECT_NE(LookAt(*editor, kSpeedSlider), before) << "the thumb moved with the drag";
}

TEST_F(CTemplateProcessEditorTest, ClicksTheEditorDoesNotTakeAreLeftToTheHost) {
  Open();
  const Point beside = editor->ToContent(-10, kKnobV);  // in the room the host leaves before the editor
  EXPECT_EQ(carbon::Click(editor->Window(), beside), eventNotHandledErr);
  editor->SetFocus(false);
  EXPECT_EQ(carbon::Click(editor->Window(), Knob()), eventNotHandledErr);
  EXPECT_EQ(Gestures(), "");
}

// The kit hands its view's click to the editor as a plain mouse-down: the slider starts its
// gesture, and the release in the window ends it.
TEST_F(CTemplateProcessEditorTest, AClickThroughTheKitsViewReachesTheKnob) {
  Open();
  EXPECT_EQ(editor->ClickThroughView(kKnobH, kKnobV), kDAENoErr);
  EXPECT_EQ(carbon::Release(editor->Window(), Knob()), noErr);
  const std::string gestures = Gestures();
  ASSERT_FALSE(gestures.empty());
  EXPECT_EQ(gestures.front(), 't') << gestures;
  EXPECT_EQ(gestures.back(), 'r') << gestures;
}

// The kit's view draws a cross under the editor: the editor paints its whole rectangle, so the
// cross shows nowhere, neither near its corners nor under the meter's inset.
TEST_F(CTemplateProcessEditorTest, TheKitsCrossShowsOnlyWhereTheEditorPaintsNothing) {
  Open();
  const Point at = editor->ToContent(0, 0);
  // The host window as a person sees it, for looking at.
  const std::string folder = std::string(TARVO_BINARY_DIR) + "/test-pictures";
  std::filesystem::create_directories(folder);
  const std::string png = folder + "/CTemplateProcessEditorTest.HostWindow.png";
  ASSERT_TRUE(editor->WritePNG(png));
  EXPECT_FALSE(IsBlack(at.h + 3, at.v + 2)) << "the first diagonal's start; see " << png;
  EXPECT_FALSE(IsBlack(at.h + 756, at.v + 2)) << "the second diagonal's start; see " << png;
  EXPECT_TRUE(IsPanel(at.h + 630, at.v + 100)) << png;
}

// Taking the port away and giving it again leaves one handler on the host window: a click then
// starts one gesture, not two.
TEST_F(CTemplateProcessEditorTest, AClickActsOnceAfterThePortIsClearedAndGivenAgain) {
  Open();
  ASSERT_EQ(editor->ClearPort(), kDAENoErr);
  EXPECT_EQ(carbon::Click(editor->Window(), Knob()), eventNotHandledErr) << "no port, no editor";
  ASSERT_EQ(editor->GivePort(), kDAENoErr);
  EXPECT_EQ(carbon::Click(editor->Window(), Knob()), noErr);
  EXPECT_EQ(carbon::Release(editor->Window(), Knob()), noErr);
  const std::string gestures = Gestures();
  EXPECT_EQ(std::count(gestures.begin(), gestures.end(), 't'), 1) << gestures;
  EXPECT_EQ(std::count(gestures.begin(), gestures.end(), 'r'), 1) << gestures;
}

TEST_F(CTemplateProcessEditorTest, DrawingAndClickingNeedTheHostsPort) {
  DAERect rect{};
  ASSERT_EQ(instance->OpenEditor(&rect), kDAENoErr);
  EXPECT_EQ(instance->DrawEditor(rect), kDAEErr_NoEditor);
  EXPECT_EQ(instance->ClickEditor(DAEEditorClick{1, 1, 0, 0}), kDAEErr_NoEditor);
}

// Mended: without an editor window of the plug-in window class, making the editor used to read the
// bounds of a missing window (or call the plug-in window's operations on another class); the
// instance now has no editor to offer, and stays usable.
TEST_F(CTemplateProcessEditorTest, AViewApplicationWithoutAPlugInWindowOffersNoEditor) {
  for (const char* name : {"CantorelNoEditorWindow", "CantorelPlainEditorWindow"}) {
    std::shared_ptr<PlugInBundle> other = LoadCantorelTestBundle(name);
    std::unique_ptr<PlugInInstance> made = NewCantorel(*other, "psRT");
    ASSERT_TRUE(made) << name;
    for (const auto& alert : carbon::AlertRecorder::Alerts()) ADD_FAILURE() << alert.message << " " << alert.explanation;
    DAERect rect{};
    EXPECT_EQ(made->OpenEditor(&rect), kDAEErr_NoEditor) << name;
    EXPECT_EQ(made->OpenEditor(&rect), kDAEErr_NoEditor) << name << ", asked again";
    EXPECT_EQ(made->SetEditorPort(nullptr), kDAEErr_NoEditor) << name;
    SetControl(*made, "Pitch Correcton Time", 120);
    EXPECT_NEAR(ControlNative(*made, "Pitch Correcton Time"), 120.0, 1e-3) << name;
  }
}

}  // namespace

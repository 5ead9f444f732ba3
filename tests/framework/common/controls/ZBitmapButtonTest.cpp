/*
 * Drives a bitmap button with mouse calls and messages, and checks the bitmap it shows, the
 * commands it fires and the value it writes to its element. Buttons are built from XML and bound
 * to a two-value element. A new value changes the shown bitmap only once the pump has carried it
 * back, so those checks come after a pump. The first fixture calls the button on its own, the
 * second paints it in a window, and the third runs it in a plug-in that logs what the host is
 * told. The element and commands outlive a single button, so table rows set them afresh before
 * building the next one.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZBitmapButton.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZElement.h"
#include "ZPlugin.h"
#include "ZSetParameterFn.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef ZBitmapButton B;
typedef boost::shared_ptr<ZBitmapButton> ButtonPtr;

const int kNone = -1;  // no current bitmap

// Shared setup for buttons that stand outside any window, so points passed to them are in the
// button's own coordinates: (0, 0) is its top-left corner wherever the frame lies.
class ZBitmapButtonTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    AddCommands(app, {"Save", "Open", "Close"});
  }

  // The four numbers are left, top, width and height, so without bitmaps the frame reads back as
  // ZRect(10, 10, 40, 30). An off bitmap replaces that size with its own.
  ButtonPtr Make(const std::string& inner = "", const std::string& attributes = "") {
    return ButtonPtr(new ZBitmapButton(ParseXML(ControlXML("ZBitmapButtonClass", "b", 10, 10, 30, 20, inner, attributes)), &app));
  }
  // The pointer stays empty when the name is not found, so pass only names added in SetUp; callers
  // dereference the result unchecked.
  boost::shared_ptr<ZCommand> Command(const char* name) {
    boost::shared_ptr<ZCommand> command;
    app.GetCommandManager()->FindCommand(name, command);
    return command;
  }
  // Firing Save leaves the line "app ZABOUT" in the app's log, so this counts how often the click
  // command ran. The count runs on through the whole test, and a second button adds to the first
  // one's total.
  int Abouts() const {
    int n = 0;
    for (const std::string& line : app.log) n += line == "app ZABOUT";
    return n;
  }
  // The test:: qualifier is needed because this member hides the free function of the same name.
  // The element is listed so that its pending change reaches the button.
  void Pump() { test::Pump(app, {element}); }

  // Declared before the element, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse, so the app is there for the element's whole life.
  ViewApp app;
  // Value 0 is "off" and value 1 is "on", which is what the tests pass to SetDiscrete and read
  // from GetDiscrete.
  boost::shared_ptr<ZElement> element = Discrete(&app, {"off", "on"});
};

// Which state's bitmap is current, by the identity of the in-code bitmaps the row gave the button.
int Shown(const ZBitmapButton& button, const boost::shared_ptr<ZBitmap> (&bitmaps)[B::kStateCount]) {
  for (int state = 0; state < B::kStateCount; ++state)
    if (bitmaps[state] && button.GetCurrentBitmap() == bitmaps[state]) return state;
  // A current bitmap that the row did not supply gives -2, which matches neither a state nor
  // kNone, so an unexpected bitmap can't pass as no bitmap.
  return button.GetCurrentBitmap() ? -2 : kNone;
}

// Each row supplies only some bitmaps and so shows which one stands in for a missing one. With the
// element on and the button pressed, a row holding just off and press-while-off ends at off: the
// press variant belongs to the other value, and there is no on bitmap to use.
TEST_F(ZBitmapButtonTest, TheCurrentBitmapFollowsThePrecedenceOfTheStates) {
  struct Row {
    const char* what;
    bool pressed, over, on, enabled;
    std::vector<int> present;
    int shown;
  } rows[] = {
      {"nothing at all", false, false, false, true, {}, kNone},
      {"plain off", false, false, false, true, {B::kOff, B::kOn}, B::kOff},
      {"on without an on bitmap", false, false, true, true, {B::kOff}, B::kOff},
      {"press first", true, false, true, true, {B::kOn, B::kPress, B::kPressWhileOn}, B::kPress},
      {"press while on", true, true, true, true, {B::kOn, B::kPressWhileOn, B::kOverWhileOn}, B::kPressWhileOn},
      {"press while off", true, false, false, true, {B::kOff, B::kPressWhileOff}, B::kPressWhileOff},
      {"pressed, on, only the off variant", true, false, true, true, {B::kOff, B::kPressWhileOff}, B::kOff},
      {"over, off", false, true, false, true, {B::kOff, B::kOver}, B::kOver},
      {"over, on, with on and over only", false, true, true, true, {B::kOn, B::kOver}, B::kOn},
      {"over while on", false, true, true, true, {B::kOn, B::kOver, B::kOverWhileOn}, B::kOverWhileOn},
      {"disabled over: not the plain over", false, true, false, false, {B::kOff, B::kOver, B::kDisabledOff}, B::kDisabledOff},
      {"disabled over while off", false, true, false, false, {B::kOff, B::kOver, B::kOverWhileOff}, B::kOverWhileOff},
      {"disabled on", false, false, true, false, {B::kOn, B::kDisabledOn, B::kDisabledOff}, B::kDisabledOn},
      {"disabled on, only disabled off", false, false, true, false, {B::kOn, B::kDisabledOff}, B::kDisabledOff},
      {"disabled, no disabled bitmaps: keeps on", false, false, true, false, {B::kOff, B::kOn}, B::kOn},
      {"disabled, no disabled bitmaps: keeps off", false, false, false, false, {B::kOff, B::kOn}, B::kOff},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The button must be momentary, since a toggle button has no pressed state and the press rows
    // could not be reached.
    ButtonPtr button = Make("", " momentary=\"true\"");
    boost::shared_ptr<ZBitmap> bitmaps[B::kStateCount];
    for (int state : row.present) {
      bitmaps[state] = MakeCanvas(4, 4);
      button->SetStateBitmap(B::State(state), bitmaps[state]);
    }
    // The value is set before the element is attached, so the button meets it on attachment and no
    // pump is needed.
    element->SetDiscrete(row.on ? 1 : 0, true);
    button->SetElement(element);
    if (row.pressed) button->MouseDown(ZPoint(1, 1), 1);
    if (row.over) button->MouseEntered(ZPoint(1, 1));
    button->UpdateBitmap();
    // Disabling comes last, when a bitmap is already current. That is what the "keeps" rows rely
    // on: without a disabled bitmap, the one chosen by the update stays.
    if (!row.enabled) button->SetEnabled(false);
    EXPECT_EQ(Shown(*button, bitmaps), row.shown);
  }
}

// The off bitmap is 20 by 10, so in button coordinates x = 20, y = 10 is still inside and x = 21
// is out. Leaving during a drag lifts the press and coming back restores it; only the state at the
// release decides whether the command fires.
TEST_F(ZBitmapButtonTest, MomentaryActsOnceOnAReleaseInsideAndNeverOutside) {
  ButtonPtr button = Make("<action when=\"OnMomentaryClick\" command=\"Save\" />\n" + BitmapXML("press", "press.png") +
                              BitmapXML("off", "off.png"),
                          " momentary=\"true\"");
  button->SetElement(element);
  EXPECT_EQ(button->GetFrame(), ZRect(10, 10, 30, 20));  // the off bitmap's size
  button->MouseDown(ZPoint(5, 5), 1);
  EXPECT_EQ(button->GetCurrentBitmap(), button->GetStateBitmap(B::kPress));
  button->MouseMoved(ZPoint(21, 5), 1);  // out
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(button->GetCurrentBitmap(), button->GetStateBitmap(B::kOff));
  button->MouseMoved(ZPoint(20, 10), 1);  // the right and bottom edges are inside
  EXPECT_TRUE(button->IsPressed());
  button->MouseUp(ZPoint(20, 10), 1);
  EXPECT_EQ(Abouts(), 1);
  EXPECT_FALSE(button->IsTrackingMouse());

  button->MouseDown(ZPoint(5, 5), 1);
  button->MouseMoved(ZPoint(40, 5), 1);
  button->MouseUp(ZPoint(40, 5), 1);
  EXPECT_EQ(Abouts(), 1);
  EXPECT_FALSE(button->IsTrackingMouse());
  // The click command fired once, yet the value is still 0: with such a command the release runs
  // it and leaves the element alone. The momentary button without a command in the plug-in test
  // sets its element to 1 instead.
  EXPECT_EQ(element->GetDiscrete(), 0);
}

// The commands rank click, turn-on, turn-off, and the last one present decides. In the second row
// Save is disabled but Close is enabled, so the press counts; in the third Save is enabled but
// Open is not, so it is refused.
TEST_F(ZBitmapButtonTest, TheLastCommandPresentDecidesWhetherAPressCounts) {
  struct Row {
    const char* what;
    std::string actions;
    std::vector<const char*> disabled;
    bool counts;
  } rows[] = {
      {"disabled click command alone", "<action when=\"OnMomentaryClick\" command=\"Save\" />\n", {"Save"}, false},
      {"disabled click, enabled turn-off", "<action when=\"OnMomentaryClick\" command=\"Save\" />\n"
                                           "<action when=\"OnTurnOff\" command=\"Close\" />\n", {"Save"}, true},
      {"enabled click, disabled turn-on", "<action when=\"OnMomentaryClick\" command=\"Save\" />\n"
                                          "<action when=\"OnTurnOn\" command=\"Open\" />\n", {"Open"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The commands belong to the app and keep their state from the previous row, so all three are
    // enabled before this row's are disabled.
    for (const char* name : {"Save", "Open", "Close"}) Command(name)->Enable();
    for (const char* name : row.disabled) Command(name)->Disable();
    ButtonPtr button = Make(row.actions, " momentary=\"true\"");
    app.DispatchAll();
    button->MouseDown(ZPoint(1, 1), 1);
    EXPECT_EQ(button->IsPressed(), row.counts);
    EXPECT_EQ(button->IsTrackingMouse(), row.counts);
    // The look follows the click command alone, so it is disabled in both rows that disable Save.
    // In the second of them the button looks disabled and still takes the press.
    EXPECT_EQ(button->IsLookEnabled(), !(row.disabled.size() == 1 && std::string(row.disabled[0]) == "Save"));
  }
}

// A double click arrives as down, up, double-click, up. The toggle flips on the down and ignores
// the double-click message, so the value stays 1 rather than returning to 0. The momentary button
// treats that message as another press, so its two releases fire the command twice.
TEST_F(ZBitmapButtonTest, ToggleFlipsAtMouseDownAndOnceForADoubleClickWhileMomentaryActsOnEachRelease) {
  ButtonPtr toggle = Make("<action when=\"OnMomentaryClick\" command=\"Save\" />\n");  // no "momentary"
  EXPECT_FALSE(toggle->IsMomentary());
  toggle->SetElement(element);
  Pump();
  toggle->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(3, 3)));
  EXPECT_EQ(element->GetDiscrete(), 1);
  toggle->HandleZMessage(MouseMessage(ZMOUSEUP, ZPoint(3, 3)));
  toggle->HandleZMessage(MouseMessage(ZMOUSEDOUBLECLICK, ZPoint(3, 3)));
  toggle->HandleZMessage(MouseMessage(ZMOUSEUP, ZPoint(3, 3)));
  EXPECT_EQ(element->GetDiscrete(), 1);
  EXPECT_EQ(Abouts(), 0) << "a toggle button never fires its click command";

  ButtonPtr momentary = Make("<action when=\"OnMomentaryClick\" command=\"Save\" />\n", " momentary=\"true\"");
  for (int what : {ZMOUSEDOWN, ZMOUSEUP, ZMOUSEDOUBLECLICK, ZMOUSEUP}) momentary->HandleZMessage(MouseMessage(what, ZPoint(3, 3)));
  EXPECT_EQ(Abouts(), 2);
}

TEST_F(ZBitmapButtonTest, AToggleButtonShowsItsOnBitmapNotItsPressBitmapAfterAClick) {
  // A toggle button used to set its pressed flag on every press and never clear it, so after the
  // first click it showed its press bitmap for good. Now it has no pressed state and follows the
  // element.
  ButtonPtr button = Make(BitmapXML("off", "off.png") + BitmapXML("on", "on.png") + BitmapXML("press", "press.png"));
  button->SetElement(element);
  Pump();
  button->MouseDown(ZPoint(1, 1), 1);
  button->MouseUp(ZPoint(1, 1), 1);
  // The click has already changed the element, but the button picks its on bitmap only when this
  // pump brings the change back.
  Pump();
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(button->GetCurrentBitmap(), button->GetStateBitmap(B::kOn));
}

TEST_F(ZBitmapButtonTest, AButtonLeavesItsClickCommandWhenTheCommandIsReplacedOrTheButtonGoes) {
  // The button used to stay among the observers of a command it had let go of, and of every
  // command when it was destroyed, so enabling the command later reached a dead button. Now it
  // leaves the old command's observers in both cases.
  boost::shared_ptr<ZCommand> save = Command("Save");
  boost::shared_ptr<ZCommand> open = Command("Open");
  // Counts are compared with a starting value because the command may have observers besides this
  // button.
  const int saveObservers = save->CountObservers();
  ButtonPtr button = Make();
  button->SetClickCommand(save);
  EXPECT_EQ(save->CountObservers(), saveObservers + 1);
  button->SetClickCommand(open);
  EXPECT_EQ(save->CountObservers(), saveObservers);
  // Save no longer belongs to the button, so disabling it must leave the button enabled; disabling
  // Open, its present command, must not.
  save->Disable();
  app.DispatchAll();
  EXPECT_TRUE(button->IsEnabled());
  open->Disable();
  app.DispatchAll();
  EXPECT_FALSE(button->IsEnabled());
  const int openObservers = open->CountObservers();
  button.reset();
  EXPECT_EQ(open->CountObservers(), openObservers - 1);
  open->Enable();
  app.DispatchAll();
  save->Enable();
}

TEST_F(ZBitmapButtonTest, TheBitmapsAreWrittenInTheirOrderAndEverythingReadsBack) {
  std::string inner;
  // Read in reverse order, written in the fixed one; ids not in the bundle stay names only.
  for (int state = B::kStateCount - 1; state >= 0; --state)
    inner += BitmapXML(B::kStateNames[state], std::string(B::kStateNames[state]) + ".png");
  // The actions are read as turn-off, click, turn-on and expected back as click, turn-on,
  // turn-off, so the written order can't be a copy of the input order.
  inner += "<action when=\"OnTurnOff\" command=\"Close\" />\n<action when=\"OnMomentaryClick\" command=\"Save\" />\n"
           "<action when=\"OnTurnOn\" command=\"Open\" />\n";
  ButtonPtr button = Make(inner, " momentary=\"true\"");
  boost::shared_ptr<ZXMLElement> written = button->Extract();
  EXPECT_STREQ(written->GetAttribute("class"), "ZBitmapButtonClass");
  EXPECT_STREQ(written->GetAttribute("momentary"), "true");
  ASSERT_EQ(written->CountNamedChildren("bitmap"), B::kStateCount);
  for (int state = 0; state < B::kStateCount; ++state) {
    EXPECT_STREQ(written->GetNamedChild("bitmap", state)->GetAttribute("type"), B::kStateNames[state]);
    EXPECT_EQ(written->GetNamedChild("bitmap", state)->GetAttribute("id"), std::string(B::kStateNames[state]) + ".png");
  }
  const char* const when[] = {"OnMomentaryClick", "OnTurnOn", "OnTurnOff"};
  ASSERT_EQ(written->CountNamedChildren("action"), 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(written->GetNamedChild("action", i)->GetAttribute("when"), when[i]);

  // Building a second button from the extracted XML closes the round trip: what was written must
  // also be readable.
  ButtonPtr read(new ZBitmapButton(written, &app));
  EXPECT_TRUE(read->IsMomentary());
  for (int state = 0; state < B::kStateCount; ++state)
    EXPECT_EQ(read->GetStateBitmap(B::State(state))->GetName().ToStdString(), std::string(B::kStateNames[state]) + ".png");
  EXPECT_EQ(read->GetClickCommand(), Command("Save"));
  EXPECT_EQ(read->GetTurnOnCommand(), Command("Open"));
  EXPECT_EQ(read->GetTurnOffCommand(), Command("Close"));

  // A toggle button writes no "momentary" attribute at all, rather than "false".
  EXPECT_EQ(Make()->Extract()->GetAttribute("momentary"), nullptr);
}

// An unknown name is tolerated when the app has commands to search. The bare app never had any
// added, so there an action makes the constructor throw.
TEST_F(ZBitmapButtonTest, AnActionWithoutACommandListRaisesAndAnUnknownNameLeavesNoCommand) {
  ButtonPtr unknown = Make("<action when=\"OnMomentaryClick\" command=\"Nothing\" />\n", " momentary=\"true\"");
  EXPECT_FALSE(unknown->GetClickCommand());
  ViewApp bare;
  EXPECT_THROW(ZBitmapButton(ParseXML(ControlXML("ZBitmapButtonClass", "b", 0, 0, 5, 5,
                                                 "<action when=\"OnTurnOn\" command=\"Save\" />\n")),
                             &bare),
               ZException);
}

// --- In a window: pixels, and the host's gestures in a plug-in.

class ZBitmapButtonWindowTest : public ZBitmapButtonTest {
 protected:
  // Builds the 60 by 40 window and a canvas of the same size, so window points and canvas pixels
  // share coordinates. A failed ASSERT leaves only this helper, and the calling test goes on.
  void Show(const std::string& subviews) {
    window = MakeWindow(app, subviews, 60, 40);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "b"));
    button = boost::dynamic_pointer_cast<ZBitmapButton>(view);
    canvas = MakeCanvas(60, 40);
    Watch(canvas->GetCGContext(), "window");
  }
  // The window goes before the base class cleans up; the button pointer and canvas last until the
  // fixture itself is destroyed.
  void TearDown() override {
    window.reset();
    ZBitmapButtonTest::TearDown();
  }

  boost::shared_ptr<ZWindow> window;
  ButtonPtr button;
  boost::shared_ptr<ZBitmap> canvas;
};

TEST_F(ZBitmapButtonWindowTest, WithoutBitmapsTheButtonOutlinesItsXMLFrame) {
  Show(ControlXML("ZBitmapButtonClass", "b", 10, 10, 30, 20));
  button->SetPenColor(ZColor{0, 0, 255, 255});
  // Checks only for some blue and some alpha, because antialiasing leaves the outline's pixels
  // short of the full pen colour.
  PaintInto(*window, canvas, ZRect(0, 0, 60, 40));
  // One-pixel lines on whole coordinates: antialiased over the pixels they straddle.
  const auto lit = [this](int x, int y) { return PixelAt(*canvas, x, y).a > 0 && PixelAt(*canvas, x, y).b > 0; };
  EXPECT_EQ(button->GetFrame(), ZRect(10, 10, 40, 30));
  EXPECT_TRUE(lit(10, 10));
  EXPECT_TRUE(lit(25, 10));
  EXPECT_TRUE(lit(10, 20));
  EXPECT_TRUE(lit(38, 20) || lit(39, 20));
  EXPECT_TRUE(lit(25, 28) || lit(25, 29));
  EXPECT_FALSE(lit(25, 20));  // inside
  EXPECT_FALSE(lit(41, 20));
  EXPECT_FALSE(lit(25, 31));
}

TEST_F(ZBitmapButtonWindowTest, TheButtonShowsTheNewBitmapOnlyAfterTheChangeComesBack) {
  Show(ControlXML("ZBitmapButtonClass", "b", 10, 10, 30, 20, BitmapXML("off", "off.png") + BitmapXML("on", "on.png")));
  button->SetElement(element);
  Pump();
  PaintInto(*window, canvas, ZRect(0, 0, 60, 40));
  EXPECT_EQ(PixelAt(*canvas, 15, 15), (Pixel{255, 0, 0, 255}));
  // Window point (15, 15) is (5, 5) inside the button. The press sets the element at once, while
  // the button keeps its off bitmap until the pump.
  window->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(15, 15)));
  EXPECT_EQ(element->GetDiscrete(), 1);
  EXPECT_EQ(button->GetCurrentBitmap(), button->GetStateBitmap(B::kOff));
  Pump();
  EXPECT_TRUE(button->NeedsRedraw());
  PaintInto(*window, canvas, ZRect(0, 0, 60, 40));
  EXPECT_EQ(PixelAt(*canvas, 15, 15), (Pixel{0, 0, 255, 255}));
  // The XML frame would reach x = 40, but the bitmap's width of 20 ends the button at x = 30, so
  // this pixel stays clear.
  EXPECT_EQ(PixelAt(*canvas, 30, 15), (Pixel{0, 0, 0, 0}));  // 20 wide from x = 10
}

// Notes what the plug-in tells its host.
class RecordingFn : public ZSetParameterFn {
 public:
  // Logs only the index, so the tests can compare the order of host calls as plain strings.
  void ParameterChanged(boost::shared_ptr<ZElement> element, int32_t index) override {
    log.push_back("set " + std::to_string(index));
  }
  void BeginGesture(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
  void EndGesture(int32_t index) override { log.push_back("end " + std::to_string(index)); }
  std::vector<std::string> log;
};

// Runs the button inside a plug-in whose single parameter is the element, so host calls carry
// index 0.
class ZBitmapButtonPluginTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    AddCommands(plugin, {"Save"});
    plugin.AddParameter(power);
    plugin.SetParameterFn(fn);
    window = MakeWindowIn(plugin);
  }
  void TearDown() override {
    window.reset();
    ControlTest::TearDown();
  }
  static boost::shared_ptr<ZWindow> MakeWindowIn(ZApp& app) {
    return boost::shared_ptr<ZWindow>(new ZWindow(
        ParseXML("<window name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"100\" height=\"60\" />\n</window>\n"), &app));
  }
  // The order matters: the button joins the window before it gets its element, and the log is
  // cleared after the pump, so that it holds only what the test's own mouse messages cause.
  ButtonPtr Place(const std::string& inner, const std::string& attributes) {
    ButtonPtr button(new ZBitmapButton(ParseXML(ControlXML("ZBitmapButtonClass", "b", 10, 10, 30, 20, inner, attributes)), &plugin));
    window->GetRootView()->AddSubview(button, false);
    window->AttachViews();
    button->SetElement(power);
    Pump(plugin, {power});
    fn->log.clear();
    return button;
  }
  void Send(int what, ZPoint p) { window->HandleZMessage(MouseMessage(what, p)); }

  // The plug-in comes first because the element's initializer takes its address.
  ZPlugin plugin;
  boost::shared_ptr<ZElement> power{new ZElement(
      ParseXML("<element name=\"power\" type=\"ZDISCRETE\" exposed=\"true\">\n<discrete name=\"off\">\n</discrete>\n"
               "<discrete name=\"on\">\n</discrete>\n</element>\n"),
      &plugin)};
  boost::shared_ptr<RecordingFn> fn{new RecordingFn};
  boost::shared_ptr<ZWindow> window;
};

// The button spans x = 10 to 40, so the drag leaves it at 80 and returns at 20. Neither crossing
// opens or closes a gesture: one begin and one end cover the whole drag, and the value changes
// once, on the release.
TEST_F(ZBitmapButtonPluginTest, OneDragIsOneGestureAroundTheChange) {
  Place("", " momentary=\"true\"");
  Send(ZMOUSEDOWN, ZPoint(15, 15));
  Send(ZMOUSEMOVED, ZPoint(80, 15));
  Send(ZMOUSEMOVED, ZPoint(20, 15));
  Send(ZMOUSEUP, ZPoint(20, 15));
  Pump(plugin, {power});
  EXPECT_EQ(fn->log, (std::vector<std::string>{"begin 0", "end 0", "set 0"}));
  EXPECT_EQ(power->GetDiscrete(), 1);
}

TEST_F(ZBitmapButtonPluginTest, AButtonDisabledDuringThePressStillEndsTheDragAndTheGesture) {
  // A release on a button disabled since its press used to be ignored whole: the button stayed
  // pressed, the window kept it as tracking view and the host's gesture never ended. Now the
  // release ends all three and only skips the action.
  ButtonPtr button = Place("<action when=\"OnMomentaryClick\" command=\"Save\" />\n", " momentary=\"true\"");
  Send(ZMOUSEDOWN, ZPoint(15, 15));
  button->SetEnabled(false);
  Send(ZMOUSEUP, ZPoint(15, 15));
  EXPECT_EQ(fn->log, (std::vector<std::string>{"begin 0", "end 0"}));
  EXPECT_FALSE(button->IsPressed());
  EXPECT_FALSE(button->IsTrackingMouse());
  EXPECT_FALSE(window->IsTrackingView(button.get()));
  // The point lies inside the button. Were the button still tracking, this move would press it
  // again, as re-entering does during a drag.
  Send(ZMOUSEMOVED, ZPoint(18, 15));  // no tracking view any more: a plain move
  EXPECT_FALSE(button->IsPressed());
}

}  // namespace

/*
 * Checks how a ZWindow works on top of a Carbon window, both one it creates itself and one a host
 * hands it. Simulated clicks, keys, commands and bounds changes enter at the Carbon event targets,
 * pass through the window's handlers and end as lines in the application's log, which the tests
 * filter by prefix. Returned status codes tell whether the window took an event or passed it on.
 * Recorders for alerts, cursors and invalidations, injected failures and the user focus are state
 * outside the fixture, so the fixture or the test itself resets them.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZCommandList.h"
#include "ZException.h"
#include "ZMessageRegistry.h"
#include "ZPlugin.h"
#include "ZWindow.h"
#include "carbon/AlertRecorder.h"
#include "carbon/CursorRecorder.h"
#include "carbon/EventTargetProbe.h"
#include "carbon/Gestalt.h"
#include "carbon/GestaltAnswers.h"
#include "carbon/HostSimulator.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/WindowFailures.h"
#include "carbon/WindowRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Records the ids of the messages it sees, as the window runs its hooks.
class IdHook : public ZMessageHook {
 public:
  explicit IdHook(EventLog& log) : log(log) {}
  void HandleMessage(boost::shared_ptr<ZMessage> message) override {
    // The line is logged before a throw, so a failing hook still shows that it ran.
    log.push_back("hook " + std::to_string(message->what));
    if (throwZ) ZTHROW(-1, "hook failed");
    if (throwOther) throw std::runtime_error("not a ZException");
  }
  // A reference, not a copy: the log has to outlive the hook, and the window may hold the hook as
  // long as it lives.
  EventLog& log;
  bool throwZ = false;
  bool throwOther = false;
};

// Logs each message and then hands it to ZPlugin, so the usual plug-in handling still takes place.
// The close box test uses the log to show that no "ZQUIT" arrived.
class HostedPlugin : public ZPlugin {
 public:
  EventLog log;
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    log.push_back("app " + MessageName(message->what));
    ZPlugin::HandleZMessage(message);
  }
};

// A stand-alone application that records "ZQUIT" and has no documents to close.
class QuittingApp : public ViewApp {
 public:
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    // "ZQUIT" ends here and does not reach ViewApp, so a test can quit and go on using the
    // application.
    if (message->what == ZQUIT)
      log.push_back("app ZQUIT");
    else
      ViewApp::HandleZMessage(message);
  }
};

class ZWindowCarbonTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    ZMessageRegistry::Create();
    carbon::AlertRecorder::Clear();
    carbon::RecordInvalidations(true);
  }
  void TearDown() override {
    carbon::RecordInvalidations(false);
    // The window goes before the hosts, because an adopted window works inside a host's Carbon
    // window and takes its pane out of it when it is destroyed.
    window.reset();
    for (WindowRef host : hosts) DisposeWindow(host);
    // Injected failures and the Gestalt answers would otherwise carry over into the next test.
    carbon::ClearInjectedFailures();
    carbon::GestaltAnswers::Reset();
    ZMessageRegistry::Destroy();
    VirtualClockFixture::TearDown();
  }
  // An own window of 300 x 200 at (10, 20) with a recording view "v" over all of it, shown.
  void MakeOwn(const std::string& attributes = "name=\"w\"") {
    // May be called again within a test: the assignment releases the previous window before the
    // Carbon window of the new one is made.
    window = MakeWindow(app, ViewXML("v", 0, 0, 300, 200), 300, 200, attributes);
    window->CreateSysWindow(nullptr, nullptr);
    window->Show();
    carbon::Activate(window->GetSysWindow());
    carbon::Update();
    // Drops what creating, showing and activating the window logged, so a test sees just the
    // messages it causes.
    app.log.clear();
  }
  WindowRef Host(bool compositing, bool titleBar = false) {
    carbon::HostWindowSpec spec;
    // A Carbon Rect is top, left, bottom, right, so this content area is 300 wide and 200 high,
    // the size of the windows adopted into it.
    spec.content = Rect{100, 100, 300, 400};
    spec.compositing = compositing;
    spec.titleBar = titleBar;
    // Kept for TearDown, because a ZWindow does not dispose of a window it adopted.
    hosts.push_back(carbon::MakeHostWindow(spec).window);
    return hosts.back();
  }
  std::vector<std::string> Log(const std::string& prefix = "v ") { return Filter(app.log, prefix); }

  QuittingApp app;
  boost::shared_ptr<ZWindow> window;
  std::vector<WindowRef> hosts;
};

// Copies a handler's event table into pairs, which compare with == and print in a failure, as the
// raw Carbon structs do not.
std::vector<std::pair<UInt32, UInt32>> Types(const carbon::HandlerTypes& handler) {
  std::vector<std::pair<UInt32, UInt32>> types;
  for (int i = 0; i < handler.count; ++i) types.emplace_back(handler.types[i].eventClass, handler.types[i].eventKind);
  return types;
}

TEST_F(ZWindowCarbonTest, AnOwnWindowGetsItsClassTitleAndTheHandlerTablesInOrder) {
  struct Row {
    const char* attributes;
    WindowClass windowClass;
  };
  for (const Row& row : {Row{"name=\"w\"", kDocumentWindowClass}, Row{"name=\"w\" tool=\"true\"", kFloatingWindowClass}}) {
    SCOPED_TRACE(row.attributes);
    MakeOwn(row.attributes);
    WindowRef sys = window->GetSysWindow();
    EXPECT_EQ(GetWindowClassOf(sys), row.windowClass);
    EXPECT_TRUE(window->IsCompositing());
    EXPECT_TRUE(IsWindowVisible(sys));
    Rect content;
    GetWindowBounds(sys, kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 10);
    EXPECT_EQ(content.top, 20);
    CFStringRef title = nullptr;
    // A Copy function hands over ownership, hence the CFRelease once the text has been read.
    CopyWindowTitleAsCFString(sys, &title);
    char text[16] = {};
    CFStringGetCString(title, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(title);
    EXPECT_STREQ(text, "w");

    ASSERT_EQ(carbon::CountHandlers(GetWindowEventTarget(sys)), 1);
    // The user data is the plain ZWindow pointer through which the static callback finds its
    // object, so the handler must not outlive the window.
    const carbon::HandlerTypes own = carbon::GetHandlerAt(GetWindowEventTarget(sys), 0);
    EXPECT_EQ(own.proc, &ZWindow::EventHandlerProc);
    EXPECT_EQ(own.userData, window.get());
    // The comparison covers length and order as well as content: an event added to the window's
    // table, removed or moved has to be changed here too.
    const std::vector<std::pair<UInt32, UInt32>> ownTable = {
        {kEventClassWindow, 72}, {kEventClassWindow, 27}, {kEventClassMouse, 5},   {kEventClassMouse, 2},
        {kEventClassMouse, 6},   {kEventClassMouse, 10},  {kEventClassMenu, 4},    {kEventClassMenu, 8},
        {kEventClassCommand, 1}, {kEventClassKeyboard, 1}, {kEventClassKeyboard, 2}};
    EXPECT_EQ(Types(own), ownTable);
    const std::vector<std::pair<UInt32, UInt32>> paneTable = {
        {kEventClassControl, 4}, {kEventClassControl, 13}, {kEventClassControl, 154}};
    EXPECT_EQ(Types(carbon::GetHandlerAt(GetControlEventTarget(window->GetContentPane()), 0)), paneTable);
  }
}

TEST_F(ZWindowCarbonTest, AContentClickArrivesThroughThePaneAndOnlyACountOfTwoIsADoubleClick) {
  MakeOwn();
  // Count 3 is a plain MouseDown again, so a triple click reads as single, double, single. The
  // Point holds vertical 40 and horizontal 30, which the view logs as "30,40".
  for (UInt32 count : {1u, 2u, 3u}) {
    EXPECT_EQ(carbon::Click(window->GetSysWindow(), Point{40, 30}, 0, count), noErr);
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{"v MouseDown 30,40 1", "v MouseDoubleClick 30,40", "v MouseDown 30,40 1"}));
}

TEST_F(ZWindowCarbonTest, ReleasesAndWheelTurnsArriveInTheRootViewsCoordinates) {
  MakeOwn();
  EXPECT_EQ(carbon::Release(window->GetSysWindow(), Point{12, 34}, optionKey), noErr);
  EXPECT_EQ(carbon::TurnWheel(window->GetSysWindow(), Point{12, 34}, 1, -3), noErr);
  // Vertical 12 and horizontal 34 are logged as x 34, y 12. The 9 is 1 for a mouse event without
  // modifiers plus 8 for the option key. The wheel's axis 1 and delta -3 come through unchanged.
  EXPECT_EQ(Log(), (std::vector<std::string>{"v MouseUp 34,12 9", "v MouseWheel 34,12 1 -3"}));
}

// Each row presses a click and a key with the same modifier keys.
TEST_F(ZWindowCarbonTest, ModifierKeysBecomeMouseModsAndKeysBecomeHotKeys) {
  // The click has to yield mouseMods, and the key has to match a command whose hot key is the
  // number in hotkey.
  struct Row {
    const char* what;
    UInt32 modifiers;
    uint8_t charCode;
    UInt32 keyCode;
    uint32_t mouseMods;
    int hotkey;
  };
  // mouseMods starts at 1 and adds 2 for shift, 4 for command, 8 for option and 16 for control:
  // shift and command give 1 + 2 + 4 = 7, all four give 31, and alphaLock adds nothing. The hot
  // key characters stand for their codes: 'a' becomes 65, the code of 'A', while Home becomes 36,
  // End 35, left 37 and right 39. The up arrow keeps its character code 30.
  const Row rows[] = {
      {"no modifier", 0, '1', 18, 1, '1'},
      {"shift", shiftKey, '1', 18, 3, '1'},
      {"command", cmdKey, '1', 18, 5, '1'},
      {"option", optionKey, '1', 18, 9, '1'},
      {"control", controlKey, '1', 18, 17, '1'},
      {"shift and command", shiftKey | cmdKey, '1', 18, 7, '1'},
      {"all four, caps lock unreported", shiftKey | cmdKey | optionKey | controlKey | alphaLock, '1', 18, 31, '1'},
      {"a lower-case letter", shiftKey, 'a', 0, 3, 65},
      {"Home", 0, 1, 115, 1, '$'},
      {"End", 0, 4, 119, 1, '#'},
      {"left arrow", 0, 28, 123, 1, '%'},
      {"right arrow", 0, 29, 124, 1, '\''},
      {"up arrow keeps its code", 0, 30, 126, 1, 30},
  };
  MakeOwn();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    app.log.clear();
    carbon::Click(window->GetSysWindow(), Point{10, 10}, row.modifiers);
    EXPECT_EQ(Log(), std::vector<std::string>{"v MouseDown 10,10 " + std::to_string(row.mouseMods)});

    // Just shift and control are written into the hot key. The command and option rows have to
    // match without any flag, so those two keys do not keep a hot key from being found.
    const std::string flags = std::string(row.modifiers & shiftKey ? "shift=\"true\" " : "") +
                              (row.modifiers & controlKey ? "control=\"true\" " : "");
    app.AddCommandList(ParseXML("<commandlist name=\"c\">\n<command name=\"k\" target=\"app\">\n<hotkey key=\"" +
                                std::to_string(row.hotkey) + "\" " + flags +
                                ">\n</hotkey>\n<message id=\"ZABOUT\">\n</message>\n</command>\n</commandlist>\n"));
    // Key events go to the window with the user focus, so without this the presses would not reach
    // the handler.
    SetUserFocusWindow(window->GetSysWindow());
    EXPECT_EQ(carbon::PressKey(row.charCode, row.keyCode, row.modifiers), noErr);
    EXPECT_EQ(carbon::PressKey(row.charCode, row.keyCode, row.modifiers, true), noErr);
    // One message for each of the two presses. The second press differs in its last argument alone
    // and has to run the command as well.
    EXPECT_EQ(Filter(app.log, "app ZABOUT").size(), 2u);
  }
  // The user focus belongs to the simulator, not to the window, so it is given back before the
  // window goes.
  SetUserFocusWindow(nullptr);
}

TEST_F(ZWindowCarbonTest, AnAdoptedWindowAnswersContentClicksOnlyInsideItsClientRectangleEdgesIncluded) {
  window = MakeWindow(app, ViewXML("v", 0, 0, 300, 200), 300, 200);
  WindowRef host = Host(false);
  window->CreateSysWindow(nullptr, host);
  window->Show();
  struct Row {
    Point where;
    OSStatus status;
    const char* logged;
  };
  // Points are vertical first and the client area is 300 x 200. {10, 301} lies one pixel past the
  // right edge and {201, 10} one past the bottom, so both pass on. {200, 300} is the corner itself
  // and still counts as inside.
  const Row rows[] = {{{10, 301}, eventNotHandledErr, nullptr},
                      {{201, 10}, eventNotHandledErr, nullptr},
                      {{200, 300}, noErr, "v MouseDown 300,200 1"},
                      {{0, 0}, noErr, "v MouseDown 0,0 1"}};
  for (const Row& row : rows) {
    app.log.clear();
    EXPECT_EQ(carbon::Click(host, row.where), row.status);
    // A row without a log line expects an empty log, so a click that is passed on must not have
    // reached the view first.
    EXPECT_EQ(Log(), row.logged ? std::vector<std::string>{row.logged} : std::vector<std::string>{});
  }
}

// Mended: an adopted window used to be moved, shown and disposed of unless declared child; a
// host's window is now never touched, whatever "child" says, and the pane made in it goes with
// the framework window so that no draw event reaches a destroyed window.
TEST_F(ZWindowCarbonTest, AnAdoptedWindowIsNeverMovedShownOrDisposedOfEvenWhenNotChild) {
  window = MakeWindow(app, "", 300, 200, "name=\"w\" child=\"false\"");
  WindowRef host = Host(true);
  // Hidden beforehand, so that a Show passed on to the host's window would be noticed.
  HideWindow(host);
  window->CreateSysWindow(nullptr, host);
  window->Show();
  EXPECT_FALSE(IsWindowVisible(host));
  Rect content;
  GetWindowBounds(host, kWindowContentRgn, &content);
  // Still the host's own left edge. A window the framework makes is placed at x = 10 instead.
  EXPECT_EQ(content.left, 100);
  ASSERT_EQ(carbon::ListUserPanes(host).size(), 1u);
  window.reset();
  EXPECT_TRUE(carbon::IsValidWindow(host));
  EXPECT_EQ(carbon::CountHandlers(GetWindowEventTarget(host)), 0);
  EXPECT_TRUE(carbon::ListUserPanes(host).empty());
  // Invalidates the whole content and updates it after the framework window is gone. A pane or
  // handler left behind would now be called with a dead window.
  const Rect all{0, 0, 200, 300};
  InvalWindowRect(host, &all);
  carbon::Update();
}

TEST_F(ZWindowCarbonTest, MovesOverAnInactiveWindowPassOn) {
  MakeOwn();
  WindowRef other = Host(true);
  // Activating the other window makes the own one inactive; the second half of the test activates
  // it again and the same move is taken.
  carbon::Activate(other);
  EXPECT_EQ(carbon::MoveMouse(window->GetSysWindow(), Point{10, 10}), eventNotHandledErr);
  EXPECT_TRUE(Log().empty());
  carbon::Activate(window->GetSysWindow());
  EXPECT_EQ(carbon::MoveMouse(window->GetSysWindow(), Point{10, 10}), noErr);
}

TEST_F(ZWindowCarbonTest, ABoundsChangeSendsSizedThenMovedAlsoForAMoveOnly) {
  MakeOwn();
  boost::shared_ptr<IdHook> hook(new IdHook(app.log));
  window->AddMessageHook(ZSIZED, hook);
  window->AddMessageHook(ZMOVED, hook);
  // Top 50, left 40, bottom 250, right 340 is still 300 x 200. The next change is 440 - 40 = 400
  // wide and 300 - 50 = 250 high.
  carbon::ChangeBounds(window->GetSysWindow(), Rect{50, 40, 250, 340});  // a move only
  carbon::ChangeBounds(window->GetSysWindow(), Rect{50, 40, 300, 440});
  // The same pair comes twice, so "sized" is sent even though the first change left the size
  // alone. Code that reacts to it cannot assume a new size.
  EXPECT_EQ(Log("hook"), (std::vector<std::string>{"hook 100", "hook 70", "hook 100", "hook 70"}));
  EXPECT_EQ(window->GetWidth(), 400);
  EXPECT_EQ(window->GetHeight(), 250);
}

TEST_F(ZWindowCarbonTest, AFailureInsideAHandlerIsReportedOnlyWhenItIsAZExceptionAndPassesOn) {
  MakeOwn();
  boost::shared_ptr<IdHook> hook(new IdHook(app.log));
  window->AddMessageHook(ZMOUSEUP, hook);
  hook->throwZ = true;
  // The exception stops at the handler and the event counts as not handled. SetUp cleared the
  // alerts, so the one alert counted next comes from this release.
  EXPECT_EQ(carbon::Release(window->GetSysWindow(), Point{5, 5}), eventNotHandledErr);
  ASSERT_EQ(carbon::AlertRecorder::Alerts().size(), 1u);
  hook->throwZ = false;
  hook->throwOther = true;
  EXPECT_EQ(carbon::Release(window->GetSysWindow(), Point{5, 5}), eventNotHandledErr);
  // Still one alert: the runtime_error is caught as well, but without being reported.
  EXPECT_EQ(carbon::AlertRecorder::Alerts().size(), 1u);
}

TEST_F(ZWindowCarbonTest, InvalidationGoesThroughThePaneByRectOrBeforeTenFourByRegion) {
  struct Row {
    SInt32 version;
    const char* call;
  };
  // Gestalt gives the system version as one hex digit group per part: 0x1049 is 10.4.9 and 0x1039
  // is 10.3.9, one on each side of the 10.4 limit.
  for (const Row& row : {Row{0x1049, "HIViewSetNeedsDisplayInRect"}, Row{0x1039, "HIViewSetNeedsDisplayInRegion"}}) {
    SCOPED_TRACE(row.call);
    carbon::GestaltAnswers::Set(gestaltSystemVersion, row.version);
    MakeOwn();
    // Discards the invalidations caused by making and showing the window, so that exactly one call
    // is left to count.
    carbon::TakeInvalidations();
    window->InvalidateRect(ZRect(5, 6, 25, 36));
    const std::vector<carbon::Invalidation> calls = carbon::TakeInvalidations();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, row.call);
    // ZRect is left, top, right, bottom, unlike the Carbon Rect: left 5 and bottom 36 show that
    // the order was converted.
    EXPECT_EQ(calls[0].area.left, 5);
    EXPECT_EQ(calls[0].area.bottom, 36);
  }
}

TEST_F(ZWindowCarbonTest, InvalWindowRectAnsweringInvalidWindowRaisesNothingAndAnyOtherFailureRaises) {
  window = MakeWindow(app, "", 300, 200);
  WindowRef host = Host(false);
  window->CreateSysWindow(nullptr, host);
  carbon::TakeInvalidations();
  window->InvalidateRect(ZRect(0, 0, 10, 10));
  // at() throws when nothing was recorded, which fails the test instead of reading past an empty
  // list.
  EXPECT_EQ(carbon::TakeInvalidations().at(0).call, "InvalWindowRect");
  carbon::InjectFailure("InvalWindowRect", paramErr);
  try {
    window->InvalidateRect(ZRect(0, 0, 10, 10));
    // Reached when nothing was thrown. FAIL also leaves the test, so the steps below run just
    // after the expected exception.
    FAIL() << "no exception";
  } catch (ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_STREQ(e.GetMessage().ToStdString().c_str(), "Error in ZWindow::InvalidateRect");
  }
  // Destroys the host while the framework window still points to it. The list is emptied too, or
  // TearDown would dispose of the same window a second time.
  DisposeWindow(host);
  hosts.clear();
  EXPECT_NO_THROW(window->InvalidateRect(ZRect(0, 0, 10, 10)));
}

TEST_F(ZWindowCarbonTest, OnlyTheArrowCursorIdChangesTheCursor) {
  MakeOwn();
  const int before = carbon::CountCursorChanges();
  window->SetCursor(1004);
  EXPECT_EQ(carbon::CountCursorChanges(), before);
  window->SetCursor(1005);
  EXPECT_EQ(carbon::CountCursorChanges(), before + 1);
  EXPECT_TRUE(carbon::IsArrowCursorSet());
}

TEST_F(ZWindowCarbonTest, TheQuitCommandQuitsAndOtherCommandsGoOnToTheCommandManagerAndPassOn) {
  MakeOwn();
  // The list is empty, so kHICommandOK finds no command in it and has to come back as not handled.
  app.AddCommandList(ParseXML("<commandlist name=\"c\">\n</commandlist>\n"));
  SetUserFocusWindow(window->GetSysWindow());
  EXPECT_EQ(carbon::ProcessCommand(kHICommandQuit), noErr);
  EXPECT_EQ(Filter(app.log, "app ZQUIT").size(), 1u);
  EXPECT_EQ(carbon::ProcessCommand(kHICommandOK), eventNotHandledErr);
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
  SetUserFocusWindow(nullptr);
}

// Mended: in a host the application ignores "ZQUIT", so the close box of a window the framework
// made did nothing there; it now sends the window "ZCLOSE" and the close style decides.
TEST_F(ZWindowCarbonTest, TheCloseBoxInAPluginClosesByTheWindowsStyleAndStandAloneQuits) {
  MakeOwn();
  EXPECT_EQ(carbon::ClickCloseBox(window->GetSysWindow()), noErr);
  EXPECT_EQ(Filter(app.log, "app ZQUIT").size(), 1u);

  // A second application object, local to this test, next to the fixture's stand-alone one.
  HostedPlugin plugin;
  window.reset(new ZWindow(ParseXML("<window name=\"p\" closestyle=\"hide\">\n<rect left=\"0\" top=\"0\" width=\"50\" "
                                    "height=\"50\" />\n</window>\n"),
                           &plugin));
  window->CreateSysWindow(nullptr, nullptr);
  window->Show();
  ASSERT_TRUE(window->IsVisible());
  EXPECT_EQ(carbon::ClickCloseBox(window->GetSysWindow()), noErr);
  // The close style "hide" leaves the ZWindow alive and just makes it invisible, which is why it
  // can still be asked here.
  EXPECT_FALSE(window->IsVisible());
  EXPECT_TRUE(Filter(plugin.log, "app ZQUIT").empty());
  // The window holds a pointer to the local plug-in, so it has to go before the plug-in leaves
  // scope. Left to TearDown, it would be destroyed too late.
  window.reset();
}

TEST_F(ZWindowCarbonTest, OriginSizeTitleAndVisibilityGoToTheCarbonWindow) {
  MakeOwn();
  WindowRef sys = window->GetSysWindow();
  EXPECT_EQ(window->GetGlobalOrigin(), ZPoint(10, 20));
  window->SetSize(320, 240);
  Rect content;
  GetWindowBounds(sys, kWindowContentRgn, &content);
  EXPECT_EQ(content.right - content.left, 320);
  EXPECT_EQ(content.bottom - content.top, 240);
  // SetSize resizes the Carbon window and the root view together; the root view's frame keeps its
  // origin at 0, 0.
  EXPECT_EQ(window->GetRootView()->GetFrame(), ZRect(0, 0, 320, 240));
  window->SetTitle("Tuning");
  CFStringRef title = nullptr;
  CopyWindowTitleAsCFString(sys, &title);
  char text[16] = {};
  CFStringGetCString(title, text, sizeof text, kCFStringEncodingUTF8);
  CFRelease(title);
  EXPECT_STREQ(text, "Tuning");
  window->Hide();
  EXPECT_FALSE(window->IsVisible());
  // Nothing of an own window handles its draw-content event: the status says so.
  EXPECT_EQ(window->SendDrawContentEvent(), eventNotHandledErr);
}

TEST_F(ZWindowCarbonTest, AMovedContentPaneMovesTheRootView) {
  MakeOwn();
  // The event is built by hand and sent to the pane's own target, so the test covers the pane's
  // handler without moving a real control.
  EventRef moved = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlBoundsChanged, 0, 0, &moved);
  const HIRect bounds = CGRectMake(4.7, 8.2, 300, 200);
  SetEventParameter(moved, kEventParamCurrentBounds, typeHIRect, sizeof bounds, &bounds);
  EXPECT_EQ(SendEventToEventTarget(moved, GetControlEventTarget(window->GetContentPane())), noErr);
  ReleaseEvent(moved);
  // The fractions are cut off, not rounded: 4.7 becomes 4 where rounding would give 5, and 8.2
  // becomes 8.
  EXPECT_EQ(window->GetRootView()->GetPosition(), ZPoint(4, 8));
}

TEST_F(ZWindowCarbonTest, AMenuOpeningEnablesTheMenuAndTellsTheApplication) {
  MakeOwn();
  // A Pascal string: the length byte 4 comes first and no terminating zero follows.
  const unsigned char title[] = {4, 'E', 'd', 'i', 't'};
  MenuRef menu = NewMenu(200, title);
  // Item 0 means the menu as a whole, so the entire menu starts disabled and opening it has to
  // enable it again.
  DisableMenuItem(menu, 0);
  SetUserFocusWindow(window->GetSysWindow());
  EXPECT_EQ(carbon::OpenMenu(menu), noErr);
  EXPECT_TRUE(IsMenuItemEnabled(menu, 0));
  EXPECT_EQ(Filter(app.log, "app 50").size(), 1u);
  SetUserFocusWindow(nullptr);
  DisposeMenu(menu);
}

TEST_F(ZWindowCarbonTest, AnOwnWindowIsDisposedOfWithTheWindowUnlessItIsAChild) {
  for (bool child : {false, true}) {
    SCOPED_TRACE(child);
    MakeOwn(child ? "name=\"w\" child=\"true\"" : "name=\"w\"");
    WindowRef sys = window->GetSysWindow();
    window.reset();
    // The Carbon window outlives the ZWindow exactly when it was declared a child.
    EXPECT_EQ(carbon::IsValidWindow(sys), child);
    // A child window is left to its owner, which here is the test, so TearDown disposes of it.
    if (child) hosts.push_back(sys);
  }
}

TEST_F(ZWindowCarbonTest, TheOperationsNotAvailableHereRaiseImplement) {
  MakeOwn();
  struct Row {
    const char* message;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the window
    // as its argument.
    void (*call)(ZWindow&);
  };
  const Row rows[] = {
      {"Implement ZWindow::CascadeChildWindows", [](ZWindow& w) { w.CascadeChildWindows(); }},
      {"Implement ZWindow::EndDrag", [](ZWindow& w) { w.EndDrag(); }},
      {"Implement ZWindow::Minimize", [](ZWindow& w) { w.Minimize(); }},
      {"Implement ZWindow::MoveDrag", [](ZWindow& w) { w.MoveDrag(); }},
      {"Implement ZWindow::Restore", [](ZWindow& w) { w.Restore(); }},
      {"Implement ZWindow::TileChildWindows", [](ZWindow& w) { w.TileChildWindows(true); }},
  };
  for (const Row& row : rows) {
    try {
      row.call(*window);
      // ADD_FAILURE notes the missing exception and goes on, so the remaining rows are still
      // checked.
      ADD_FAILURE() << row.message;
    } catch (ZException& e) {
      EXPECT_EQ(e.GetCode(), -2);
      EXPECT_STREQ(e.GetMessage().ToStdString().c_str(), row.message);
    }
  }
}

TEST_F(ZWindowCarbonTest, AnUpdatePaintsTheViewsIntoTheWindowsSurface) {
  window = MakeWindow(app,
                      "<view class=\"ZViewClass\" name=\"red\">\n<rect name=\"bounds\" left=\"10\" top=\"10\" "
                      "width=\"40\" height=\"30\" />\n<bgcolor red=\"255\" green=\"0\" blue=\"0\" />\n</view>\n",
                      100, 80);
  window->CreateSysWindow(nullptr, nullptr);
  window->Show();
  carbon::Update();
  uint8_t inside[4], outside[4];
  // The view covers x 10 to 50 and y 10 to 40, so (20, 20) lies on it and (60, 20) to its right,
  // where nothing red may appear.
  carbon::GetPortPixel(GetWindowPort(window->GetSysWindow()), 20, 20, inside);
  carbon::GetPortPixel(GetWindowPort(window->GetSysWindow()), 60, 20, outside);
  EXPECT_EQ(inside[0], 255);
  EXPECT_EQ(inside[1], 0);
  EXPECT_EQ(inside[3], 255);
  EXPECT_EQ(outside[0], 0);
  // The picture is written just when a check has failed, as a help in finding out why.
  if (HasFailure()) carbon::WriteWindowPNG(window->GetSysWindow(), TARVO_BINARY_DIR "/ZWindowCarbonTest-update.png");
}

}  // namespace

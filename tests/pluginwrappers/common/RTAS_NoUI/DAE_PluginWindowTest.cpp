#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostedEditorSupport.h"
#include "ZException.h"
#include "carbon/HostSimulator.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/QuickDraw.h"
#include "carbon/WindowFailures.h"
#include "carbon/WindowRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The hosted editor, drawn into a host window whose port's origin the host sets as it likes.
class DAE_PluginWindowTest : public HostedEditorFixture {
 protected:
  void SetUp() override {
    HostedEditorFixture::SetUp();
    carbon::RecordInvalidations(true);
  }
  void TearDown() override {
    carbon::RecordInvalidations(false);
    HostedEditorFixture::TearDown();
    if (other) DisposeWindow(other);
    carbon::ClearInjectedFailures();
  }
  // The host's port origin at `origin` (h, v), then the editor attached at (x, y).
  void Attach(int x, int y, Point origin) {
    SetHostOrigin(origin);
    editor->AttachToHostWindow(host, x, y);
    app.log.clear();
  }
  // The editor at (20, 40), where a host whose port bounds start at (-20, -40) puts it.
  void AttachAt20And40() { Attach(20, 40, Point{-40, -20}); }
  void SetHostOrigin(Point origin) {
    CGrafPtr saved = nullptr;
    QDSwapPort(GetWindowPort(host), &saved);
    SetOrigin(origin.h, origin.v);
    SetPort(saved);
  }
  Rect HostBounds() {
    Rect bounds;
    GetPortBounds(GetWindowPort(host), &bounds);
    return bounds;
  }
  std::vector<std::string> Mouse() { return Filter(app.log, "a Mouse"); }

  WindowRef other = nullptr;
};

TEST_F(DAE_PluginWindowTest, IsNamedAfterItsClassAndAnswersItsClientRectangleAsBounds) {
  EXPECT_STREQ(editor->GetClassName(), "DAE_PluginWindowClass");
  int left = -1, top = -1, right = -1, bottom = -1;
  editor->GetBounds(&left, &top, &right, &bottom);
  EXPECT_EQ(ZRect(left, top, right, bottom), ZRect(0, 0, 200, 100));
}

// Clicks arrive as Carbon mouse events on the host window, in its content coordinates; the editor
// lies at (20, 40) of the content.
TEST_F(DAE_PluginWindowTest, HostWindowClicksBecomeMouseMessagesAtTheEditorsPoint) {
  struct Case {
    const char* what;
    Point where;  // content, (v, h)
    UInt32 modifiers;
    UInt32 clicks;
    bool focus;
    OSStatus status;
    std::vector<std::string> mouse;
  };
  const Case cases[] = {
      {"a click", Point{45, 25}, 0, 1, true, noErr, {"a MouseDown 5,5 0"}},
      {"a double click", Point{45, 25}, 0, 2, true, noErr, {"a MouseDoubleClick 5,5"}},
      {"a triple click", Point{45, 25}, 0, 3, true, noErr, {"a MouseDown 5,5 0"}},
      {"command and shift", Point{45, 25}, cmdKey | shiftKey, 1, true, noErr, {"a MouseDown 5,5 6"}},
      {"option and control", Point{45, 25}, optionKey | controlKey, 1, true, noErr, {"a MouseDown 5,5 24"}},
      {"the client rectangle's bottom-right edge", Point{140, 220}, 0, 1, true, noErr, {}},
      {"right of the editor", Point{45, 221}, 0, 1, true, eventNotHandledErr, {}},
      {"above the editor", Point{39, 25}, 0, 1, true, eventNotHandledErr, {}},
      {"while another window has the focus", Point{45, 25}, 0, 1, false, eventNotHandledErr, {}},
  };
  other = carbon::MakeHostWindow(carbon::HostWindowSpec{}).window;
  carbon::Activate(host);
  AttachAt20And40();
  for (const Case& c : cases) {
    SetUserFocusWindow(c.focus ? host : other);
    app.log.clear();
    EXPECT_EQ(carbon::Click(host, c.where, c.modifiers, c.clicks), c.status) << c.what;
    EXPECT_EQ(Mouse(), c.mouse) << c.what;
  }
}

TEST_F(DAE_PluginWindowTest, ReleasesAndMovesGoThroughTheEditorsOwnConversion) {
  AttachAt20And40();
  EXPECT_EQ(carbon::Release(host, Point{45, 25}, shiftKey), noErr);
  EXPECT_EQ(carbon::MoveMouse(host, Point{50, 30}), noErr);
  EXPECT_EQ(Filter(app.log, "a MouseUp"), std::vector<std::string>({"a MouseUp 5,5 3"}));
}

// The conversion works in the host's port with the editor's origin; the host finds its port and
// the port's origin as they were.
TEST_F(DAE_PluginWindowTest, ClicksLeaveTheCurrentPortAndTheHostsOriginAsTheyWere) {
  Attach(0, 0, Point{5, 10});  // bounds at (10, 5): the editor is at the port's top-left
  CGrafPtr mine = carbon::CreatePort(Rect{0, 0, 10, 10});
  SetPort(mine);
  EXPECT_EQ(carbon::Click(host, Point{7, 3}), noErr);
  EXPECT_EQ(Mouse(), std::vector<std::string>({"a MouseDown 3,7 0"}));
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, mine);
  EXPECT_EQ(HostBounds().left, 10);
  EXPECT_EQ(HostBounds().top, 5);
  SetPort(nullptr);
  carbon::DisposePort(mine);
}

// Mended: invalidation used to leave the host's port with the origin (-x, -y) it set; the port and
// its origin are now put back as GlobalToLocal does.
TEST_F(DAE_PluginWindowTest, InvalidatingPutsBackTheHostsPortAndItsOrigin) {
  Attach(0, 0, Point{5, 10});
  CGrafPtr mine = carbon::CreatePort(Rect{0, 0, 10, 10});
  SetPort(mine);
  editor->InvalidateRect(ZRect(1, 2, 30, 40));
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, mine);
  EXPECT_EQ(HostBounds().left, 10);
  EXPECT_EQ(HostBounds().top, 5);
  const std::vector<carbon::Invalidation> made = carbon::TakeInvalidations();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].call, "InvalWindowRect");
  EXPECT_EQ(made[0].window, host);
  EXPECT_EQ(made[0].area.left, 1);
  EXPECT_EQ(made[0].area.top, 2);
  EXPECT_EQ(made[0].area.right, 30);
  EXPECT_EQ(made[0].area.bottom, 40);
  SetPort(nullptr);
  carbon::DisposePort(mine);
}

TEST_F(DAE_PluginWindowTest, InvalidationToleratesAnInvalidWindowAndRaisesOnAnyOtherError) {
  AttachAt20And40();
  const struct {
    OSStatus injected;
    const char* raised;
  } cases[] = {{errInvalidWindowRef, ""}, {paramErr, "Error in ZWindow::InvalidateRect"}, {-108, "Error in ZWindow::InvalidateRect"}};
  for (const auto& c : cases) {
    carbon::InjectFailure("InvalWindowRect", c.injected);
    std::string raised;
    try {
      editor->InvalidateRect(ZRect(0, 0, 10, 10));
    } catch (ZException& e) {
      raised = e.GetMessage().ToStdString();
    }
    EXPECT_EQ(raised, c.raised) << c.injected;
    EXPECT_EQ(HostBounds().left, -20) << "the origin is put back on the way out too";
  }
}

// The editor paints into the host's port with its top-left at the origin; nothing outside it.
TEST_F(DAE_PluginWindowTest, DrawingPaintsTheEditorAtItsOriginInTheHostWindow) {
  AttachAt20And40();
  CGrafPtr port = GetWindowPort(host);
  editor->DrawRect(0, 0, 200, 100);
  uint8_t pixel[4];
  carbon::GetPortPixel(port, 20, 40, pixel);
  EXPECT_EQ(pixel[0], 255) << "the red view's top-left";
  EXPECT_EQ(pixel[3], 255);
  carbon::GetPortPixel(port, 119, 139, pixel);
  EXPECT_EQ(pixel[0], 255) << "its bottom-right";
  carbon::GetPortPixel(port, 19, 40, pixel);
  EXPECT_EQ(pixel[3], 0) << "left of the editor";
  carbon::GetPortPixel(port, 120, 139, pixel);
  EXPECT_EQ(pixel[0], 0) << "right of the red view";
}

// A view that counts its draws.
class CountingView : public ZView {
 public:
  CountingView(const char* name, const ZRect& frame, ZApp* app) : ZView(name, frame, app, 0) {}
  void Draw(const ZRect&) override { ++draws; }
  int draws = 0;
};

// A paint the editor asked for repaints only the views it marked. Mended: the editor's
// invalidations went to the host window uncounted, so every paint looked unasked for (as when the
// host uncovers the window) and repainted every view under it, many times what changed.
TEST_F(DAE_PluginWindowTest, APaintTheEditorAskedForRepaintsOnlyTheViewsThatChanged) {
  boost::shared_ptr<CountingView> left(new CountingView("left", ZRect(0, 0, 100, 50), &app));
  boost::shared_ptr<CountingView> right(new CountingView("right", ZRect(100, 0, 200, 50), &app));
  editor->GetRootView()->AddSubview(left, false);
  editor->GetRootView()->AddSubview(right, false);
  AttachAt20And40();
  editor->DrawRect(0, 0, 200, 100);
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 1);
  // The host draws an area over both views (not the whole editor, which would repaint all).
  right->Invalidate();
  editor->DrawRect(0, 0, 200, 50);
  EXPECT_EQ(right->draws, 2);
  EXPECT_EQ(left->draws, 1) << "unchanged, not drawn again";
  editor->DrawRect(0, 0, 200, 50);  // a paint nobody asked for: the host uncovered the window
  EXPECT_EQ(left->draws, 2);
  EXPECT_EQ(right->draws, 3);
}

// Mended: the mouse handler on the host window was installed anew at every attach and never
// removed, so a second attach made every click act twice and a destroyed editor still got events.
TEST_F(DAE_PluginWindowTest, TheHostWindowHoldsOneMouseHandlerWhileAttachedAndNoneAfterwards) {
  AttachAt20And40();
  editor->DetachSysWindow();
  editor->AttachToHostWindow(host, 20, 40);
  EXPECT_EQ(carbon::Click(host, Point{45, 25}), noErr);
  EXPECT_EQ(Mouse(), std::vector<std::string>({"a MouseDown 5,5 0"})) << "attached twice, acting once";

  app.log.clear();
  editor->DetachSysWindow();
  EXPECT_EQ(carbon::Click(host, Point{45, 25}), eventNotHandledErr);
  EXPECT_TRUE(Mouse().empty()) << "detached";

  editor->AttachToHostWindow(host, 20, 40);
  editor.reset();
  EXPECT_EQ(carbon::Click(host, Point{45, 25}), eventNotHandledErr) << "destroyed";
}

TEST_F(DAE_PluginWindowTest, NeverHidesOrDisposesOfTheHostWindow) {
  AttachAt20And40();
  editor->Hide();
  EXPECT_TRUE(IsWindowVisible(host));
  editor.reset();
  EXPECT_TRUE(carbon::IsValidWindow(host));
}

}  // namespace

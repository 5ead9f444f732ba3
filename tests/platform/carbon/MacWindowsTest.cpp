/*
 * Checks windows, controls and views: how references behave after disposal, how invalidations are
 * gathered and recorded, how ports and title bars relate to the content, and how root controls and
 * the cursor behave. The fixture opens one compositing document window and switches recording on
 * around each test. Two stores matter here: the list of recorded invalidations, shared by all
 * windows, and each window's own invalid region. Taking from either one empties it, and neither
 * empties the other.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "carbon/CursorRecorder.h"
#include "carbon/MacWindows.h"
#include "carbon/WindowFailures.h"
#include "carbon/WindowRecorder.h"

namespace {

struct MacWindowsTest : ::testing::Test {
  WindowRef window = nullptr;
  void SetUp() override {
    const Rect content{100, 50, 300, 450};  // 400 x 200 at (50, 100)
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &content, &window), noErr);
    // Switched on after the window is made, so the record starts with what the test itself does.
    carbon::RecordInvalidations(true);
  }
  // Recording, the current port and injected failures outlive the window, so each is put back
  // here; otherwise one test would change the results of the next.
  void TearDown() override {
    carbon::RecordInvalidations(false);
    DisposeWindow(window);
    SetPort(nullptr);
    carbon::ClearInjectedFailures();
  }
};

TEST_F(MacWindowsTest, ANullOrDisposedWindowIsAnsweredInvalidAndNothingHappens) {
  WindowRef gone = nullptr;
  const Rect content{0, 0, 10, 10}, area{0, 0, 5, 5};
  ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &gone), noErr);
  DisposeWindow(gone);
  // Null and a disposed reference must behave alike. The calls without a status, ShowWindow and
  // DisposeWindow, must simply do nothing, and the second DisposeWindow on the same window is part
  // of the check.
  for (WindowRef bad : {WindowRef(nullptr), gone}) {
    EXPECT_EQ(InvalWindowRect(bad, &area), errInvalidWindowRef);
    WindowAttributes attributes;
    EXPECT_EQ(GetWindowAttributes(bad, &attributes), errInvalidWindowRef);
    EXPECT_EQ(GetWindowPort(bad), nullptr);
    ShowWindow(bad);
    EXPECT_FALSE(IsWindowVisible(bad));
    DisposeWindow(bad);
  }
  EXPECT_TRUE(carbon::TakeInvalidations().empty());
}

// Mended: window and control references were their addresses, so a disposed window's reference
// named the next window made in its memory, which an optimised build's allocator does at once,
// and a disposed pane's the next pane. Now references are serials: a disposed window or control
// stays unknown, and nothing done with its reference reaches one made later.
TEST_F(MacWindowsTest, ADisposedWindowsOrControlsReferenceNeverNamesOneMadeLater) {
  const Rect content{0, 0, 10, 10}, paneBounds{1, 1, 5, 5};
  WindowRef gone = nullptr;
  ControlRef gonePane = nullptr;
  ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &gone), noErr);
  ASSERT_EQ(CreateUserPaneControl(gone, &paneBounds, 0, &gonePane), noErr);
  DisposeWindow(gone);
  // The windows are kept open together, so four different references exist at once and none may
  // repeat the disposed one.
  std::vector<WindowRef> later;
  for (int i = 0; i < 4; ++i) {
    WindowRef made = nullptr;
    ControlRef pane = nullptr;
    ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &made), noErr);
    ASSERT_EQ(CreateUserPaneControl(made, &paneBounds, 0, &pane), noErr);
    EXPECT_NE(made, gone);
    EXPECT_NE(pane, gonePane);
    later.push_back(made);
  }
  EXPECT_FALSE(carbon::IsValidWindow(gone));
  EXPECT_EQ(carbon::WindowSerial(gone), 0u);
  EXPECT_EQ(GetControlOwner(gonePane), nullptr);
  // Disposing through the stale references must reach nothing: the loop below expects each later
  // window to be valid and to have its pane still.
  DisposeControl(gonePane);
  DisposeWindow(gone);
  for (WindowRef made : later) {
    EXPECT_TRUE(carbon::IsValidWindow(made));
    EXPECT_EQ(carbon::ListUserPanes(made).size(), 1u);
    DisposeWindow(made);
  }
}

// Mended: every invalidation went to a process-wide list that only tests emptied, so an open
// editor (24 invalidations a second) grew by 100 MB in a virtual day. Now the list is kept only
// while a test records; the window's invalid region, which draw events read, is kept either way.
TEST_F(MacWindowsTest, InvalidationsAreRecordedOnlyWhileATestRecordsThem) {
  carbon::RecordInvalidations(false);
  const Rect area{10, 10, 20, 20};
  // 24 a second for 60 seconds makes 1440 calls on the same area. None may be recorded, while the
  // window's invalid region is still kept.
  for (int tick = 0; tick < 24 * 60; ++tick) InvalWindowRect(window, &area);
  EXPECT_TRUE(carbon::TakeInvalidations().empty());
  EXPECT_TRUE(carbon::HasInvalidRegion(window));
  // The region taken belongs to the caller, who must dispose of it.
  DisposeRgn(carbon::TakeInvalidRegion(window));

  carbon::RecordInvalidations(true);
  InvalWindowRect(window, &area);
  EXPECT_EQ(carbon::TakeInvalidations().size(), 1u);
  EXPECT_TRUE(carbon::TakeInvalidations().empty()) << "taking empties the record";
}

TEST_F(MacWindowsTest, ThePortIsTheContentsSurfaceAndConvertsThroughTheContentsGlobalOrigin) {
  Rect bounds;
  GetPortBounds(GetWindowPort(window), &bounds);
  EXPECT_EQ(bounds.right, 400);
  EXPECT_EQ(bounds.bottom, 200);
  CGrafPtr old = nullptr;
  QDSwapPort(GetWindowPort(window), &old);
  // Vertical first: v 110 and h 60. Taking off the content's origin at v 100, h 50 leaves 10 and
  // 10.
  Point p{110, 60};
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 10);
  EXPECT_EQ(p.v, 10);
  MoveWindow(window, 0, 0, false);
  // The origin is read at the time of the call. After the move it is (0, 0), so the local point
  // converts to the same numbers.
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 10);
  EXPECT_EQ(p.v, 10);
  SetPort(old);

  const Rect bigger{0, 0, 300, 500};
  ASSERT_EQ(SetWindowBounds(window, kWindowContentRgn, &bigger), noErr);
  // The port must follow the new content size, 500 wide and 300 high, without being fetched or set
  // up again by the caller.
  GetPortBounds(GetWindowPort(window), &bounds);
  EXPECT_EQ(bounds.right, 500);
  EXPECT_EQ(bounds.bottom, 300);
}

TEST_F(MacWindowsTest, TheTitleBarLiesAboveTheContentOfADocumentWindowAndAPlainWindowHasNone) {
  Rect titleBar;
  ASSERT_EQ(GetWindowBounds(window, kWindowTitleBarRgn, &titleBar), noErr);
  // The bar ends where the content begins, at 100, and is 22 high, so it starts at 78.
  EXPECT_EQ(titleBar.top, 78);
  EXPECT_EQ(titleBar.bottom, 100);
  WindowRef plain = nullptr;
  const Rect content{0, 0, 10, 10};
  ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &plain), noErr);
  RgnHandle region = NewRgn();
  // A missing title bar is not an error: the call succeeds and gives an empty region.
  EXPECT_EQ(GetWindowRegion(plain, kWindowTitleBarRgn, region), noErr);
  EXPECT_TRUE(EmptyRgn(region));
  DisposeRgn(region);
  DisposeWindow(plain);
}

TEST_F(MacWindowsTest, InvalidationInAViewIsMovedToTheContentAndGathered) {
  HIViewRef content = nullptr, pane = nullptr;
  ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content), noErr);
  const Rect paneBounds{30, 20, 130, 220};
  // Made without a window, the pane gets its owner only when it is added under the content view.
  ASSERT_EQ(CreateUserPaneControl(nullptr, &paneBounds, 0, &pane), noErr);
  ASSERT_EQ(HIViewAddSubview(content, pane), noErr);
  EXPECT_EQ(GetControlOwner(pane), window);

  const HIRect inPane = CGRectMake(5, 5, 10, 10);
  HIViewSetNeedsDisplayInRect(pane, &inPane, true);
  RgnHandle region = NewRgn();
  const Rect local{0, 0, 2, 2};
  RectRgn(region, &local);
  HIViewSetNeedsDisplayInRegion(pane, region, true);
  // Disposed of before anything is checked, so the call must already have used the region and not
  // kept the handle.
  DisposeRgn(region);
  const Rect windowArea{150, 150, 160, 160};
  InvalWindowRect(window, &windowArea);

  struct Row {
    const char* call;
    Rect area;
  };
  // The pane's origin, top 30 and left 20, is added to areas given in its coordinates: (5, 5) with
  // size 10 becomes {35, 25, 45, 35}. InvalWindowRect already speaks in window coordinates and is
  // recorded as given.
  const Row expected[] = {{"HIViewSetNeedsDisplayInRect", {35, 25, 45, 35}},
                          {"HIViewSetNeedsDisplayInRegion", {30, 20, 32, 22}},
                          {"InvalWindowRect", {150, 150, 160, 160}}};
  const std::vector<carbon::Invalidation> taken = carbon::TakeInvalidations();
  ASSERT_EQ(taken.size(), 3u);
  for (size_t i = 0; i < taken.size(); ++i) {
    SCOPED_TRACE(expected[i].call);
    EXPECT_EQ(taken[i].call, expected[i].call);
    EXPECT_EQ(taken[i].area.left, expected[i].area.left);
    EXPECT_EQ(taken[i].area.top, expected[i].area.top);
    EXPECT_EQ(taken[i].area.right, expected[i].area.right);
    EXPECT_EQ(taken[i].area.bottom, expected[i].area.bottom);
  }
  RgnHandle invalid = carbon::TakeInvalidRegion(window);
  Rect bounds;
  GetRegionBounds(invalid, &bounds);
  // The bounds enclose all three areas: left and top come from the region's corner at (20, 30),
  // right and bottom from the window area's 160.
  EXPECT_EQ(bounds.left, 20);
  EXPECT_EQ(bounds.top, 30);
  EXPECT_EQ(bounds.right, 160);
  EXPECT_EQ(bounds.bottom, 160);
  DisposeRgn(invalid);
  EXPECT_FALSE(carbon::HasInvalidRegion(window));
}

TEST_F(MacWindowsTest, AnInjectedFailureAnswersOnceAndChangesNothing) {
  const Rect area{0, 0, 5, 5};
  // Failures are armed by the name of the call and used up by one answer. The failing call must
  // return before it touches the invalid region.
  carbon::InjectFailure("InvalWindowRect", paramErr);
  EXPECT_EQ(InvalWindowRect(window, &area), paramErr);
  EXPECT_FALSE(carbon::HasInvalidRegion(window));
  EXPECT_EQ(InvalWindowRect(window, &area), noErr);
}

TEST_F(MacWindowsTest, ANonCompositingWindowEmbedsItsPanesInARootControlMadeOnDemand) {
  WindowRef plain = nullptr;
  const Rect content{0, 0, 100, 100}, paneBounds{10, 10, 20, 20};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &plain), noErr);
  ControlRef root = nullptr, pane = nullptr;
  // Without compositing there is no root view, and no root control either until the first pane is
  // made. The list afterwards holds just that pane and not the root.
  EXPECT_EQ(HIViewGetRoot(plain), nullptr);
  EXPECT_EQ(GetRootControl(plain, &root), errNoRootControl);
  ASSERT_EQ(CreateUserPaneControl(plain, &paneBounds, 0, &pane), noErr);
  EXPECT_EQ(GetRootControl(plain, &root), noErr);
  EXPECT_EQ(carbon::ListUserPanes(plain), std::vector<ControlRef>{pane});
  DisposeWindow(plain);
}

TEST_F(MacWindowsTest, TheArrowIsTheCursorSetFromTheGlobals) {
  Cursor arrow, other{};
  // The count runs on across tests, so it is compared with its value at the start. Setting another
  // cursor first makes sure that the arrow check can be false before it is true.
  const int before = carbon::CountCursorChanges();
  SetCursor(&other);
  EXPECT_FALSE(carbon::IsArrowCursorSet());
  SetCursor(GetQDGlobalsArrow(&arrow));
  EXPECT_TRUE(carbon::IsArrowCursorSet());
  EXPECT_EQ(carbon::CountCursorChanges(), before + 2);
}

}  // namespace

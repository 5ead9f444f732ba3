/*
 * Sends ZWINNEW to a manager that knows one window type, "w", and checks which Carbon window the
 * new one uses. With no host given, it gets its own, placed by the type's rectangle and visible.
 * With a host's window as "SysParent", it attaches to that and leaves its place and visibility
 * alone. The fixture builds a fresh manager for each test.
 */
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZMessageRegistry.h"
#include "ZWindow.h"
#include "ZWindowManager.h"
#include "carbon/HostSimulator.h"
#include "carbon/WindowRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ZWindowManagerCarbonTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    ZMessageRegistry::Create();
    manager.reset(new ZWindowManager(
        ParseXML("<windowmanager name=\"main\">\n<windowtypes>\n<windowtype name=\"w\" class=\"ZWindowClass\">\n"
                 "<rect left=\"10\" top=\"20\" width=\"300\" height=\"200\" />\n</windowtype>\n</windowtypes>\n"
                 "</windowmanager>\n"),
        &app));
  }
  void TearDown() override {
    // The manager goes before the host's window, because a window it holds may still be attached
    // there.
    manager.reset();
    if (host) DisposeWindow(host);
    ZMessageRegistry::Destroy();
    VirtualClockFixture::TearDown();
  }
  boost::shared_ptr<ZMessage> WinNew() {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZWINNEW));
    message->AddItem("Document", static_cast<ZDocument*>(nullptr));
    message->AddItem("WindowName", boost::shared_ptr<ZString>(new ZString("w")));
    return message;
  }

  ViewApp app;
  std::unique_ptr<ZWindowManager> manager;
  // Null unless a test makes a host; TearDown disposes of it, so a test must not.
  WindowRef host = nullptr;
};

TEST_F(ZWindowManagerCarbonTest, ANewWindowWithoutAHostGetsItsOwnWindowMovedAndShown) {
  manager->HandleZMessage(WinNew());
  ASSERT_EQ(manager->CountWindows(), 1);
  WindowRef own = manager->GetWindowAt(0)->GetSysWindow();
  ASSERT_TRUE(own);
  EXPECT_TRUE(IsWindowVisible(own));
  Rect content;
  GetWindowBounds(own, kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 10);
  EXPECT_EQ(content.top, 20);
}

// Mended: a window opened by "ZWINNEW" in a host's window used to move that window to its own
// rectangle and show it; the host's window now stays where and as the host left it.
TEST_F(ZWindowManagerCarbonTest, ANewWindowInAHostsWindowNeverMovesOrShowsIt) {
  carbon::HostWindowSpec spec;
  // Rect runs top, left, bottom, right: 300 wide, 200 high. The corner differs from the type's 10,
  // 20, so a move would show.
  spec.content = Rect{100, 100, 300, 400};
  host = carbon::MakeHostWindow(spec).window;
  HideWindow(host);
  boost::shared_ptr<ZMessage> message = WinNew();
  message->AddItem("SysParent", host);
  manager->HandleZMessage(message);
  ASSERT_EQ(manager->CountWindows(), 1);
  EXPECT_EQ(manager->GetWindowAt(0)->GetSysWindow(), host);
  EXPECT_TRUE(manager->GetWindowAt(0)->IsAttached());
  EXPECT_FALSE(IsWindowVisible(host));
  Rect content;
  GetWindowBounds(host, kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 100);
  EXPECT_EQ(content.top, 100);
  // Ending the manager while its window is still attached must leave the host's window valid.
  manager.reset();
  EXPECT_TRUE(carbon::IsValidWindow(host));
}

}  // namespace

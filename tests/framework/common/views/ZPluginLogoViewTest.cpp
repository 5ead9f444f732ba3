/*
 * Follows a logo view that swaps its picture for a version text on a click and goes back by a
 * timer. The fixture opens the logo in a window with a small recording view inside it; a timer
 * message that the logo does not consume reaches that view and is written to the app's log. The
 * timed tests click, run the event loop for some seconds, then look at the logo's state, its timer
 * and the log, and in some cases at painted pixels.
 */
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "DecorationSupport.h"
#include "DrawingSupport.h"
#include "ZFont.h"
#include "ZPluginLogoView.h"
#include "ZXMLElement.h"
#include "carbon/CarbonEvents.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

std::string LogoXML(const std::string& inner) { return ControlXML("ZPluginLogoViewClass", "logo", 0, 0, 60, 20, inner); }

const std::string kLogo = "<productnamebitmap resource=\"decor_logo.png\" />\n";
const Pixel kLogoRed = {200, 0, 0, 255};

class ZPluginLogoViewTest : public DecorationTest {
 protected:
  // The logo holding a recording view, which sees every timer that the logo lets pass.
  void OpenLogo(const std::string& inner) {
    Open(LogoXML(inner + "<subviews>\n" + ViewXML("after", 0, 0, 2, 2) + "</subviews>\n"), 60, 40);
    logo = Find<ZPluginLogoView>("logo");
    ASSERT_TRUE(logo);
  }
  // The point is the middle of the 60 x 20 logo, clear of the 2 x 2 recording view in its corner.
  void Click() { window->GetRootView()->HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(30, 10))); }
  // The prefix has to match the name that OpenLogo gives the recording view. If the two drift
  // apart the list stays empty, and the tests that expect no passed timer succeed whatever the
  // logo does.
  EventLog PassedTimers() const { return Filter(app.log, "after Timer"); }

  boost::shared_ptr<ZPluginLogoView> logo;
};

TEST_F(ZPluginLogoViewTest, TheVersionTextIsBuiltFromTheVersionElement) {
  // An absent attribute leaves its placeholder, so major 2 alone gives "V 2.Y.Z.bbbb", while an
  // empty one is taken as it is: sub="" leaves two dots side by side. Values are text, not
  // numbers, so "3b" and " 1" come through unchanged. Without the element the placeholder ends in
  // three b's, with it in four.
  struct Row {
    const char* inner;
    const char* text;
  } rows[] = {
      {"<version major=\"1\" minor=\"0\" sub=\"2\" build=\"57\" />\n", "V 1.0.2.57"},
      {"<version major=\"2\" />\n", "V 2.Y.Z.bbbb"},
      {"<version />\n", "V X.Y.Z.bbbb"},
      {"", "V X.Y.Z.bbb"},
      {"<label text=\"Name\" />\n<version major=\"3b\" minor=\" 1\" sub=\"\" build=\"x\" />\n", "V 3b. 1..x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.inner);
    ZPluginLogoView view(ParseXML(LogoXML(row.inner)), &app);
    EXPECT_EQ(view.GetText(), ZString(row.text));
    EXPECT_TRUE(view.GetFont()->IsBold());
    EXPECT_FALSE(view.IsShowingVersion());
    EXPECT_EQ(view.GetTimer(), nullptr);
  }
}

TEST_F(ZPluginLogoViewTest, WithoutABitmapTheViewIsBlankUntilClicked) {
  OpenLogo("");
  boost::shared_ptr<ZBitmap> canvas = Paint("blank");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(PixelAt(*canvas, x, y).a, 0) << x << "," << y;
  Click();
  canvas = Paint("version");
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) inked += PixelAt(*canvas, x, y).a > 128;
  // Counts pixels that are more than half opaque instead of comparing glyph shapes; over 10 of
  // them tell a text from the blank view above.
  EXPECT_GT(inked, 10);
}

TEST_F(ZPluginLogoViewTest, AClickShowsTheVersionForTenSeconds) {
  OpenLogo(kLogo);
  EXPECT_EQ(PixelAt(*Paint("logo"), 5, 5), kLogoRed);
  Click();
  EXPECT_TRUE(logo->IsShowingVersion());
  ASSERT_NE(logo->GetTimer(), nullptr);
  EXPECT_FALSE(PixelAt(*Paint("version"), 5, 5) == kLogoRed);
  // The two runs bracket the deadline: 9.9 s is just short of it, and 0.2 s more makes 10.1.
  RunCurrentEventLoop(9.9);
  EXPECT_TRUE(logo->IsShowingVersion());
  RunCurrentEventLoop(0.2);
  EXPECT_FALSE(logo->IsShowingVersion());
  EXPECT_EQ(logo->GetTimer(), nullptr);
  EXPECT_EQ(PixelAt(*Paint("logo again"), 5, 5), kLogoRed);
  RunCurrentEventLoop(30.0);
  EXPECT_TRUE(PassedTimers().empty());  // the timer was stopped when it fired
}

TEST_F(ZPluginLogoViewTest, TwoClicksWithinTenSecondsShowTheLogoWithOneTimerRunning) {
  OpenLogo(kLogo);
  Click();
  RunCurrentEventLoop(4.0);
  Click();
  // The second click turns back to the logo but still starts a timer, due at 4 + 10 = 14 s. The
  // run to 10.5 s passes only the first deadline, the run to 14.5 s the second, and that one must
  // leave the logo showing, not toggle it to the version.
  EXPECT_FALSE(logo->IsShowingVersion());
  ASSERT_NE(logo->GetTimer(), nullptr);
  RunCurrentEventLoop(6.5);  // past the first timer's 10 s: it was stopped, nothing fires
  EXPECT_TRUE(PassedTimers().empty());
  EXPECT_NE(logo->GetTimer(), nullptr);
  RunCurrentEventLoop(4.0);  // the second timer fires at 14 s
  EXPECT_FALSE(logo->IsShowingVersion());
  EXPECT_EQ(logo->GetTimer(), nullptr);
  EXPECT_TRUE(PassedTimers().empty());
}

TEST_F(ZPluginLogoViewTest, AnotherTimersMessageIsAnsweredFalseAndChangesNothing) {
  OpenLogo(kLogo);
  Click();
  EventLoopTimerRef own = logo->GetTimer();
  EventLoopTimerRef other = window->StartTimer(1000000);
  // The direct call tests the answer itself; the event loop run below tests that the message then
  // travels on to the recording view. Its 1.5 s let the other timer arrive once and stay far from
  // the logo's own ten seconds.
  EXPECT_FALSE(logo->HandleTimer(other));
  EXPECT_TRUE(logo->IsShowingVersion());
  EXPECT_EQ(logo->GetTimer(), own);
  RunCurrentEventLoop(1.5);  // the other timer passes the logo
  EXPECT_EQ(PassedTimers().size(), 1u);
  EXPECT_TRUE(logo->IsShowingVersion());
  window->StopTimer(other);
}

// A window closed while the version showed kept the logo's timer running, which then fired into
// the destroyed window. Now the logo stops its timer when it leaves its window.
TEST_F(ZPluginLogoViewTest, ClosingTheWindowWhileTheVersionShowsStopsTheTimer) {
  OpenLogo(kLogo);
  Click();
  ASSERT_NE(logo->GetTimer(), nullptr);
  // The fixture's own pointer keeps the logo alive after its window is gone, so its state can
  // still be read.
  window.reset();
  EXPECT_EQ(logo->GetTimer(), nullptr);
  EXPECT_FALSE(logo->IsShowingVersion());
  RunCurrentEventLoop(11.0);
}

TEST_F(ZPluginLogoViewTest, ALogoTakenOutOfItsWindowStopsItsTimer) {
  OpenLogo(kLogo);
  Click();
  window->GetRootView()->RemoveSubview(logo);
  EXPECT_EQ(logo->GetTimer(), nullptr);
  // Runs past the ten seconds: the window still exists here, so a timer left running would have
  // somewhere to fire.
  RunCurrentEventLoop(11.0);
  EXPECT_TRUE(PassedTimers().empty());
}

}  // namespace

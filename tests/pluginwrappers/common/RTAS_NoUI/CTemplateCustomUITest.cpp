#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CTemplateCustomUI.h"
#include "DAE_PluginWindow.h"
#include "ViewSupport.h"
#include "carbon/HostSimulator.h"
#include "carbon/QuickDraw.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The kit's bridge on a 200 x 100 editor window holding the red recording view "a" over its left
// half, and a host window (300 x 200 content, no title bar) with the focus.
class CTemplateCustomUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    carbon::HostWindowSpec spec;
    spec.content = Rect{100, 100, 300, 400};
    spec.titleBar = false;
    spec.compositing = false;
    host = carbon::MakeHostWindow(spec).window;
    SetUserFocusWindow(host);
    window.reset(new DAE_PluginWindow(
        ParseXML("<window name=\"editor\" child=\"true\">\n<rect left=\"0\" top=\"0\" width=\"200\" height=\"100\" />\n"
                 "<subviews>\n" +
                 ViewXML("a", 0, 0, 100, 100, "<bgcolor red=\"255\" green=\"0\" blue=\"0\" />\n") +
                 "</subviews>\n</window>\n"),
        &app));
    ui.reset(new CTemplateCustomUI(window));
  }
  void TearDown() override {
    ui.reset();
    window.reset();
    SetUserFocusWindow(nullptr);
    DisposeWindow(host);
  }

  ViewApp app;
  WindowRef host = nullptr;
  boost::shared_ptr<DAE_PluginWindow> window;
  std::unique_ptr<CTemplateCustomUI> ui;
};

TEST_F(CTemplateCustomUITest, StoresTheWindowsClientRectangle) {
  short left = -1, top = -1, right = -1, bottom = -1;
  ui->GetStoredRect(&left, &top, &right, &bottom);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(right, 200);
  EXPECT_EQ(bottom, 100);
  EXPECT_EQ(ui->UpdateControl(3, 12345), 0);
}

// The kit's click arrives as a plain mouse-down at the event's point, whatever keys are held.
TEST_F(CTemplateCustomUITest, AKitClickIsAMouseDownWithModifiers1) {
  EventRecord event{mouseDown, 0, 0, Point{7, 5}, uint16_t(cmdKey | shiftKey)};
  ui->Click(&event);
  EXPECT_EQ(Filter(app.log, "a Mouse"), std::vector<std::string>({"a MouseDown 5,7 1"}));
}

TEST_F(CTemplateCustomUITest, AttachingDrawsIntoTheHostWindowUntilDetached) {
  EXPECT_FALSE(ui->Attach(nullptr, 0, 0));
  ASSERT_TRUE(ui->Attach(host, 20, 40));
  EXPECT_EQ(ui->GetHostWindow(), host);
  {
    CGrafPtr saved = nullptr;
    QDSwapPort(GetWindowPort(host), &saved);
    SetOrigin(-20, -40);
    SetPort(saved);
  }
  ui->Draw(0, 0, 200, 100);
  uint8_t pixel[4];
  carbon::GetPortPixel(GetWindowPort(host), 20, 40, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(carbon::Click(host, Point{45, 25}), noErr);
  EXPECT_EQ(Filter(app.log, "a MouseDown"), std::vector<std::string>({"a MouseDown 5,5 0"}));

  EXPECT_TRUE(ui->Detach());
  EXPECT_EQ(carbon::Click(host, Point{45, 25}), eventNotHandledErr);
  EXPECT_TRUE(IsWindowVisible(host)) << "the host's window stays as it is";
}

}  // namespace

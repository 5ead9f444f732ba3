/*
 * Checks the custom UI bridge on a hosted editor: the rectangle it stores, the mouse-down it makes
 * of a click, and drawing and clicks while attached to a host window.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CTemplateCustomUI.h"
#include "HostedEditorSupport.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/QuickDraw.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The kit's bridge on the hosted editor.
class CTemplateCustomUITest : public HostedEditorFixture {
 protected:
  void SetUp() override {
    HostedEditorFixture::SetUp();
    ui.reset(new CTemplateCustomUI(editor));
  }
  void TearDown() override {
    // The bridge was built on the fixture's editor, so it goes before the base tears down.
    ui.reset();
    HostedEditorFixture::TearDown();
  }

  std::unique_ptr<CTemplateCustomUI> ui;
};

TEST_F(CTemplateCustomUITest, StoresTheWindowsClientRectangle) {
  // Starting at -1 shows up an output left unwritten, since 0 is an expected value.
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
  // Point holds v before h, while the log puts h first: {7, 5} reads back as 5,7.
  EventRecord event{mouseDown, 0, 0, Point{7, 5}, uint16_t(cmdKey | shiftKey)};
  ui->Click(&event);
  EXPECT_EQ(Filter(app.log, "a Mouse"), std::vector<std::string>({"a MouseDown 5,7 1"}));
}

TEST_F(CTemplateCustomUITest, AttachingDrawsIntoTheHostWindowUntilDetached) {
  EXPECT_FALSE(ui->Attach(nullptr, 0, 0));
  ASSERT_TRUE(ui->Attach(host, 20, 40));
  EXPECT_EQ(ui->GetHostWindow(), host);
  {
    // SetOrigin acts on the current port, so the host's is swapped in and the former one restored.
    // Origin (-20, -40) puts local 0,0 at the port's pixel 20,40.
    CGrafPtr saved = nullptr;
    QDSwapPort(GetWindowPort(host), &saved);
    SetOrigin(-20, -40);
    SetPort(saved);
  }
  ui->Draw(0, 0, 200, 100);
  uint8_t pixel[4];
  carbon::GetPortPixel(GetWindowPort(host), 20, 40, pixel);
  EXPECT_EQ(pixel[0], 255);
  // v 45 less top 40 and h 25 less left 20 give the editor's 5,5.
  EXPECT_EQ(carbon::Click(host, Point{45, 25}), noErr);
  EXPECT_EQ(Filter(app.log, "a MouseDown"), std::vector<std::string>({"a MouseDown 5,5 0"}));

  EXPECT_TRUE(ui->Detach());
  EXPECT_EQ(carbon::Click(host, Point{45, 25}), eventNotHandledErr);
  EXPECT_TRUE(IsWindowVisible(host)) << "the host's window stays as it is";
}

}  // namespace

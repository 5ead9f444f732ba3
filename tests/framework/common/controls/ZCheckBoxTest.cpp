/*
 * Drives a check box through mouse messages sent to its window and checks the discrete element
 * behind it, the painted pixels and the layout. Each test calls Show, which builds a window from
 * XML, finds the box in it and binds the fixture's element. A click writes to the element at once,
 * but the box learns of it only when Pump delivers the change, so a test that expects a new
 * picture pumps before it looks.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZCheckBox.h"
#include "ZElement.h"
#include "ZStandardCreator.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ZCheckBoxTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    app.GetClassRegistry()->Register("ZCheckBoxClass", new ZStandardCreator<ZCheckBox>(&app));
  }
  // Fatal assertions need a function that returns void, so the results go back through window and
  // box. The binding uses whatever element holds at the time, so a test that wants another one
  // must assign it before the call.
  void Show(const std::string& inner, const std::string& attributes = " title=\"Bypass\"") {
    window = MakeWindow(app, ControlXML("ZCheckBoxClass", "c", 5, 5, 100, 30, inner, attributes), 120, 50);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "c"));
    box = boost::dynamic_pointer_cast<ZCheckBox>(view);
    ASSERT_TRUE(box);
    box->SetElement(element);
    Pump();
  }
  void TearDown() override {
    window.reset();
    ControlTest::TearDown();
  }
  void Pump() { test::Pump(app, {element}); }
  void Click(int what, ZPoint p) { window->HandleZMessage(MouseMessage(what, p)); }

  // Comes first because the initializer of element below already needs its address, and so that it
  // is destroyed after the objects made with it.
  ViewApp app;
  boost::shared_ptr<ZElement> element = Discrete(&app, {"off", "on", "more"});
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZCheckBox> box;
};

const std::string kBitmaps = BitmapXML("off", "off.png") + BitmapXML("on", "small.png") + BitmapXML("on", "on.png");

TEST_F(ZCheckBoxTest, AClickSetsOneFromOffAndZeroFromAnyOnValueAndOnlyOneDrawsOn) {
  Show(kBitmaps);
  // A value above 0 goes to 0 and the others go to 1, yet only exactly 1 is drawn on: 2 looks off,
  // and a click still takes it to 0.
  struct Row {
    int value;
    bool drawnOn;
    int after;
  } rows[] = {{0, false, 1}, {1, true, 0}, {2, false, 0}, {-1, false, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    element->SetDiscrete(row.value, false);
    Pump();
    boost::shared_ptr<ZBitmap> canvas = MakeCanvas(120, 50);
    Watch(canvas->GetCGContext(), "value" + std::to_string(row.value));
    window->InvalidateAll();
    PaintInto(*window, canvas, ZRect(0, 0, 120, 50));
    EXPECT_EQ(PixelAt(*canvas, 10, 8), row.drawnOn ? (Pixel{0, 0, 255, 255}) : (Pixel{255, 0, 0, 255}));
    Click(ZMOUSEDOWN, ZPoint(90, 10));  // on the title
    EXPECT_EQ(element->GetDiscrete(), row.after);
    EXPECT_FALSE(box->IsTrackingMouse());
    Click(ZMOUSEUP, ZPoint(90, 10));
  }
}

TEST_F(ZCheckBoxTest, TheBoxTakesTheOffBitmapsHeightAndRedrawsOnlyWhenTheChangeArrives) {
  Show(kBitmaps);
  // The XML asks for a height of 30, which would end at 35; the off bitmap cuts it to 10 and
  // leaves the width alone.
  EXPECT_EQ(box->GetFrame(), ZRect(5, 5, 105, 15));
  EXPECT_EQ(box->GetOnBitmap()->GetName().ToStdString(), "on.png");  // the later "on" wins
  EXPECT_EQ(box->GetTitle().ToStdString(), "Bypass");
  boost::shared_ptr<ZBitmap> canvas = MakeCanvas(120, 50);
  PaintInto(*window, canvas, ZRect(0, 0, 120, 50));
  EXPECT_FALSE(box->NeedsRedraw());
  Click(ZMOUSEDOWN, ZPoint(10, 8));
  EXPECT_FALSE(box->NeedsRedraw());
  Pump();
  EXPECT_TRUE(box->NeedsRedraw());
}

TEST_F(ZCheckBoxTest, ADoubleClickFlipsOnceAndAThirdClickAgain) {
  Show(kBitmaps);
  Click(ZMOUSEDOWN, ZPoint(10, 8));
  Click(ZMOUSEUP, ZPoint(10, 8));
  // Arrives in place of a second press and does not count as one, so the value stays at the 1 set
  // by the first.
  Click(ZMOUSEDOUBLECLICK, ZPoint(10, 8));
  Click(ZMOUSEUP, ZPoint(10, 8));
  EXPECT_EQ(element->GetDiscrete(), 1);
  Click(ZMOUSEDOWN, ZPoint(10, 8));
  EXPECT_EQ(element->GetDiscrete(), 0);
}

TEST_F(ZCheckBoxTest, TheTitleIsCentredAgainstTheBitmapButNeverAboveTheTop) {
  struct Row {
    std::string off;
    bool belowTop;
  } rows[] = {{"tall.png", true}, {"small.png", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.off);
    Show(BitmapXML("off", row.off));
    const ZRect title = box->TitleRect();
    EXPECT_EQ(title.left, box->GetOffBitmap()->GetWidth() + 2);
    EXPECT_EQ(title.top > 0, row.belowTop);
    EXPECT_GE(title.top, 0);
  }
}

TEST_F(ZCheckBoxTest, AnElementOfFewerThanTwoValuesIsNeverWritten) {
  // A click used to select 1 in a list of one value (or none), an index the element does not hold.
  // Now such a click changes nothing.
  for (int count : {0, 1}) {
    SCOPED_TRACE(count);
    std::vector<std::string> values(count, "only");
    element = Discrete(&app, values);
    Show(kBitmaps);
    Click(ZMOUSEDOWN, ZPoint(10, 8));
    // The value cannot tell a write of 0 from no write, so the pending change is checked too.
    EXPECT_EQ(element->GetDiscrete(), 0);
    EXPECT_FALSE(element->HasDeferredChange());
  }
}

TEST_F(ZCheckBoxTest, WithoutAnOffBitmapTheBoxKeepsItsXMLHeightAndDrawsItsTitle) {
  // Without an off bitmap the box used to take the size of a bitmap that is not there. Now it keeps
  // the height of its view XML, draws its title from its left edge and the on picture when on.
  Show(BitmapXML("on", "on.png"), "");  // no title: the picture alone
  EXPECT_EQ(box->GetFrame(), ZRect(5, 5, 105, 35));
  EXPECT_EQ(box->TitleRect().left, 2);
  boost::shared_ptr<ZBitmap> canvas = MakeCanvas(120, 50);
  Watch(canvas->GetCGContext(), "window");
  PaintInto(*window, canvas, ZRect(0, 0, 120, 50));
  element->SetDiscrete(1, false);
  Pump();
  PaintInto(*window, canvas, ZRect(0, 0, 120, 50));
  EXPECT_EQ(PixelAt(*canvas, 10, 8), (Pixel{0, 0, 255, 255}));
}

TEST_F(ZCheckBoxTest, WithoutAnElementAClickDoesNothingAndTheBoxIsOff) {
  Show(kBitmaps);
  // Unbinds the box alone; the fixture keeps the element, so the last check can show that the
  // click did not reach it.
  box->SetElement(boost::shared_ptr<ZElement>());
  EXPECT_FALSE(box->IsChecked());
  Click(ZMOUSEDOWN, ZPoint(10, 8));
  EXPECT_EQ(element->GetDiscrete(), 0);
}

}  // namespace

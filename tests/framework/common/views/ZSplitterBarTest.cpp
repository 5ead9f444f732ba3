#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "TestSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "ZApp.h"
#include "ZBox.h"
#include "ZSplitterBar.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A box that keeps the requests its splitter bars hand it, as "Mode m View v Offset d".
class RequestLog : public ZBox {
 public:
  RequestLog(ViewApp& app, int32_t orientation) : ZBox("box", ZRect(0, 0, 200, 200), orientation, kPackStart, &app) {}
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (message->what != ZBOXREDISTIBUTE) return ZBox::HandleZMessage(message);
    std::string line;
    int32_t value = 0;
    for (const char* item : {"Mode", "View", "View1", "View2", "Offset"})
      if (message->FindItem(item, value)) line += std::string(line.empty() ? "" : " ") + item + " " + std::to_string(value);
    requests.push_back(line);
  }
  std::vector<std::string> requests;
};

// An application bundle under the process's application identifier with the grip pictures; the
// identifier is given back afterwards.
class SplitterTest : public ViewPaintingTest {
 protected:
  void SetUp() override {
    savedIdentifier = ZApp::GetApplicationIdentifier();
    bundle.reset(new TestBundle(folder, "org.tarvo.test.splitter"));
    const std::string grip = TempFolder::Read(std::string(TARVO_SOURCE_DIR) + "/tests/framework/macos/drawing/data/red_1x1.png");
    bundle->AddResource("splitter_grip_horz.png", grip);
    bundle->AddResource("splitter_grip_vert.png", grip);
    ZApp::SetIdentifier(ZString(bundle->Identifier()));
  }
  void TearDown() override {
    ZApp::SetIdentifier(savedIdentifier);
    ViewPaintingTest::TearDown();
  }

  boost::shared_ptr<ZSplitterBar> Bar(int32_t orientation) {
    return boost::shared_ptr<ZSplitterBar>(new ZSplitterBar("splitter", ZRect(0, 0, 5, 5), orientation, 2, &app));
  }

  // Presses the bar at (3, 2) and moves the pointer `distance` pixels along the box's axis.
  void Drag(ZSplitterBar& bar, int32_t distance) {
    bar.HandleZMessage(MouseMessage(ZMOUSEDOWN, ZPoint(3, 2)));
    const bool across = bar.GetOrientation() == ZBox::kHorizontal;
    bar.HandleZMessage(MouseMessage(ZMOUSEMOVED, across ? ZPoint(3, 2 + distance) : ZPoint(3 + distance, 2)));
  }

  ViewApp app;
  TempFolder folder;
  std::unique_ptr<TestBundle> bundle;
  ZString savedIdentifier;
};

TEST_F(SplitterTest, TheModesChooseTheRequestADragSends) {
  struct Row {
    ZResizeTargetMode before, after;
    std::string request;  // empty: none
  } rows[] = {
      {kResizeClosest, kResizeClosest, "Mode 2 View1 1 View2 3 Offset 10"},
      {kResizeFarthest, kResizeFarthest, "Mode 2 View1 0 View2 4 Offset 10"},
      {kResizeClosest, kResizeFarthest, "Mode 2 View1 1 View2 4 Offset 10"},
      {kResizeClosest, kResizeGrow, "Mode 1 View 1 Offset 10"},
      {kResizeFarthest, kResizeNone, "Mode 0 View 0 Offset 10"},
      {kResizeNone, kResizeClosest, "Mode 0 View 3 Offset -10"},
      {kResizeNone, kResizeFarthest, "Mode 0 View 4 Offset -10"},
      {kResizeNone, kResizeGrow, ""},
      {kResizeNone, kResizeNone, ""},
      {kResizeGrow, kResizeClosest, ""},
  };
  // A horizontal bar in a vertical box dragged down, and a vertical bar in a horizontal box dragged
  // right: the bar is the third of five children.
  for (int32_t boxOrientation : {ZBox::kVertical, ZBox::kHorizontal}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(boxOrientation) + ": " + std::to_string(row.before) + "/" + std::to_string(row.after));
      boost::shared_ptr<RequestLog> box(new RequestLog(app, boxOrientation));
      boost::shared_ptr<ZSplitterBar> bar = Bar(boxOrientation == ZBox::kVertical ? ZBox::kHorizontal : ZBox::kVertical);
      for (const char* name : {"a", "b"}) box->AddSubview(boost::shared_ptr<ZView>(new ZView(name, &app, 0)), false);
      box->AddSubview(bar, false);
      for (const char* name : {"c", "d"}) box->AddSubview(boost::shared_ptr<ZView>(new ZView(name, &app, 0)), false);
      bar->SetBeforeMode(row.before);
      bar->SetAfterMode(row.after);
      Drag(*bar, 10);
      EXPECT_EQ(box->requests, row.request.empty() ? std::vector<std::string>() : std::vector<std::string>{row.request});
    }
  }
}

TEST_F(SplitterTest, ABarAtTheEdgeOfItsBoxAsksForAChildThatIsNotThereAndNothingMoves) {
  boost::shared_ptr<ZBox> box(new ZBox("box", ZRect(0, 0, 40, 100), ZBox::kVertical, ZBox::kPackStart, &app));
  boost::shared_ptr<ZSplitterBar> bar = Bar(ZBox::kHorizontal);
  boost::shared_ptr<ZView> below(new ZView("below", ZRect(0, 0, 40, 50), &app, 0));
  box->AddSubview(bar, false);
  box->AddSubview(below, false);
  box->Layout();
  Drag(*bar, 10);
  EXPECT_EQ(below->GetFrame(), ZRect(0, 5, 40, 55));
  EXPECT_EQ(bar->GetFrame().top, 0);
}

TEST_F(SplitterTest, DraggingMovesTheBoundaryAndEachMoveAsksOnlyForWhatRemains) {
  boost::shared_ptr<ZBox> box(new ZBox("box", ZRect(0, 0, 40, 100), ZBox::kVertical, ZBox::kPackStart, &app));
  boost::shared_ptr<ZView> above(new ZView("above", ZRect(0, 0, 40, 40), &app, 0));
  boost::shared_ptr<ZSplitterBar> bar = Bar(ZBox::kHorizontal);
  boost::shared_ptr<ZView> below(new ZView("below", ZRect(0, 0, 40, 55), &app, 0));
  for (auto view : {above, boost::shared_ptr<ZView>(bar), below}) box->AddSubview(view, false);
  box->Layout();
  Drag(*bar, 10);
  EXPECT_EQ(above->GetFrame(), ZRect(0, 0, 40, 50));
  EXPECT_EQ(bar->GetFrame().top, 50);
  EXPECT_EQ(below->GetFrame(), ZRect(0, 55, 40, 100));
  // The pointer where the moved bar now has its grab point: nothing remains to ask for.
  bar->HandleZMessage(MouseMessage(ZMOUSEMOVED, ZPoint(3, 2)));
  EXPECT_EQ(above->GetHeight(), 50);

  bar->HandleZMessage(MouseMessage(ZMOUSEUP, ZPoint(3, 2)));
  EXPECT_FALSE(bar->IsTrackingMouse());
  bar->HandleZMessage(MouseMessage(ZMOUSEMOVED, ZPoint(3, 40)));  // not tracking: no request
  EXPECT_EQ(above->GetHeight(), 50);
}

// The bar names a missing item in its own words: "in message" for all but the click's point.
TEST_F(SplitterTest, AMouseMessageWithoutItsItemsRaisesBeforeAnythingHappens) {
  boost::shared_ptr<ZSplitterBar> bar = Bar(ZBox::kHorizontal);
  struct Row {
    int what;
    const char* point;  // the point item the message carries, or null
    bool mods;          // whether it carries "MouseMods"
    const char* raised;
  } rows[] = {
      {ZMOUSEDOWN, nullptr, true, "-1 Couldn't find ClickPoint in Message"},
      {ZMOUSEMOVED, nullptr, true, "-1 Couldn't find MovePoint in message"},
      {ZMOUSEUP, nullptr, true, "-1 Couldn't find UpPoint in message"},
      {ZMOUSEDOWN, "ClickPoint", false, "-1 Couldn't find MouseMods in message"},
      {ZMOUSEMOVED, "MovePoint", false, "-1 Couldn't find MouseMods in message"},
      {ZMOUSEUP, "UpPoint", false, "-1 Couldn't find MouseMods in message"},
  };
  for (const Row& row : rows) {
    boost::shared_ptr<ZMessage> message(new ZMessage(row.what));
    if (row.point) message->AddItem(row.point, ZPoint(1, 1));
    if (row.mods) message->AddItem("MouseMods", uint32_t(1));
    EXPECT_EQ(Raised([&] { bar->HandleZMessage(message); }), row.raised) << row.what;
    EXPECT_FALSE(bar->IsTrackingMouse());
  }
}

TEST_F(SplitterTest, ASplitterEntryMakesABarAcrossTheBoxWithItsModesAndColour) {
  const std::string xml =
      "<window name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"100\" height=\"40\" />\n<subviews>\n"
      "<view class=\"ZBoxClass\" name=\"box\" fill=\"true\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"100\" "
      "height=\"40\" />\n<boxviews>\n<view class=\"ZViewClass\" name=\"left\" flex=\"1\" />\n"
      "<splitter size=\"6\" before=\"none\" after=\"grow\" />\n<view class=\"ZViewClass\" name=\"right\" flex=\"1\" />\n"
      "</boxviews>\n</view>\n</subviews>\n</window>\n";
  boost::shared_ptr<ZWindow> window(new ZWindow(ParseXML(xml), &app));
  window->AttachViews();
  boost::shared_ptr<ZView> found;
  ASSERT_TRUE(window->FindView(found, "splitter"));
  boost::shared_ptr<ZSplitterBar> bar = boost::dynamic_pointer_cast<ZSplitterBar>(found);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->GetOrientation(), ZBox::kVertical);
  EXPECT_EQ(bar->GetBeforeMode(), kResizeNone);
  EXPECT_EQ(bar->GetAfterMode(), kResizeGrow);
  EXPECT_EQ(bar->GetFlex(), 0);
  EXPECT_EQ(bar->GetAlign(), ZView::kAlignStretch);
  EXPECT_FALSE(bar->GetGripView()->IsVisible());
  EXPECT_EQ(bar->GetFrame(), ZRect(47, 0, 53, 40));

  boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(100, 40, "window");
  PaintInto(*window, canvas, ZRect(0, 0, 100, 40));
  EXPECT_EQ(PixelAt(*canvas, 50, 20), (Pixel{190, 190, 210, 255}));
  EXPECT_EQ(PixelAt(*canvas, 30, 20), (Pixel{0, 0, 0, 0}));
  // The dark edge line on the bar's last column (x 52): black at half strength over the bar.
  EXPECT_LT(PixelAt(*canvas, 52, 20).r, 120);
  EXPECT_EQ(PixelAt(*canvas, 51, 20), (Pixel{190, 190, 210, 255}));
}

// The edge lines of both kinds of bar, against the picture data/splitter_bars.png: a horizontal
// bar (rows 7 to 12) across a vertical box at the left, a vertical bar (columns 31 to 36) in a
// horizontal box at the right. The light line lies on the bar's first row (column), the dark one on
// its last, each from the bar's start to one pixel short of its end. Before, a new context stroked
// two pixels wide and an aliased line landed one row up (one column left): the light line fell on
// the last row of the view above the bar.
TEST_F(SplitterTest, TheLightLineLiesOnTheBarsFirstRowAndTheDarkOneOnItsLast) {
  auto box = [](const char* name, int left, const char* orient) {
    return std::string("<view class=\"ZBoxClass\" name=\"") + name + "\"" + orient +
           ">\n<rect name=\"bounds\" left=\"" + std::to_string(left) +
           "\" top=\"0\" width=\"20\" height=\"20\" />\n<boxviews>\n<view class=\"ZViewClass\" name=\"" + name +
           "1\" flex=\"1\" />\n<splitter size=\"6\" />\n<view class=\"ZViewClass\" name=\"" + name +
           "2\" flex=\"1\" />\n</boxviews>\n</view>\n";
  };
  const std::string xml = "<window name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"44\" height=\"20\" />\n<subviews>\n" +
                          box("rows", 0, " orient=\"vertical\"") + box("columns", 24, "") + "</subviews>\n</window>\n";
  boost::shared_ptr<ZWindow> window(new ZWindow(ParseXML(xml), &app));
  window->AttachViews();
  boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(44, 20, "bars");
  PaintInto(*window, canvas, ZRect(0, 0, 44, 20));
  const Pixel bar{190, 190, 210, 255}, light{223, 223, 233, 255}, dark{95, 95, 105, 255};
  EXPECT_EQ(PixelAt(*canvas, 10, 6), (Pixel{0, 0, 0, 0})) << "above the horizontal bar";
  EXPECT_EQ(PixelAt(*canvas, 10, 7), light) << "its first row";
  EXPECT_EQ(PixelAt(*canvas, 10, 8), bar);
  EXPECT_EQ(PixelAt(*canvas, 10, 12), dark) << "its last row";
  EXPECT_EQ(PixelAt(*canvas, 10, 13), (Pixel{0, 0, 0, 0})) << "below it";
  EXPECT_EQ(PixelAt(*canvas, 31, 10), light) << "the vertical bar's first column";
  EXPECT_EQ(PixelAt(*canvas, 36, 10), dark) << "its last column";
  EXPECT_EQ(DifferencesFromPicture(*canvas, std::string(TEST_DATA_DIR) + "/splitter_bars.png"), "");
}

}  // namespace

// The panel backgrounds: the plug-in background, the textured work area, the grey graph area and
// the metal divider.
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "DecorationSupport.h"
#include "DrawingSupport.h"
#include "ZBitmap.h"
#include "ZGraphAreaBackground.h"
#include "ZMetalDividerView.h"
#include "ZPanelShape.h"
#include "ZPluginBackground.h"
#include "ZShape.h"
#include "ZWorkAreaBackground.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const Pixel kClear = {0, 0, 0, 0};
const Pixel kRedPixel = {255, 0, 0, 255};
const Pixel kBluePixel = {0, 0, 255, 255};
const Pixel kGreenPixel = {0, 160, 0, 255};
const Pixel kGraphGrey = {175, 175, 175, 255};

std::string Panel(const char* cls, const char* name, int left, int top, int width, int height,
                  const std::string& inner = "") {
  return ControlXML(cls, name, left, top, width, height, inner);
}

TEST(ZPanelShape, TheCornerRadiusShrinksForLowAndThenForNarrowPanels) {
  struct Row {
    int width, height, radius;
  } rows[] = {
      {100, 50, 5}, {100, 10, 5},  // 10 high is not low
      {100, 9, 4},  {100, 8, 4},   {100, 1, 0},
      {9, 50, 4},                  // narrow but not low: the diameter stays 10, 9 is under it
      {6, 8, 3},                   // low: diameter 8, and 6 is under it
      {8, 8, 4},   {3, 4, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    EXPECT_EQ(PanelCornerRadius(ZRect(0, 0, row.width, row.height)), row.radius);
  }
}

TEST(ZPanelXML, TheTitleFrameReadsItsWidthAndHeightAsEdgesAndTheLastOneWins) {
  struct Row {
    const char* inner;
    ZRect frame;
  } rows[] = {
      {"", ZRect(0, 0, 0, 0)},
      {"<rect name=\"titleframe\" left=\"4\" top=\"6\" width=\"90\" height=\"20\" />\n", ZRect(4, 6, 90, 20)},
      {"<rect name=\"titleframe\" left=\"4\" />\n", ZRect(4, -1, -1, -1)},
      {"<rect name=\"titleframe\" left=\"1\" top=\"1\" width=\"2\" height=\"2\" />\n"
       "<rect name=\"other\" left=\"7\" top=\"7\" width=\"7\" height=\"7\" />\n"
       "<rect name=\"titleframe\" left=\"3\" top=\"4\" width=\"50\" height=\"9\" />\n",
       ZRect(3, 4, 50, 9)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.inner);
    ViewApp app;
    ZPluginBackground plugin(ParseXML(Panel("ZPluginBackgroundClass", "p", 0, 0, 100, 40, row.inner)), &app);
    ZGraphAreaBackground graph(ParseXML(Panel("ZGraphAreaBackgroundClass", "g", 0, 0, 100, 40, row.inner)), &app);
    for (const ZRect& got : {plugin.GetTitleFrame(), graph.GetTitleFrame()})
      EXPECT_EQ(RectText(got), RectText(row.frame));
  }
}

TEST(ZPanelXML, TheGraphLabelTakesItsAlignmentWordAndKeepsItsTextWithoutALocalizedString) {
  struct Row {
    const char* label;
    const char* text;
    int32_t alignment;
  } rows[] = {
      {"<label text=\"Pitch\" align=\"right\" />\n", "Pitch", 2},
      {"<label text=\"Pitch\" align=\"left\" />\n", "Pitch", 1},
      {"<label text=\"Pitch\" align=\"center\" />\n", "Pitch", 0},
      {"<label text=\"Pitch\" align=\"Center\" />\n", "Pitch", 1},
      {"<label text=\"Pitch\" />\n", "Pitch", 1},
      {"<label text=\"Pitch\" key=\"12\" />\n", "Pitch", 1},
      {"<label text=\"First\" />\n<label text=\"Second\" align=\"right\" />\n", "First", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ViewApp app;
    ZGraphAreaBackground graph(ParseXML(Panel("ZGraphAreaBackgroundClass", "g", 0, 0, 100, 40, row.label)), &app);
    EXPECT_EQ(graph.GetLabel(), ZString(row.text));
    EXPECT_EQ(graph.GetLabelAlignment(), row.alignment);
    EXPECT_TRUE(graph.GetDrawBackground());
  }
}

TEST(ZPanelXML, ALocalizedStringOfTheKeyReplacesTheLabelText) {
  struct LocalizedApp : ViewApp {
    bool GetLocalizedString(int key, ZString& text) override {
      if (key != 12) return false;
      text = ZString("Tonhoehe");
      return true;
    }
  } app;
  ZGraphAreaBackground graph(
      ParseXML(Panel("ZGraphAreaBackgroundClass", "g", 0, 0, 100, 40, "<label text=\"Pitch\" key=\"12\" />\n")), &app);
  EXPECT_EQ(graph.GetLabel(), ZString("Tonhoehe"));
}

TEST(ZPanelXML, OpaqueShapesCoverTheBackgroundWholeAndTheRoundedPanelsInsideTheirRim) {
  ViewApp app;
  ZPluginBackground plugin(ParseXML(Panel("ZPluginBackgroundClass", "p", 5, 5, 100, 40)), &app);
  ZWorkAreaBackground work(ParseXML(Panel("ZWorkAreaBackgroundClass", "work", 5, 5, 100, 40)), &app);
  ZGraphAreaBackground graph(ParseXML(Panel("ZGraphAreaBackgroundClass", "g", 5, 5, 100, 40)), &app);
  ZMetalDividerView divider(ParseXML(Panel("ZMetalDividerViewClass", "d", 5, 5, 100, 40)), &app);
  EXPECT_EQ(RectText(plugin.GetOpaqueShape().GetBounds()), "0,0,100,40");
  EXPECT_EQ(RectText(work.GetOpaqueShape().GetBounds()), "2,2,98,38");
  EXPECT_EQ(RectText(graph.GetOpaqueShape().GetBounds()), "2,2,98,38");
  EXPECT_TRUE(divider.GetOpaqueShape().IsEmpty());
}

class ZPanelPaintTest : public DecorationTest {};

TEST_F(ZPanelPaintTest, AWorkAreaTilesItsTextureFromTheCornerClippedToTheRoundedOutline) {
  Open(Panel("ZWorkAreaBackgroundClass", "work", 0, 0, 10, 10, "<bgbitmap resource=\"decor_tile.png\" />\n"), 10, 10);
  boost::shared_ptr<ZBitmap> canvas = Paint("tiles");
  ZBitmap* panel = Find<ZWorkAreaBackground>("work")->GetPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(PixelAt(*panel, 0, 0), kClear);  // outside the corner arc
  EXPECT_EQ(PixelAt(*panel, 9, 9), kClear);
  EXPECT_EQ(PixelAt(*panel, 2, 2), kBluePixel);
  EXPECT_EQ(PixelAt(*panel, 4, 4), kRedPixel);  // the second tile's red quarter
  EXPECT_EQ(PixelAt(*panel, 8, 5), kRedPixel);  // the third tile in the row, cut at the edge
  EXPECT_EQ(PixelAt(*panel, 5, 8), kRedPixel);
  EXPECT_EQ(PixelAt(*canvas, 4, 4), kRedPixel);
}

TEST_F(ZPanelPaintTest, ATextureLargerThanTheWorkAreaIsDrawnOnceAndClipped) {
  Open(Panel("ZWorkAreaBackgroundClass", "work", 0, 0, 30, 20, "<bgbitmap resource=\"decor_texture.png\" />\n"), 30, 20);
  Paint("large");
  ZBitmap* panel = Find<ZWorkAreaBackground>("work")->GetPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->GetWidth(), 30);
  EXPECT_EQ(PixelAt(*panel, 0, 0), kClear);  // the texture's yellow corner is clipped away
  EXPECT_EQ(PixelAt(*panel, 15, 10), kGreenPixel);
  EXPECT_EQ(PixelAt(*panel, 29, 10), kGreenPixel);
}

TEST_F(ZPanelPaintTest, LowAndNarrowWorkAreasClipToTheirSmallerCorners) {
  struct Row {
    const char* what;
    int width, height;
    ZPoint inside;  // within the small corner arc, outside the 5-pixel one
  } rows[] = {
      {"6 high: radius 3", 40, 6, ZPoint(0, 2)},
      {"4 wide: radius 2", 4, 30, ZPoint(0, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Open(Panel("ZWorkAreaBackgroundClass", "work", 0, 0, row.width, row.height,
               "<bgbitmap resource=\"decor_texture.png\" />\n"),
         row.width, row.height);
    Paint(row.what);
    ZBitmap* panel = Find<ZWorkAreaBackground>("work")->GetPanel();
    ASSERT_TRUE(panel);
    EXPECT_GT(PixelAt(*panel, row.inside.x, row.inside.y).a, 128);
    EXPECT_LT(PixelAt(*panel, 0, 0).a, 128);
  }
}

// A texture found in no bundle loads as 0 x 0; its size once stepped the tiling loops by zero and
// divided by it. Now such a work area tiles nothing and stays transparent.
TEST_F(ZPanelPaintTest, AWorkAreaWhoseTextureIsMissingStaysTransparent) {
  Open(Panel("ZWorkAreaBackgroundClass", "work", 0, 0, 20, 20, "<bgbitmap resource=\"nowhere.png\" />\n"), 20, 20);
  boost::shared_ptr<ZBitmap> canvas = Paint("missing");
  ZBitmap* panel = Find<ZWorkAreaBackground>("work")->GetPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(PixelAt(*panel, 10, 10), kClear);
  EXPECT_EQ(PixelAt(*canvas, 10, 10), kClear);
}

TEST_F(ZPanelPaintTest, WorkAndGraphAreasKeepTheirFirstBitmapWhenResized) {
  for (const char* cls : {"ZWorkAreaBackgroundClass", "ZGraphAreaBackgroundClass"}) {
    SCOPED_TRACE(cls);
    Open(Panel(cls, "p", 0, 0, 20, 12, "<bgbitmap resource=\"decor_tile.png\" />\n"), 60, 40);
    boost::shared_ptr<ZView> view = Find<ZView>("p");
    Paint("first");
    ZBitmap* first = cls[1] == 'W' ? boost::dynamic_pointer_cast<ZWorkAreaBackground>(view)->GetPanel()
                                   : boost::dynamic_pointer_cast<ZGraphAreaBackground>(view)->GetPanel();
    ASSERT_TRUE(first);
    view->SetSize(50, 30);
    boost::shared_ptr<ZBitmap> canvas = Paint("resized");
    ZBitmap* now = cls[1] == 'W' ? boost::dynamic_pointer_cast<ZWorkAreaBackground>(view)->GetPanel()
                                 : boost::dynamic_pointer_cast<ZGraphAreaBackground>(view)->GetPanel();
    EXPECT_EQ(now, first);
    EXPECT_EQ(now->GetWidth(), 20);
    EXPECT_EQ(PixelAt(*canvas, 35, 20), kClear);  // the grown part stays unpainted
  }
}

TEST_F(ZPanelPaintTest, APluginBackgroundRebuildsItsOverlayAtTheNewSizeOnlyAfterReattaching) {
  Open(Panel("ZPluginBackgroundClass", "bg", 0, 0, 40, 30), 80, 60);
  boost::shared_ptr<ZPluginBackground> background = Find<ZPluginBackground>("bg");
  Paint("first");
  ASSERT_TRUE(background->GetOverlay());
  background->SetSize(60, 50);
  Paint("resized");
  EXPECT_EQ(background->GetOverlay()->GetWidth(), 40);  // a resize while attached keeps it

  boost::shared_ptr<ZView> root = window->GetRootView();
  root->RemoveSubview(background);
  EXPECT_FALSE(background->GetOverlay());
  root->AddSubview(background, false);
  boost::shared_ptr<ZBitmap> canvas = Paint("again");
  ASSERT_TRUE(background->GetOverlay());
  EXPECT_EQ(background->GetOverlay()->GetWidth(), 60);
  EXPECT_EQ(background->GetOverlay()->GetHeight(), 50);
  EXPECT_EQ(PixelAt(*canvas, 1, 45).a, 255);  // the left edge runs the new height
  EXPECT_EQ(PixelAt(*canvas, 55, 1).a, 255);  // the top edge the new width
  EXPECT_EQ(PixelAt(*canvas, 30, 25), kClear);
}

TEST_F(ZPanelPaintTest, ThePluginBackgroundShadesItsTitleTabBelowTheTitleFrame) {
  Open(Panel("ZPluginBackgroundClass", "bg", 0, 0, 100, 30,
             "<rect name=\"titleframe\" left=\"10\" top=\"10\" width=\"90\" height=\"24\" />\n"),
       100, 30);
  boost::shared_ptr<ZBitmap> canvas = Paint("tab");
  EXPECT_EQ(PixelAt(*canvas, 50, 10).a, 255);  // the black frame edge
  EXPECT_EQ(PixelAt(*canvas, 50, 10).r, 0);
  const Pixel tab = PixelAt(*canvas, 50, 15);  // inside the tab: the title shading, grey
  EXPECT_EQ(tab.a, 255);
  EXPECT_EQ(tab.r, tab.g);
  EXPECT_GT(tab.r, 88);
  EXPECT_EQ(PixelAt(*canvas, 50, 20), kClear);  // below the tab
  EXPECT_EQ(PixelAt(*canvas, 12, 17), kClear);  // beside its narrowed bottom
}

// The overlay's aliased lines against the picture data/plugin_background.png (64 x 24, title frame
// from (8, 4) to the right edge 56): the left edge's three shades on columns 0, 1 and 2 and the
// top edge's on rows 0, 1 and 2 (drawn after, so the corner takes the top shades), the frame's
// black edge two wide on rows 3 and 4 and its dark line on row 6, then the shaded tab. Before, the
// shades at x = 0 and y = 0 fell outside the bitmap and every line lay one pixel up or left.
TEST_F(ZPanelPaintTest, ThePluginBackgroundsEdgeShadesStartAtItsFirstRowAndColumn) {
  Open(Panel("ZPluginBackgroundClass", "bg", 0, 0, 64, 24,
             "<rect name=\"titleframe\" left=\"8\" top=\"4\" width=\"56\" height=\"20\" />\n"),
       64, 24);
  boost::shared_ptr<ZBitmap> canvas = Paint("background");
  struct Row {
    int x, y;
    Pixel pixel;
  } rows[] = {
      {0, 12, {64, 64, 64, 255}}, {1, 12, {61, 61, 61, 255}}, {2, 12, {47, 47, 47, 255}}, {3, 12, kClear},
      {0, 23, {64, 64, 64, 255}},  // the left edge runs to the last row
      {30, 0, {89, 89, 89, 255}}, {30, 1, {85, 85, 85, 255}}, {30, 2, {61, 61, 61, 255}},
      {0, 0, {89, 89, 89, 255}},   // the corner: the top shade, drawn last
      {63, 0, {89, 89, 89, 255}},  // the top edge runs to the last column
      {30, 3, {0, 0, 0, 255}},     {30, 4, {0, 0, 0, 255}}, {30, 5, kClear},
      {30, 6, {22, 22, 22, 255}},  {7, 6, kClear},          {8, 6, {22, 22, 22, 255}},
  };
  for (const Row& row : rows) EXPECT_EQ(PixelAt(*canvas, row.x, row.y), row.pixel) << row.x << "," << row.y;
  EXPECT_EQ(DifferencesFromPicture(*canvas, std::string(TEST_DATA_DIR) + "/plugin_background.png"), "");
}

// The view tree paints a parent where its update area is not wholly covered by opaque subviews.
TEST_F(ZPanelPaintTest, TheParentShowsInTheRoundedCornersButIsNotPaintedUnderThePanels) {
  // A work area without texture paints nothing: its inside shows whether the parent painted.
  const std::string panels = Panel("ZGraphAreaBackgroundClass", "g", 10, 10, 40, 30) +
                             Panel("ZWorkAreaBackgroundClass", "work", 60, 10, 30, 30, ColourXML("bgcolor", 0, 0, 0, 0));
  Open(ControlXML("ZViewClass", "parent", 0, 0, 100, 50, ColourXML("bgcolor", 255, 0, 0) + "<subviews>\n" + panels + "</subviews>\n"),
       100, 50);
  boost::shared_ptr<ZBitmap> canvas = Paint("whole");
  EXPECT_EQ(PixelAt(*canvas, 30, 25), kGraphGrey);
  EXPECT_EQ(PixelAt(*canvas, 5, 5), kRedPixel);
  window->InvalidateAll();
  canvas = PaintAsItIs("inside the work area", ZRect(70, 20, 80, 30));
  EXPECT_EQ(PixelAt(*canvas, 75, 25), kClear);
  window->InvalidateAll();
  canvas = PaintAsItIs("the work area's corner", ZRect(60, 10, 64, 14));
  EXPECT_EQ(PixelAt(*canvas, 60, 10), kRedPixel);
  EXPECT_EQ(PixelAt(*canvas, 63, 13), kRedPixel);  // the see-through panel inside its rim: the parent painted
}

TEST_F(ZPanelPaintTest, AGraphAreaDrawsItsSeparatorOnTheTitleFramesBottomEdgeAndNoLabelWithoutAFrame) {
  const std::string label = "<label text=\"WWWW\" />\n";
  Open(Panel("ZGraphAreaBackgroundClass", "framed", 0, 0, 80, 40,
             label + "<rect name=\"titleframe\" left=\"0\" top=\"0\" width=\"80\" height=\"20\" />\n") +
           Panel("ZGraphAreaBackgroundClass", "bare", 0, 50, 80, 40, label),
       80, 90);
  boost::shared_ptr<ZBitmap> canvas = Paint("graph");
  // Without antialiasing a one-pixel line at y fills pixel row y: the separator at the frame's
  // bottom edge (20) on row 20, the lighter line above it on row 19.
  EXPECT_EQ(PixelAt(*canvas, 40, 20), (Pixel{131, 131, 131, 255}));
  EXPECT_EQ(PixelAt(*canvas, 40, 19), (Pixel{152, 152, 152, 255}));
  bool inked = false;
  for (int y = 2; y < 18 && !inked; ++y)
    for (int x = 10; x < 40; ++x) inked |= PixelAt(*canvas, x, y).r < 100;
  EXPECT_TRUE(inked) << "the framed label";
  for (int y = 52; y < 88; ++y)
    for (int x = 4; x < 76; ++x) ASSERT_EQ(PixelAt(*canvas, x, y), kGraphGrey) << x << "," << y;
}

TEST_F(ZPanelPaintTest, ASquareDividerIsHorizontalAndATallOneDrawsItsDarkLineLeftOfTheLight) {
  Open(Panel("ZMetalDividerViewClass", "square", 0, 0, 20, 20) + Panel("ZMetalDividerViewClass", "tall", 30, 0, 10, 30),
       40, 30);
  boost::shared_ptr<ZBitmap> canvas = Paint("dividers");
  // Without antialiasing a one-pixel line at y (or x) fills row y (column x): the lines at y = 10
  // and 11 land on rows 10 and 11, those at x = 4 and 5 of the tall divider on columns 34 and 35.
  EXPECT_EQ(PixelAt(*canvas, 5, 10).a, 15);
  EXPECT_EQ(PixelAt(*canvas, 5, 10).r, 0);
  EXPECT_EQ(PixelAt(*canvas, 5, 11).a, 77);
  EXPECT_EQ(PixelAt(*canvas, 5, 11).r, 77);  // white, premultiplied
  EXPECT_EQ(PixelAt(*canvas, 5, 9), kClear);
  EXPECT_EQ(PixelAt(*canvas, 5, 12), kClear);
  EXPECT_EQ(PixelAt(*canvas, 33, 15), kClear);
  EXPECT_EQ(PixelAt(*canvas, 34, 15).a, 15);
  EXPECT_EQ(PixelAt(*canvas, 35, 15).a, 77);
  EXPECT_EQ(PixelAt(*canvas, 36, 15), kClear);
}

TEST_F(ZPanelPaintTest, ACleanPanelRepaintsOnlyUnderItsDirtySubviews) {
  const std::string child = ControlXML("ZViewClass", "child", 4, 4, 6, 6);
  Open(Panel("ZWorkAreaBackgroundClass", "work", 0, 0, 20, 20,
             "<bgbitmap resource=\"decor_tile.png\" />\n<subviews>\n" + child + "</subviews>\n"),
       20, 20);
  Paint("first");
  Find<ZView>("child")->Invalidate();
  boost::shared_ptr<ZBitmap> canvas = PaintAsItIs("child only", ZRect(0, 0, 19, 19));
  EXPECT_EQ(PixelAt(*canvas, 4, 4), kRedPixel);  // under the child
  EXPECT_EQ(PixelAt(*canvas, 12, 12), kClear);  // elsewhere the panel was not repainted
}

}  // namespace

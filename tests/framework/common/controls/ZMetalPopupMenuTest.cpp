/*
 * Checks the picture a metal popup menu draws for itself: face tint, shaded bands, arrow box,
 * outline and arrows. Painted creates the popup from XML inside a window, paints that window once,
 * which is when the popup builds its bitmap, and returns the bitmap for pixel checks. Bitmaps,
 * popups and windows of earlier calls stay alive until the fixture is destroyed. The menu model is
 * static state shared between tests, so it is reset before and after each one.
 */
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZException.h"
#include "ZMetalPopupMenu.h"
#include "ZWindow.h"
#include "carbon/MenuModel.h"
#include "carbon/Menus.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef ZMetalPopupMenu P;

class ZMetalPopupMenuTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    carbon::MenuModel::Reset();
  }
  // The base comes first, while the watched pictures still exist. The model is reset last, after
  // this fixture has let go of its popup and window.
  void TearDown() override {
    ControlTest::TearDown();
    popup.reset();
    window.reset();
    carbon::MenuModel::Reset();
  }
  // A metal popup of `width` x `height` made through the registry in a window that is then
  // painted once.
  ZBitmap& Painted(int width, int height, const std::string& inner = "", const std::string& attributes = "") {
    // The name "p" is what FindView looks up below. The popup sits at (5, 5), but its bitmap has
    // its own origin, so the tests count pixels from the popup's corner.
    window = MakeWindow(app, ControlXML("ZMetalPopupMenuClass", "p", 5, 5, width, height, inner, attributes), 200, 100);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    // ASSERT macros return without a value and so cannot be used in a function that returns a
    // reference; hence EXPECT.
    EXPECT_TRUE(window->FindView(view, "p"));
    popup = boost::dynamic_pointer_cast<ZMetalPopupMenu>(view);
    EXPECT_TRUE(popup);
    // A second call replaces both members. Keeping the old objects leaves earlier returned
    // references and watched contexts usable.
    kept.push_back(window);
    kept.push_back(popup);
    PaintInto(*window, WatchedCanvas(200, 100, "window"), ZRect(0, 0, 200, 100));
    EXPECT_TRUE(popup->GetMenuBitmap());
    // A bitmap without a drawing context has nothing to register and is skipped.
    if (popup->GetMenuBitmap()->GetCGContext()) Watch(popup->GetMenuBitmap()->GetCGContext(), "menu");
    return *popup->GetMenuBitmap();
  }
  boost::shared_ptr<ZBitmap> WatchedCanvas(int width, int height, const std::string& tag) {
    canvas = MakeCanvas(width, height);
    kept.push_back(canvas);
    Watch(canvas->GetCGContext(), tag);
    return canvas;
  }

  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZMetalPopupMenu> popup;
  boost::shared_ptr<ZBitmap> canvas;
  std::vector<boost::shared_ptr<void>> kept;  // what a failed test's pictures are written from
};

Pixel Grey(int v) { return Pixel{uint8_t(v), uint8_t(v), uint8_t(v), 255}; }

TEST_F(ZMetalPopupMenuTest, TheTintIsGrey233UnlessTheXMLGivesOneAndAnAbsentAlphaIsOpaque) {
  struct Row {
    const char* what;
    std::string inner;
    Pixel face;
  } rows[] = {
      {"no tintcolor", "", Grey(233)},
      {"no alpha", "<tintcolor red=\"200\" green=\"220\" blue=\"255\" />\n", Pixel{200, 220, 255, 255}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZBitmap& menu = Painted(120, 30, row.inner);
    EXPECT_EQ(menu.GetBounds(), ZRect(0, 0, 120, 30));
    const ZColor tint = popup->GetTintColor();
    EXPECT_EQ((Pixel{tint.red, tint.green, tint.blue, tint.alpha}), row.face);
    // Row 24 lies below the bands, which end at row 18, and column 40 lies left of the arrow box,
    // so the plain tint shows.
    EXPECT_EQ(PixelAt(menu, 40, 24), row.face) << "below the bands";
  }
  EXPECT_EQ(popup->GetClassNameString(), ZString("ZMetalPopupMenuClass"));
}

TEST_F(ZMetalPopupMenuTest, TheBandsCoverRowsOneToEighteenWhateverTheHeightAndTheArrowBoxIsGrey176BelowThem) {
  struct Row {
    const char* what;
    int height;
    // At height 12 the rows are 0 to 11; the outline takes 0 and 11, which leaves bands in rows 1
    // to 10.
    int lastBandRow;  // the outline takes the bottom row
  } rows[] = {{"taller than the bands", 30, 18}, {"lower: the bands are cut off", 12, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZBitmap& menu = Painted(120, row.height);
    for (int r = 1; r <= row.lastBandRow; ++r) {
      SCOPED_TRACE(r);
      // The tables start at the first row inside the outline: row 1 reads entry 0 and row 18 entry
      // 17.
      EXPECT_EQ(PixelAt(menu, 40, r), Grey(P::kBoxBand[r - 1]));
      // Column 105 is inside the arrow box, which begins at 103, and left of the arrows, whose
      // base begins at 107.
      EXPECT_EQ(PixelAt(menu, 120 - 15, r), Grey(P::kArrowBoxBand[r - 1]));
    }
    if (row.height > 20) {
      EXPECT_EQ(PixelAt(menu, 40, 19), Grey(233));
      EXPECT_EQ(PixelAt(menu, 120 - 15, 19), Grey(176));
      EXPECT_EQ(PixelAt(menu, 120 - 17, 24), Grey(176)) << "the arrow box starts 17 pixels from the right";
      EXPECT_EQ(PixelAt(menu, 120 - 18, 24), Grey(233));
    }
  }
}

TEST_F(ZMetalPopupMenuTest, TheOutlineDarkensTheOutermostRingAtHalfAlphaAndTheArrowsSitInTheArrowBox) {
  ZBitmap& menu = Painted(120, 30);
  // Black at about half alpha leaves 127 / 255 of the face: 233 * 127 / 255 = 116. Over the arrow
  // box the same sum gives 176 * 127 / 255 = 87.
  const int half = 233 * 127 / 255;
  struct Row {
    const char* what;
    int x, y;
    int grey;
    int tolerance;  // the arrow box's own clip edge softens the right column
  } rows[] = {
      {"top row", 40, 0, half, 2},
      {"bottom row", 40, 29, half, 2},
      {"left column", 0, 20, half, 2},
      {"right column over the arrow box", 119, 24, 176 * 127 / 255, 8},
      {"the row inside the top one is a band", 40, 1, 251, 0},
      {"the column inside the left one is the face", 1, 24, 233, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Pixel p = PixelAt(menu, row.x, row.y);
    EXPECT_NEAR(p.r, row.grey, row.tolerance);
    EXPECT_EQ(p.r, p.g);
    EXPECT_GE(p.a, 254);
  }
  // The up arrow's tip is at (110, 4) over a base from 107 to 113 at y 8, the down arrow's tip at
  // (110, 15) under a base at y 11: black in the middle of each, band grey beside them.
  EXPECT_LT(PixelAt(menu, 110, 7).r, 60);
  EXPECT_LT(PixelAt(menu, 110, 11).r, 60);
  EXPECT_EQ(PixelAt(menu, 110, 9), Grey(P::kArrowBoxBand[8])) << "nothing between the arrows";
  EXPECT_EQ(PixelAt(menu, 105, 7), Grey(P::kArrowBoxBand[6]));
}

TEST_F(ZMetalPopupMenuTest, WithAMenuBitmapNothingIsRenderedAndTheLookIsBuiltOnceAtTheFirstDrawingOnly) {
  // The name proves that the popup still holds the XML picture after painting and has not put a
  // rendered one in its place.
  ZBitmap& given = Painted(120, 30, "", " menubitmap=\"off.png\"");
  EXPECT_EQ(given.GetName(), ZString("off.png"));

  Painted(120, 30);
  const boost::shared_ptr<ZBitmap> built = popup->GetMenuBitmap();
  // Resizing and painting again would show a rebuild as a new pointer or as bounds of 150 x 40;
  // neither appears.
  popup->SetSize(150, 40);
  PaintInto(*window, canvas, ZRect(0, 0, 200, 100));
  EXPECT_EQ(popup->GetMenuBitmap(), built);
  EXPECT_EQ(built->GetBounds(), ZRect(0, 0, 120, 30));
}

}  // namespace

/*
 * Checks what a bevel view takes from its XML and what it then draws. Most drawing tests build a
 * view from an XML string, send one Draw to a recorder and compare the recorded calls as text, so
 * the order of the calls matters as much as their values; the last one paints into a bitmap and
 * reads pixels. With radius 0 the view draws a square bevel of straight lines shaded between the
 * named colours, and with another radius a rounded one of stroked paths in fixed colours.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DecorationSupport.h"
#include "DrawingSupport.h"
#include "ZBevelView.h"
#include "ZException.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Callers pass attributes either empty or with a leading space, ready to follow the other
// attributes in the tag.
std::string BevelXML(int width, int height, const std::string& attributes, const std::string& inner = "") {
  return ControlXML("ZBevelViewClass", "bevel", 0, 0, width, height, inner, attributes);
}

// The arguments run highlight, lowlight, base. A test can append another colour of the same name
// to see which of the two counts.
std::string Colours(const ZColor& high, const ZColor& low, const ZColor& base) {
  return ColourXML("color", high.red, high.green, high.blue, high.alpha, "bevelhighlight") +
         ColourXML("color", low.red, low.green, low.blue, low.alpha, "bevellowlight") +
         ColourXML("color", base.red, base.green, base.blue, base.alpha, "bevelbase");
}

class ZBevelViewTest : public DecorationTest {
 protected:
  // The calls of one Draw of a bevel made from that XML, without the pen widths.
  std::vector<std::string> Drawn(const std::string& xml, const std::string& prefix = "") {
    ZBevelView bevel(ParseXML(xml), &app);
    boost::shared_ptr<LineRecorder> recorder(new LineRecorder);
    bevel.SetDrawingContext(recorder);
    bevel.Draw(bevel.GetBoundsRect());
    std::vector<std::string> calls;
    // "Line width" begins like the "Line" calls that draw, so a "Line" prefix lets it through;
    // dropping it here lets a test read an empty result as no lines drawn.
    for (const std::string& call : prefix.empty() ? recorder->calls : recorder->Only(prefix))
      if (call.compare(0, 10, "Line width") != 0) calls.push_back(call);
    return calls;
  }
};

// Absent colours stay opaque green, and numbers are read up to the first other character: "4px"
// gives 4 and "x" gives 0. Of a colour only the low eight bits count, so 300 becomes 300 - 256 =
// 44 and -1 becomes 255, while a missing alpha stays 255. Where bevelbase is given twice, the
// later one wins.
TEST_F(ZBevelViewTest, TheXMLGivesSizeRadiusAndTheNamedColoursByTheirLowEightBits) {
  struct Row {
    const char* attributes;
    std::string inner;
    int size, radius;
    ZColor high, low, base;
  } rows[] = {
      {"", "", 0, 0, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}},
      {" bevelsize=\"3\" radius=\"-2\"", "", 3, -2, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}},
      {" bevelsize=\"4px\" radius=\"x\"", "", 4, 0, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}},
      {"", "<color name=\"bevelhighlight\" red=\"300\" green=\"-1\" blue=\"7\" />\n", 0, 0, {44, 255, 7, 255},
       {0, 255, 0, 255}, {0, 255, 0, 255}},
      {"", Colours({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}) + ColourXML("color", 20, 21, 22, 23, "bevelbase"), 0, 0,
       {1, 2, 3, 4}, {5, 6, 7, 8}, {20, 21, 22, 23}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.attributes) + row.inner);
    ZBevelView bevel(ParseXML(BevelXML(20, 12, row.attributes, row.inner)), &app);
    EXPECT_EQ(bevel.GetBevelSize(), row.size);
    EXPECT_EQ(bevel.GetRadius(), row.radius);
    EXPECT_EQ(ColorText(bevel.GetHighlight()), ColorText(row.high));
    EXPECT_EQ(ColorText(bevel.GetLowlight()), ColorText(row.low));
    EXPECT_EQ(ColorText(bevel.GetBase()), ColorText(row.base));
  }
}

TEST_F(ZBevelViewTest, TheSquareBevelRampsFromHighlightAndLowlightTowardsTheBase) {
  // With size 1 the single step is the whole difference, so red goes 128 + (200 - 128) / 1 = 200
  // and the line has exactly the highlight colour. With highlight equal to base the step is 0, yet
  // the lines are still expected.
  const ZColor white = {255, 255, 255, 255}, black = {0, 0, 0, 255}, grey = {128, 128, 128, 255};
  struct Row {
    const char* what;
    std::string xml;
    std::vector<std::string> calls;
  } rows[] = {
      {"size 1: one line per edge in the end colours",
       BevelXML(20, 12, " bevelsize=\"1\"", Colours({200, 10, 20, 255}, {30, 40, 50, 255}, grey)),
       {"Pen colour 200,10,20,255", "Line 0,0 20,0", "Pen colour 200,10,20,255", "Line 0,0 0,12",
        "Pen colour 30,40,50,255", "Line 0,12 20,12", "Pen colour 30,40,50,255", "Line 20,0 20,12"}},
      {"highlight equal to base: base-coloured top and left lines",
       BevelXML(20, 12, " bevelsize=\"2\"", Colours(grey, grey, grey)),
       {"Pen colour 128,128,128,255", "Line 0,0 20,0", "Pen colour 128,128,128,255", "Line 0,0 0,12",
        "Pen colour 128,128,128,255", "Line 1,1 20,1", "Pen colour 128,128,128,255", "Line 1,1 1,12",
        "Pen colour 128,128,128,255", "Line 0,12 20,12", "Pen colour 128,128,128,255", "Line 20,0 20,12",
        "Pen colour 128,128,128,255", "Line 1,11 20,11", "Pen colour 128,128,128,255", "Line 19,1 19,12"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Drawn(row.xml), row.calls);
  }
  // Steps truncate toward zero: (255 - 128) / 4 = 31 up, (128 - 0) / 4 = 32 down.
  std::vector<std::string> pens = Drawn(BevelXML(20, 12, " bevelsize=\"4\"", Colours(white, black, grey)), "Pen");
  // Four steps with four edges make 16 pens: the first eight alternate top and left, the last
  // eight bottom and right, hence the indices 2 * i and 8 + 2 * i below.
  ASSERT_EQ(pens.size(), 16u);
  // The outermost line gets all four steps, 128 + 4 * 31 = 252, and not 255 because of the
  // truncation; each line further in loses 31, down to 159.
  const char* expected[] = {"252", "221", "190", "159"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pens[size_t(2 * i)], "Pen colour " + std::string(expected[i]) + "," + expected[i] + "," + expected[i] + ",255");
    // The lowlight side also starts at the outer edge: i = 0 gives 128 - 4 * 32 = 0, and i = 3
    // gives 96.
    const std::string down = std::to_string(128 - (4 - i) * 32);
    EXPECT_EQ(pens[size_t(8 + 2 * i)], "Pen colour " + down + "," + down + "," + down + ",255");
  }
}

// A bevel size of 0 or less once divided the colour steps by it. Now it draws no lines, and the
// background bitmap is still painted.
TEST_F(ZBevelViewTest, ABevelSizeOfZeroOrLessDrawsNoLinesButStillPaintsTheBackgroundBitmap) {
  // A missing attribute counts as size 0, so the three cases cover absent, zero and negative.
  for (const char* size : {"", " bevelsize=\"0\"", " bevelsize=\"-3\""}) {
    SCOPED_TRACE(size);
    std::vector<std::string> calls =
        Drawn(BevelXML(8, 4, size, "<bgbitmap resource=\"decor_tile.png\" style=\"tile\" />\n"));
    EXPECT_TRUE(Filter(calls, "Line").empty());
    EXPECT_EQ(Filter(calls, "BitmapPart").size(), 6u);  // 3 x 2 tiles of 4 x 4 over 8 x 4, both ends inclusive
  }
}

TEST_F(ZBevelViewTest, AnyNonZeroRadiusSelectsTheFixedRoundedBevel) {
  // One colour for each of the six strokes, in drawing order. They stay the same whatever the
  // radius, bevel size or named colours are.
  const std::vector<std::string> pens = {"Pen colour 0,0,0,64",       "Pen colour 124,124,124,128", "Pen colour 0,0,0,64",
                                         "Pen colour 255,255,255,48", "Pen colour 255,255,255,48",  "Pen colour 255,255,255,117"};
  for (const char* radius : {" radius=\"1\"", " radius=\"-4\"", " radius=\"30\" bevelsize=\"3\""}) {
    SCOPED_TRACE(radius);
    // The named colours 1, 2 and 3 match none of the expected pens, so one that found its way into
    // the drawing would be noticed.
    const std::string xml = BevelXML(60, 40, radius, Colours({1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}));
    EXPECT_EQ(Drawn(xml, "Pen"), pens);
    EXPECT_EQ(Drawn(xml, "StrokePath").size(), 6u);
    // The rounded bevel replaces the square one: even with bevelsize 3 no edge lines are drawn.
    EXPECT_TRUE(Drawn(xml, "Line").empty());
  }
}

TEST_F(ZBevelViewTest, TheRoundedBevelsCornerRadiusIsHalfTheHeightUnderTenPixels) {
  struct Row {
    int width, height;
    const char* innerArc;  // stroke 2: from (1, B - r - 1) round the top-left corner to (r, 2)
  } rows[] = {
      {60, 40, "Path 1,2,5,34"},
      {60, 8, "Path 1,2,4,5"},  // r = 4: the arc's centre (4, 5) lies below its start (1, 3)
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.height));
    std::vector<std::string> paths = Drawn(BevelXML(row.width, row.height, " radius=\"1\""), "Path");
    ASSERT_EQ(paths.size(), 6u);
    // The text gives left, top, right and bottom of the path. At height 40 the radius is 5 and the
    // start at y = 40 - 5 - 1 = 34 sets the bottom. At height 8 the radius is 4 and the start is
    // at y = 3, so the centre at y = 5 sets it instead.
    EXPECT_EQ(paths[1], row.innerArc);
  }
}

TEST_F(ZBevelViewTest, TheSquareBevelPaintsItsEdgesOnPixels) {
  Open(BevelXML(20, 12, " bevelsize=\"1\"", Colours({255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255})), 20, 12);
  boost::shared_ptr<ZBitmap> canvas = Paint("square");
  // Antialiased one-pixel lines on the edges cover half of the outermost pixels.
  EXPECT_EQ(PixelAt(*canvas, 10, 0), (Pixel{128, 0, 0, 128}));
  // Half of 255 is stored as 128 in red as well as in alpha, so the bitmap holds colours already
  // multiplied by their alpha.
  EXPECT_EQ(PixelAt(*canvas, 0, 6), (Pixel{128, 0, 0, 128}));
  // The middle stays fully transparent: the base colour only shades the edges and does not fill
  // the view.
  EXPECT_EQ(PixelAt(*canvas, 10, 6), (Pixel{0, 0, 0, 0}));
}

}  // namespace

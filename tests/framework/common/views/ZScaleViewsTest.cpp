// The scales, the tick grid and the image view.
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DecorationSupport.h"
#include "DrawImage.h"
#include "HorizTicks.h"
#include "LeftRightSpanScale.h"
#include "VertScale.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZScaleTicks.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

TEST(ZScaleTicks, TicksSpreadOverTheHeightWithTheEndsInside) {
  // The rows fit a whole-number step of height / (count - 1), with the first tick then moved down
  // by one and the last up by one. For 101 and 5 the step is 25: 0, 25, 50, 75, 100 become 1, 25,
  // 50, 75, 99. For 10 and 2 it is 10, and 0, 10 become 1, 9. A single tick has no step, as count
  // - 1 would be zero.
  struct Row {
    int height, count;
    std::vector<int> ys;
  } rows[] = {
      {101, 5, {1, 25, 50, 75, 99}},
      {41, 3, {1, 20, 39}},
      {10, 2, {1, 9}},
      {40, 1, {1}},  // one tick: at the top
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.height) + " / " + std::to_string(row.count));
    std::vector<int> ys;
    for (int i = 0; i < row.count; ++i) ys.push_back(TickY(i, row.count, row.height));
    EXPECT_EQ(ys, row.ys);
  }
}

TEST(ZScaleTicks, LabelsCountDownFromTheMaximumTruncatedTowardZero) {
  // Tick 0 is the maximum and each further one lies (max - min) / (count - 1) lower. From -1 to 1
  // with 5 ticks the values are 1, 0.5, 0, -0.5, -1; cutting toward zero turns both halves into 0,
  // where rounding down would give -1 for -0.5. Values beyond a 32-bit integer stop at its limits,
  // as the last row shows.
  struct Row {
    float min, max;
    int count;
    std::vector<std::string> labels;
  } rows[] = {
      {0.0f, 100.0f, 5, {"100", "75", "50", "25", "0"}},
      {-1.0f, 1.0f, 5, {"1", "0", "0", "0", "-1"}},
      {-24.0f, 24.0f, 3, {"24", "0", "-24"}},
      {-1.0f, 1.0f, 1, {"1"}},  // one tick: the maximum
      {-3e9f, 3e9f, 2, {"2147483647", "-2147483648"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.min) + ".." + std::to_string(row.max));
    std::vector<std::string> labels;
    for (int i = 0; i < row.count; ++i) labels.push_back(TickLabel(row.min, row.max, i, row.count));
    EXPECT_EQ(labels, row.labels);
  }
}

class ZScaleViewsTest : public DecorationTest {
 protected:
  // The document holds one element of each kind the scales can be pointed at: "range", a float
  // element from 0 to 100, and "choice", a discrete one that a scale cannot use.
  void SetUp() override {
    DecorationTest::SetUp();
    document.reset(new ZDocument(ParseXML("<doctype name=\"d\">\n</doctype>\n"), &app));
    document->AddChildElement(Float(&app, 0.0f, 100.0f, 50.0f, "range"));
    document->AddChildElement(Discrete(&app, {"a", "b"}, 0, "choice"));
  }
  // The calls of one Draw of a view of `cls` (w x h) from those attributes, after it got the
  // document; lines and texts only.
  template <typename T>
  std::vector<std::string> Drawn(const char* cls, int width, int height, const std::string& attributes) {
    // The view stands in no window, so it is handed by hand what it needs: the document through a
    // message, then the recording context. Both must come before Draw, since the scales look up
    // their range element in that document.
    T view(ParseXML(ControlXML(cls, "v", 0, 0, width, height, "", attributes)), &app);
    boost::shared_ptr<ZMessage> bind(new ZMessage(ZDOCUMENTNEW));
    bind->AddItem("Document", boost::shared_ptr<ZDocument>(document));
    view.HandleZMessage(bind);
    boost::shared_ptr<LineRecorder> recorder(new LineRecorder);
    view.SetDrawingContext(recorder);
    view.Draw(view.GetBoundsRect());
    std::vector<std::string> kept;
    // Pen width records also begin with "Line ", hence the second comparison that drops them. The
    // kept calls stay in drawing order, which the tests of dark and light lines rely on.
    for (const std::string& call : recorder->calls)
      if (call.compare(0, 5, "Line ") == 0 && call.compare(0, 10, "Line width") != 0) kept.push_back(call);
      else if (call.compare(0, 5, "Text ") == 0 || call.compare(0, 7, "Bitmap ") == 0) kept.push_back(call);
    return kept;
  }
  static std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& prefix) {
    return Filter(calls, prefix);
  }

  boost::shared_ptr<ZDocument> document;
};

TEST_F(ZScaleViewsTest, TheGridDrawsADarkAndALightLineAtEachTick) {
  // Without the attribute the grid has three ticks. In a view 41 high they fall at 1, 20 and 39,
  // as in the TickY table, and each has its second line one row below the first. Zero and negative
  // counts draw nothing.
  struct Row {
    const char* attributes;
    std::vector<std::string> lines;
  } rows[] = {
      {"", {"Line 0,1 50,1", "Line 0,2 50,2", "Line 0,20 50,20", "Line 0,21 50,21", "Line 0,39 50,39", "Line 0,40 50,40"}},
      // One tick once divided by zero for its step; now it lies at y = 1.
      {" numticks=\"1\"", {"Line 0,1 50,1", "Line 0,2 50,2"}},
      {" numticks=\"0\"", {}},
      {" numticks=\"-3\"", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    EXPECT_EQ(Drawn<HorizTicks>("HorizTicksClass", 50, 41, row.attributes), row.lines);
  }
}

TEST_F(ZScaleViewsTest, AScaleLabelsItsTicksFromTheRangeElementTopDown) {
  std::vector<std::string> texts =
      Only(Drawn<VertScale>("VertScaleClass", 40, 101, " numticks=\"5\" rangeelement=\"range\""), "Text ");
  ASSERT_EQ(texts.size(), 5u);
  const char* labels[] = {"100", "75", "50", "25", "0"};
  // A text record gives the wording, then " in " and its box, so cutting there leaves "Text 100"
  // to compare without fixing the position of every label.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(texts[size_t(i)].substr(0, texts[size_t(i)].find(" in ")), std::string("Text ") + labels[i]);
  // The end labels are moved inside the view; all are centred between the tick and the far edge.
  EXPECT_NE(texts[0].find(" in 5,"), std::string::npos);
  // 39 is the last column of the 40-wide view, so the label's box runs from x = 5 to the far edge.
  EXPECT_NE(texts[0].find(",39,"), std::string::npos);
  EXPECT_NE(texts[0].find("align 0 wrapped"), std::string::npos);
}

TEST_F(ZScaleViewsTest, TheTickPositionPutsTheTicksOnTheirSide) {
  struct Row {
    const char* what;
    // With a tick length of 6 in a 40-wide view, left ticks run from 0 to 6 and right ones from
    // the last column, 39, back to 33. The two-sided scale draws the dark line on both sides
    // before the light ones, so its top tick takes four records.
    std::vector<std::string> first;  // the dark and light lines of the top tick
  } rows[] = {
      {"VertScaleClass", {"Line 0,1 6,1", "Line 0,2 6,2"}},
      {"VertScaleClass tickposition=\"left\"", {"Line 0,1 6,1", "Line 0,2 6,2"}},
      {"VertScaleClass tickposition=\"right\"", {"Line 39,1 33,1", "Line 39,2 33,2"}},
      {"LeftRightSpanScaleClass", {"Line 0,1 6,1", "Line 39,1 33,1", "Line 0,2 6,2", "Line 39,2 33,2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string what = row.what;
    // A row's text is the class name, optionally followed by a space and one attribute; it is
    // split at the first space, and the attribute is put back after a space to extend the list.
    const std::string cls = what.substr(0, what.find(' '));
    const std::string attributes = " ticklen=\"6\" rangeelement=\"range\"" +
                                   (what.find(' ') == std::string::npos ? "" : " " + what.substr(what.find(' ') + 1));
    std::vector<std::string> lines =
        cls == "VertScaleClass" ? Only(Drawn<VertScale>(cls.c_str(), 40, 60, attributes), "Line ")
                                : Only(Drawn<LeftRightSpanScale>(cls.c_str(), 40, 60, attributes), "Line ");
    // Keeps the top tick's lines only. If a scale drew fewer, resize fills up with empty strings
    // and the comparison fails.
    lines.resize(row.first.size());
    EXPECT_EQ(lines, row.first);
  }
}

TEST_F(ZScaleViewsTest, AScaleWithoutItsRangeElementDrawsNothing) {
  // The first case names no element, the second one that the document does not hold; both count as
  // having no range, which is not an error.
  for (const char* attributes : {"", " rangeelement=\"nowhere\""}) {
    SCOPED_TRACE(attributes);
    EXPECT_TRUE(Drawn<VertScale>("VertScaleClass", 40, 60, attributes).empty());
    EXPECT_TRUE(Drawn<LeftRightSpanScale>("LeftRightSpanScaleClass", 40, 60, attributes).empty());
  }
  // Here the element is found, but there are no ticks to draw.
  EXPECT_TRUE(Drawn<VertScale>("VertScaleClass", 40, 60, " numticks=\"0\" rangeelement=\"range\"").empty());
}

TEST_F(ZScaleViewsTest, ARangeElementThatIsNotAFloatElementRaises) {
  // "choice" is in the document but is discrete, so unlike a missing element it raises.
  EXPECT_THROW(Drawn<VertScale>("VertScaleClass", 40, 60, " rangeelement=\"choice\""), ZException);
}

TEST_F(ZScaleViewsTest, AnImageViewDrawsItsPictureAtTheCornerAndNothingWithoutOne) {
  // The record carries the picture's own 30 x 12, not the view's 40 x 20: it is not stretched to
  // fill the view.
  EXPECT_EQ(Drawn<DrawImage>("DrawImageClass", 40, 20, " imagefile=\"decor_logo.png\""),
            (std::vector<std::string>{"Bitmap 30x12 at 0,0"}));
  EXPECT_TRUE(Drawn<DrawImage>("DrawImageClass", 40, 20, "").empty());
}

}  // namespace

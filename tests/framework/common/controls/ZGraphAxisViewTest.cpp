#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkinSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "ZException.h"
#include "ZGraphAxisView.h"
#include "ZScrollBar.h"
#include "ZShape.h"
#include "corefoundation/Clock.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// One label the graph asked for: where, what it reads, and the box it answered.
struct Label {
  int32_t position;
  std::string text;
  ZRect box;
};

// The least a graph needs: the background, no plot, the overlay; it notes its labels and how often
// the overlay was built.
class PlainGraph : public ZGraphAxisView {
 public:
  using ZGraphAxisView::XTickLabelText;
  using ZGraphAxisView::YTickLabelText;
  using ZGraphAxisView::ZGraphAxisView;
  void Draw(const ZRect& rect) override {
    DrawAxes(rect);
    DrawGridOverlay(rect);
  }
  void DrawXLabels(const ZRect& rect) override {
    ++overlaysBuilt;
    xLabels.clear();
    ZGraphAxisView::DrawXLabels(rect);
  }
  void DrawYLabels(const ZRect& rect) override {
    yLabels.clear();
    ZGraphAxisView::DrawYLabels(rect);
  }
  ZRect DrawXTickLabel(int32_t position, int32_t index, float value, int32_t multiplier) override {
    const ZRect box = ZGraphAxisView::DrawXTickLabel(position, index, value, multiplier);
    xLabels.push_back(Label{position, XTickLabelText(index, value).ToStdString(), box});
    return box;
  }
  ZRect DrawYTickLabel(int32_t position, int32_t index, float value, int32_t multiplier) override {
    const ZRect box = ZGraphAxisView::DrawYTickLabel(position, index, value, multiplier);
    yLabels.push_back(Label{position, YTickLabelText(index, value, multiplier).ToStdString(), box});
    return box;
  }

  int overlaysBuilt = 0;
  std::vector<Label> xLabels, yLabels;
};

std::vector<std::string> Texts(const std::vector<Label>& labels) {
  std::vector<std::string> texts;
  for (const Label& label : labels) texts.push_back(label.text);
  return texts;
}

// Frame margins of the graphs that show labels: the graph is 240 x 140 at (0, 0) of its window,
// its frame (30, 10)-(230, 110).
const int kLeft = 30, kTop = 10, kRight = 230, kBottom = 110;
// With antialiasing off, a one-pixel line drawn along coordinate c fills the pixels at c, the
// ones that start there (before the pixel rule was mended, those at c - 1).
int On(int c) { return c; }
const char* const kFrame = "<rect name=\"graphframe\" left=\"30\" top=\"10\" width=\"200\" height=\"100\" />\n";

class ZGraphAxisViewTest : public ViewPaintingTest {
 protected:
  void SetUp() override {
    corefoundation::Clock::UseVirtualTime(0.0);
    window = MakeWindow(app, "", 300, 200);
    window->AttachViews();
    Make(10, 10, 200, 100, "");
  }
  void TearDown() override {
    graph.reset();
    window.reset();
    corefoundation::Clock::UseRealTime();
    ViewPaintingTest::TearDown();
  }
  // Replaces the graph with one made from this XML.
  void Make(int left, int top, int width, int height, const std::string& inner, const std::string& attributes = "") {
    if (graph) window->GetRootView()->RemoveSubview(graph);
    graph.reset(new PlainGraph(
        ParseXML("<view name=\"graph\"" + attributes + ">\n<rect name=\"bounds\" left=\"" + std::to_string(left) +
                 "\" top=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                 std::to_string(height) + "\" />\n" + inner + "</view>\n"),
        &app));
    window->GetRootView()->AddSubview(graph, false);
  }
  // The graph with the labelled frame, at the window's origin.
  void MakeFramed(const std::string& inner = "", const std::string& attributes = "") {
    Make(0, 0, 240, 140, kFrame + inner, attributes);
  }
  boost::shared_ptr<ZBitmap> Paint(const std::string& tag = "window") {
    boost::shared_ptr<ZBitmap> canvas = WatchedCanvas(300, 200, tag);
    window->InvalidateAll();
    PaintInto(*window, canvas, ZRect(0, 0, 300, 200));
    return canvas;
  }

  SkinBundle skins;
  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<PlainGraph> graph;
};

TEST_F(ZGraphAxisViewTest, ANewGraphHasTheDefaultAxesAndAnswersTheOriginZero) {
  EXPECT_EQ(graph->GetXAxisRange(), -10.0f);
  EXPECT_EQ(graph->GetXAxisOffset(), 0.0f);
  EXPECT_EQ(graph->GetYAxisRange(), 1.0f);
  EXPECT_EQ(graph->GetYAxisOffset(), 0.0f);
  EXPECT_EQ(graph->GetXTickCount(), 4);
  EXPECT_EQ(graph->GetYTickCount(), 5);
  EXPECT_EQ(graph->GetXDecimalPlaces(), 2);
  EXPECT_EQ(graph->GetGraphFrame(), graph->GetBoundsRect());
  EXPECT_EQ(graph->GetBoundsOrigin(), ZPoint(0, 0));
  EXPECT_THROW(graph->ExtractHeader(), ZException);
}

TEST_F(ZGraphAxisViewTest, EveryAxisSetterDropsTheOverlayEvenWithTheValueItHolds) {
  using Setter = void (ZGraphAxisView::*)(float);
  struct Row {
    const char* what;
    Setter set;
    float (ZGraphAxisView::*get)() const;
  } rows[] = {{"x range", &ZGraphAxisView::SetXAxisRange, &ZGraphAxisView::GetXAxisRange},
              {"x offset", &ZGraphAxisView::SetXAxisOffset, &ZGraphAxisView::GetXAxisOffset},
              {"y range", &ZGraphAxisView::SetYAxisRange, &ZGraphAxisView::GetYAxisRange},
              {"y offset", &ZGraphAxisView::SetYAxisOffset, &ZGraphAxisView::GetYAxisOffset}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Paint();
    ASSERT_TRUE(graph->HasGridOverlay());
    ASSERT_FALSE(graph->NeedsRedraw());
    ((*graph).*(row.set))(((*graph).*(row.get))());
    EXPECT_FALSE(graph->HasGridOverlay());
    EXPECT_TRUE(graph->NeedsRedraw());
  }
  struct ScaleRow {
    const char* what;
    void (ZGraphAxisView::*set)(float);
  } scales[] = {{"horizontal scale", &ZGraphAxisView::SetHorizontalScale},
                {"vertical scale", &ZGraphAxisView::SetVerticalScale}};
  for (const ScaleRow& row : scales) {
    SCOPED_TRACE(row.what);
    Paint();
    ((*graph).*(row.set))(1.0f);
    EXPECT_FALSE(graph->HasGridOverlay());
  }
}

TEST_F(ZGraphAxisViewTest, AScrollBarMovesTheGraphsOriginAndNotItsBounds) {
  boost::shared_ptr<ZScrollBar> bar(
      new ZScrollBar("bar", ZRect(10, 120, 210, 136), ZScrollBar::kHorizontal, boost::shared_ptr<ZMessage>(), &app));
  window->GetRootView()->AddSubview(bar, false);
  bar->SetTargetView(graph.get());
  const ZRect bounds = graph->GetBoundsRect();
  Paint();
  bar->SetValue(30.0f);
  EXPECT_EQ(graph->GetBoundsOrigin(), ZPoint(30, 0));
  EXPECT_EQ(graph->GetBoundsRect(), bounds);
  EXPECT_FALSE(graph->HasGridOverlay());
  bar->MouseWheel(ZPoint(5, 5), 0, ZScrollBar::kVerticalWheel, 2);
  EXPECT_EQ(graph->GetBoundsOrigin(), ZPoint(40, 0));
  bar->SetTargetView(nullptr);
}

TEST_F(ZGraphAxisViewTest, TheXMLKeysSetTheFrameTheTicksTheDecimalsAndTheStyles) {
  MakeFramed("<rect name=\"graphframe\" left=\"1\" top=\"2\" width=\"3\" height=\"4\" />\n" + std::string(kFrame) +
                 "<rect name=\"other\" left=\"0\" top=\"0\" width=\"9\" height=\"9\" />\n",
             " xaxisdecimalplaces=\"1\" yaxisdecimalplaces=\"3\" xaxisnumticks=\"3\" yaxisnumticks=\"2\""
             " xaxisstyle=\"minutes\" yaxisstyle=\"sideways\"");
  EXPECT_EQ(graph->GetGraphFrame(), ZRect(kLeft, kTop, kRight, kBottom));  // the last graphframe wins
  EXPECT_EQ(graph->GetXTickCount(), 3);
  EXPECT_EQ(graph->GetYTickCount(), 2);
  EXPECT_EQ(graph->GetXDecimalPlaces(), 1);
  EXPECT_EQ(graph->GetYDecimalPlaces(), 3);
  Paint();
  // x minutes: -10 x 3/4 = -7.5 s; y linear with three decimals: 2/3 and 1/3.
  EXPECT_EQ(Texts(graph->xLabels), (std::vector<std::string>{"0:-7", "0:-5", "0:-2"}));
  EXPECT_EQ(Texts(graph->yLabels), (std::vector<std::string>{"0.667", "0.333"}));
}

TEST_F(ZGraphAxisViewTest, TheDefaultAxesLabelTheirTicksFromTheRightAndFromTheTop) {
  MakeFramed();
  graph->SetYAxisRange(6.0f);
  graph->SetYAxisOffset(10.0f);
  Paint();
  // Frame 200 x 100: x ticks every 200 div 5 pixels, y ticks every 100 div 6.
  ASSERT_EQ(graph->xLabels.size(), 4u);
  EXPECT_EQ(Texts(graph->xLabels), (std::vector<std::string>{"-8.00", "-6.00", "-4.00", "-2.00"}));
  for (size_t i = 0; i < 4; ++i) {
    const Label& label = graph->xLabels[i];
    EXPECT_EQ(label.position, kLeft + 40 * int(i + 1));
    EXPECT_EQ(label.box.top, kBottom + 3);
    EXPECT_LE(std::abs((label.box.left + label.box.right) / 2 - label.position), 1) << label.text;
  }
  ASSERT_EQ(graph->yLabels.size(), 5u);
  EXPECT_EQ(Texts(graph->yLabels), (std::vector<std::string>{"15", "14", "13", "12", "11"}));
  for (size_t i = 0; i < 5; ++i) {
    const Label& label = graph->yLabels[i];
    EXPECT_EQ(label.position, kTop + 16 * int(i + 1));
    EXPECT_EQ(label.box.bottom, label.position);
    EXPECT_EQ(label.box.right, kLeft - 5);
  }
  // A negative y range counts its shares down from the offset.
  graph->SetYAxisRange(-6.0f);
  Paint();
  EXPECT_EQ(Texts(graph->yLabels), (std::vector<std::string>{"9", "8", "7", "6", "5"}));
}

TEST_F(ZGraphAxisViewTest, MinutesLabelsReadMinutesAndSeconds) {
  struct Row {
    const char* axis;
    float range;
    const char* text;
  } rows[] = {{"x", 150.0f, "1:15"}, {"x", 10.0f, "0:05"}, {"x", -150.0f, "-1:-15"},
              {"x", 0.0f, "0:00"},   {"y", 5.0f, "2:30"},  {"y", 150.0f, "75:0"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.axis) + " range " + std::to_string(row.range));
    // One tick per axis: it stands for half the range.
    MakeFramed("", " xaxisnumticks=\"1\" yaxisnumticks=\"1\" xaxisstyle=\"minutes\" yaxisstyle=\"minutes\"");
    if (row.axis[0] == 'x')
      graph->SetXAxisRange(row.range);
    else
      graph->SetYAxisRange(row.range);
    Paint();
    const std::vector<Label>& labels = row.axis[0] == 'x' ? graph->xLabels : graph->yLabels;
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, row.text);
  }
}

TEST_F(ZGraphAxisViewTest, ALogarithmicXAxisMarksTheDecadesAndSkipsLabelsThatWouldOverlap) {
  MakeFramed("", " xaxisstyle=\"logarithmic\" yaxisnumticks=\"0\"");
  graph->SetXAxisOffset(20.0f);
  graph->SetXAxisRange(19980.0f);
  boost::shared_ptr<ZBitmap> canvas = Paint();
  const std::vector<Label>& labels = graph->xLabels;
  ASSERT_GE(labels.size(), 4u);
  EXPECT_EQ(labels.front().text, "20");
  EXPECT_EQ(labels.front().position, 2);  // the mark at the left edge moves off the groove lines
  EXPECT_EQ(labels.front().box.left, kLeft + 2);
  // Each label starts right of the one before; those that would overlap it are skipped.
  EXPECT_EQ(Texts(labels), (std::vector<std::string>{"20", "50", "200", "600", "2K", "5K", "20K"}));
  for (size_t i = 1; i < labels.size(); ++i) EXPECT_GT(kLeft + labels[i].position, labels[i - 1].box.right);
  // 20K sits at the right edge: its box runs past the frame and it is not drawn.
  EXPECT_EQ(labels.back().text, "20K");
  EXPECT_EQ(labels.back().position, kRight - kLeft);
  EXPECT_GT(labels.back().box.right, kRight);
  for (int y = kBottom + 3; y < 140; ++y) EXPECT_EQ(PixelAt(*canvas, kRight + 2, y).a, 0) << y;
  // A white tick at the bottom of the frame for 100, log10(5) / 3 of the way across; none between.
  const int p100 = int(std::log10(5.0) / 3.0 * 200.0);
  EXPECT_EQ(PixelAt(*canvas, On(kLeft + p100), kBottom - 2), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(*canvas, On(kLeft + p100) + 3, kBottom - 2), (Pixel{0, 0, 0, 255}));
}

TEST_F(ZGraphAxisViewTest, ALogarithmicYAxisLabelsOneToFiveOnlyOnATallFrame) {
  struct Row {
    int height;
    std::vector<std::string> texts;
  } rows[] = {{100, {"", "", "", "", "", "100", "", "", "", "", "1K"}},
              {240, {"", "20", "30", "40", "50", "100", "200", "300", "400", "500", "1K"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.height);
    Make(0, 0, 240, row.height + 40,
         "<rect name=\"graphframe\" left=\"30\" top=\"10\" width=\"200\" height=\"" + std::to_string(row.height) +
             "\" />\n",
         " yaxisstyle=\"logarithmic\" xaxisnumticks=\"0\"");
    graph->SetYAxisOffset(10.0f);
    graph->SetYAxisRange(990.0f);
    Paint();
    // Decades 1 to 5 get a label; 10 is the offset itself and reads empty, and a frame under 200
    // pixels leaves all but the powers of ten empty. The labels hang below their grid lines.
    EXPECT_EQ(Texts(graph->yLabels), row.texts);
    ASSERT_FALSE(graph->yLabels.empty());
    EXPECT_EQ(graph->yLabels[0].position, 0);
    EXPECT_EQ(graph->yLabels.back().position, row.height);
    EXPECT_EQ(graph->yLabels.back().box.top, 10);
  }
}

// Old: a logarithmic axis took the logarithm of (offset + range) / offset whatever the two were, and
// an offset of 0 or below, or an end not above the offset, turned an infinite or NaN position
// into an integer. New: such an axis draws no ticks, grid or labels; the other axis is drawn.
TEST_F(ZGraphAxisViewTest, ALogarithmicAxisWithoutAPositiveSpanDrawsNothingOnThatAxis) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    float offset, range;
  } rows[] = {{"offset 0", 0.0f, 1000.0f},        {"negative offset", -10.0f, 1000.0f}, {"range 0", 10.0f, 0.0f},
              {"negative range", 100.0f, -50.0f}, {"NaN offset", nan, 1000.0f},         {"infinite range", 10.0f, inf}};
  for (const Row& row : rows) {
    for (const char* axis : {"x", "y"}) {
      SCOPED_TRACE(std::string(row.what) + " on " + axis);
      MakeFramed("", std::string(" ") + axis + "axisstyle=\"logarithmic\"");
      if (axis[0] == 'x') {
        graph->SetXAxisOffset(row.offset);
        graph->SetXAxisRange(row.range);
      } else {
        graph->SetYAxisOffset(row.offset);
        graph->SetYAxisRange(row.range);
      }
      boost::shared_ptr<ZBitmap> canvas = Paint(row.what);
      EXPECT_TRUE(axis[0] == 'x' ? graph->xLabels.empty() : graph->yLabels.empty());
      EXPECT_FALSE(axis[0] == 'x' ? graph->yLabels.empty() : graph->xLabels.empty());
      // Above the bottom groove x ticks only, four pixels into the frame y dashes only.
      if (axis[0] == 'x') {
        for (int x = kLeft + 3; x < kRight; ++x)
          ASSERT_EQ(PixelAt(*canvas, x, kBottom - 2), (Pixel{0, 0, 0, 255})) << x;
      } else {
        for (int y = kTop + 1; y < kBottom - 2; ++y)
          ASSERT_EQ(PixelAt(*canvas, kLeft + 4, y), (Pixel{0, 0, 0, 255})) << y;
      }
    }
  }
}

TEST_F(ZGraphAxisViewTest, NoTicksOnAnAxisLeavesItBareButKeepsTheGrooves) {
  struct Row {
    const char* attributes;
    bool xDrawn, yDrawn;
  } rows[] = {{" xaxisnumticks=\"0\"", false, true},
              {" yaxisnumticks=\"0\"", true, false},
              {" xaxisnumticks=\"0\" yaxisnumticks=\"0\"", false, false},
              {"", true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    MakeFramed("", row.attributes);
    boost::shared_ptr<ZBitmap> canvas = Paint(row.attributes);
    EXPECT_EQ(!graph->xLabels.empty(), row.xDrawn);
    EXPECT_EQ(!graph->yLabels.empty(), row.yDrawn);
    // The x tick at the top of the first grid line, and the y tick mark left of the frame.
    EXPECT_EQ(PixelAt(*canvas, On(kLeft + 40), kTop + 1),
              row.xDrawn ? (Pixel{255, 255, 255, 255}) : (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*canvas, kLeft - 3, On(kTop + 16)).a, row.yDrawn ? 255 : 0);
    EXPECT_EQ(PixelAt(*canvas, On(kLeft), 60), (Pixel{131, 131, 131, 255}));
    EXPECT_EQ(PixelAt(*canvas, 5, On(kBottom)), (Pixel{197, 197, 197, 255}));
  }
  // A scale that leaves less than one whole tick does the same; so does one that is no number.
  for (float scale : {0.2f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(scale);
    MakeFramed();
    graph->SetHorizontalScale(scale);
    Paint();
    EXPECT_TRUE(graph->xLabels.empty());
    EXPECT_FALSE(graph->yLabels.empty());
  }
}

TEST_F(ZGraphAxisViewTest, TheOverlayHoldsTicksDottedGridAndGrooveLines) {
  MakeFramed();
  boost::shared_ptr<ZBitmap> canvas = Paint();
  const Pixel black{0, 0, 0, 255}, white{255, 255, 255, 255}, grid{32, 32, 32, 255};
  struct Row {
    const char* what;
    int x, y;
    Pixel colour;
  } rows[] = {
      {"x tick at the top", On(kLeft + 40), kTop + 1, white},
      {"x tick at the bottom", On(kLeft + 40), kBottom - 2, white},
      {"a dash of the vertical grid", On(kLeft + 40), kTop + 4, grid},
      {"a gap of the vertical grid", On(kLeft + 40), kTop + 7, black},
      {"y tick, upper line", kLeft - 3, On(kTop + 16), {141, 141, 141, 255}},
      {"y tick, lower line", kLeft - 3, On(kTop + 17), {190, 190, 190, 255}},
      {"a dash of the horizontal grid", kLeft + 4, On(kTop + 16), grid},
      {"a gap of the horizontal grid", kLeft + 6, On(kTop + 16), black},
      {"groove 131 down the frame's left", On(kLeft), 60, {131, 131, 131, 255}},
      {"groove 152 left of it", On(kLeft - 1), 60, {152, 152, 152, 255}},
      {"groove 131 across the margin", 5, On(kBottom - 1), {131, 131, 131, 255}},
      {"groove 152 above it", 5, On(kBottom - 2), {152, 152, 152, 255}},
      {"groove 197 along the bottom", 100, On(kBottom), {197, 197, 197, 255}},
      {"groove 186 under it", 100, On(kBottom + 1), {186, 186, 186, 255}},
      {"groove 197 down the label margin", On(kLeft + 1), kBottom + 10, {197, 197, 197, 255}},
      {"groove 186 right of it", On(kLeft + 2), kBottom + 10, {186, 186, 186, 255}},
      {"groove 197 at the margin's top", 5, On(kTop), {197, 197, 197, 255}},
      {"groove 186 under it", 5, On(kTop + 1), {186, 186, 186, 255}},
      {"an empty corner", 2, 2, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) EXPECT_EQ(PixelAt(*canvas, row.x, row.y), row.colour) << row.what;
}

TEST_F(ZGraphAxisViewTest, EqualGradientColoursGiveAFlatBackgroundWithoutHighlight) {
  MakeFramed(
      "<color name=\"gradstartcolor\" red=\"10\" green=\"20\" blue=\"30\" />\n"
      "<color name=\"gradendcolor\" red=\"10\" green=\"20\" blue=\"30\" alpha=\"255\" />\n",
      " xaxisnumticks=\"0\" yaxisnumticks=\"0\"");
  boost::shared_ptr<ZBitmap> canvas = Paint();
  for (int y : {kTop, kTop + 7, kTop + 50, kBottom - 3})
    for (int x : {kLeft + 3, kLeft + 100, kRight - 1})
      EXPECT_EQ(PixelAt(*canvas, x, y), (Pixel{10, 20, 30, 255})) << x << "," << y;
}

TEST_F(ZGraphAxisViewTest, AGradientRunsFromTheStartColourAtTheBottomToTheEndColourAtTheTopUnderAGlare) {
  MakeFramed(
      "<color name=\"gradstartcolor\" red=\"0\" green=\"0\" blue=\"200\" />\n"
      "<color name=\"gradendcolor\" red=\"200\" green=\"0\" blue=\"0\" />\n",
      " xaxisnumticks=\"0\" yaxisnumticks=\"0\"");
  boost::shared_ptr<ZBitmap> canvas = Paint();
  const Pixel bottom = PixelAt(*canvas, kRight - 1, kBottom - 3), middle = PixelAt(*canvas, kRight - 1, kTop + 50);
  EXPECT_LE(bottom.r, 5);
  EXPECT_GE(bottom.b, 195);
  EXPECT_GT(middle.r, 60);
  EXPECT_GT(middle.b, 60);
  // Green comes from the white highlight alone: the glare band, brightest at row 7 and gone from
  // row 14 on, over the fainter ridges.
  const Pixel glare = PixelAt(*canvas, kRight - 1, kTop + 7), below = PixelAt(*canvas, kRight - 1, kTop + 20);
  EXPECT_GE(glare.g, below.g + 30);
  EXPECT_LE(below.g, 20);
  EXPECT_EQ(PixelAt(*canvas, kRight - 1, kTop + 50).a, 255);
}

// Every draw covers the graph frame with the background, so where that background is opaque the
// view tree paints nothing under the frame: a graph redrawn on every animation tick no longer has
// its parent's background drawn beneath it each time.
TEST_F(ZGraphAxisViewTest, TheFrameIsOpaqueWhereTheBackgroundIs) {
  struct Row {
    const char* what;
    const char* colours;
    bool opaque;
  } rows[] = {
      {"a gradient", "<color name=\"gradstartcolor\" red=\"0\" green=\"0\" blue=\"200\" />\n", true},
      {"a flat opaque colour",
       "<color name=\"gradstartcolor\" red=\"10\" green=\"20\" blue=\"30\" alpha=\"255\" />\n"
       "<color name=\"gradendcolor\" red=\"10\" green=\"20\" blue=\"30\" alpha=\"255\" />\n",
       true},
      {"a flat see-through colour",
       "<color name=\"gradstartcolor\" red=\"10\" green=\"20\" blue=\"30\" alpha=\"100\" />\n"
       "<color name=\"gradendcolor\" red=\"10\" green=\"20\" blue=\"30\" alpha=\"100\" />\n",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakeFramed(row.colours);
    EXPECT_EQ(graph->GetOpaqueShape().GetBounds(), row.opaque ? ZRect(kLeft, kTop, kRight, kBottom) : ZRect());
  }
}

TEST_F(ZGraphAxisViewTest, ChangesRebuildTheOverlayAtTheNextDrawAndNeverTheBackground) {
  MakeFramed("<color name=\"gradstartcolor\" red=\"0\" green=\"0\" blue=\"200\" />\n");
  Paint();
  Paint();
  ASSERT_EQ(graph->overlaysBuilt, 1);
  const boost::shared_ptr<ZBitmap> background = graph->GetBackground();
  ASSERT_TRUE(background);
  struct Row {
    const char* what;
    void (*change)(PlainGraph&);
  } rows[] = {{"x range", [](PlainGraph& g) { g.SetXAxisRange(-20.0f); }},
              {"y offset", [](PlainGraph& g) { g.SetYAxisOffset(3.0f); }},
              {"vertical scale", [](PlainGraph& g) { g.SetVerticalScale(2.0f); }},
              {"origin", [](PlainGraph& g) { g.SetBoundsOrigin(15, 0); }}};
  int built = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.change(*graph);
    EXPECT_EQ(graph->overlaysBuilt, built);  // not before the draw
    Paint(row.what);
    EXPECT_EQ(graph->overlaysBuilt, ++built);
    EXPECT_EQ(graph->GetBackground(), background);
  }
  // What the changes did: -20 over the ticks, scrolled 15 pixels left.
  EXPECT_EQ(graph->xLabels.front().text, "-16.00");
  EXPECT_EQ(graph->xLabels.front().position, kLeft + 40 - 15);
}

}  // namespace

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MorwickPitchGraph.h"
#include "ProductViewSupport.h"
#include "ZElement.h"
#include "ZException.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const Pixel kInput{250, 201, 103, 255};
const Pixel kOutput{250, 142, 99, 255};

// A graph of 460 x 200 whose frame (40, 0, 440, 180) holds the curves of the shipped document's
// "inputPitch" and "outputPitch", its range chosen by "sourceType" and its labels by an
// "axisType" of the test's own (0 note names, 1 Hz).
std::string GraphXML(const std::string& element) {
  return ControlXML("MorwickPitchGraphClass", "graph", 0, 0, 460, 200,
                    "<rect name=\"graphframe\" left=\"40\" top=\"0\" width=\"400\" height=\"180\" />\n" + element);
}
const char* const kAllElements =
    "<element inputPitch=\"inputPitch\" outputPitch=\"outputPitch\" />\n"
    "<element axisType=\"axisType\" pitchRange=\"sourceType\" />\n";

class MorwickPitchGraphTest : public ProductViewTest {
 protected:
  void SetUp() override {
    ProductViewTest::SetUp();
    MakeDocument(ShippedDoctypeWith(DiscreteXML("axisType", {"Notes", "Hz"})));
  }
  boost::shared_ptr<MorwickPitchGraph> ShowGraph(const std::string& element = kAllElements) {
    Show(GraphXML(element), 460, 200);
    return View<MorwickPitchGraph>("graph");
  }
  void Select(const char* name, int index) {
    Element(name)->SetDiscrete(index, false);
    Flush();
  }
  std::vector<std::string> LabelTexts(MorwickPitchGraph& graph) {
    std::vector<std::string> texts;
    for (const MorwickPitchGraph::YLabel& label : graph.GetYLabels()) texts.push_back(label.text.ToStdString());
    return texts;
  }
  void Sing(float input, float output, int ticks) {
    Element("inputPitch")->SetZFloat(input, true);
    Element("outputPitch")->SetZFloat(output, true);
    for (int tick = 0; tick < ticks; ++tick) Animate();
  }
};

TEST_F(MorwickPitchGraphTest, TheRangeElementChoosesTheFrequenciesAndTheAxisTypeTheLabels) {
  boost::shared_ptr<MorwickPitchGraph> graph = ShowGraph();
  struct Row {
    int range;
    float lowest, highest;
  } rows[] = {{0, 73, 1300}, {1, 73, 494}, {2, 165, 1300}, {3, 20, 330}, {4, 330, 2500}, {5, 10, 600}, {-1, 10, 600}};
  for (const Row& row : rows) {
    Select("sourceType", row.range);
    EXPECT_EQ(graph->GetLowestPitch(), row.lowest) << row.range;
    EXPECT_EQ(graph->GetHighestPitch(), row.highest) << row.range;
  }
  Select("axisType", 1);
  EXPECT_FALSE(graph->ShowsNoteNames());
  Select("sourceType", 4);
  EXPECT_EQ(LabelTexts(*graph), (std::vector<std::string>{"2138", "1776", "1415", "1053", "691"}));
  Select("sourceType", 7);
  EXPECT_EQ(LabelTexts(*graph), (std::vector<std::string>{"501", "403", "305", "206", "108"}));
  std::vector<int> rowsY;
  for (const MorwickPitchGraph::YLabel& label : graph->GetYLabels()) rowsY.push_back(label.y);
  EXPECT_EQ(rowsY, (std::vector<int>{30, 60, 90, 120, 150}));
  Select("axisType", 0);
  EXPECT_TRUE(graph->ShowsNoteNames());
  const std::vector<std::string> names = LabelTexts(*graph);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names.front(), "C#5");  // 10 + 590 * 12 / 13 Hz
  EXPECT_EQ(names.back(), "A1");   // 10 + 590 / 13 Hz
  Select("axisType", 5);
  EXPECT_FALSE(graph->ShowsNoteNames());
}

TEST_F(MorwickPitchGraphTest, AChangeOfAxisTypeOrRangeRebuildsTheOverlayAndRedrawsAtOnce) {
  boost::shared_ptr<MorwickPitchGraph> graph = ShowGraph();
  for (const char* name : {"axisType", "sourceType"}) {
    Paint(name);
    ASSERT_TRUE(graph->HasGridOverlay());
    window->redraws.clear();
    Select(name, 1);
    EXPECT_FALSE(graph->HasGridOverlay()) << name;
    EXPECT_FALSE(window->redraws.empty()) << name;
  }
}

TEST_F(MorwickPitchGraphTest, EachTickSamplesBothPitchesAndKeepsTheLast150) {
  boost::shared_ptr<MorwickPitchGraph> graph = ShowGraph();
  window->redraws.clear();
  Sing(200.0f, 220.0f, 3);
  EXPECT_EQ(graph->GetInputHistory(), (std::vector<float>{200, 200, 200}));
  EXPECT_EQ(graph->GetOutputHistory(), (std::vector<float>{220, 220, 220}));
  EXPECT_EQ(window->redraws.size(), 3u);
  EXPECT_EQ(window->redraws.back(), ZRect(40, 0, 440, 180));
  Sing(300.0f, 330.0f, 148);
  Sing(400.0f, 440.0f, 1);
  ASSERT_EQ(graph->GetInputHistory().size(), 150u);
  EXPECT_EQ(graph->GetInputHistory().front(), 200.0f);
  EXPECT_EQ(graph->GetInputHistory().back(), 400.0f);
  Sing(400.0f, 440.0f, 2);
  EXPECT_EQ(graph->GetInputHistory().size(), 150u);
  EXPECT_EQ(graph->GetOutputHistory().front(), 330.0f);
}

// Sampling used to read both pitch elements whether bound or not; a graph waits now until both are.
TEST_F(MorwickPitchGraphTest, SamplingWaitsUntilBothPitchElementsAreBound) {
  boost::shared_ptr<MorwickPitchGraph> graph =
      ShowGraph("<element inputPitch=\"inputPitch\" outputPitch=\"nosuchpitch\" />\n");
  window->redraws.clear();
  Sing(200.0f, 220.0f, 3);
  EXPECT_TRUE(graph->GetInputHistory().empty());
  EXPECT_TRUE(window->redraws.empty());
  CloseDocument();
  Sing(200.0f, 220.0f, 1);
  EXPECT_TRUE(graph->GetInputHistory().empty());
}

TEST_F(MorwickPitchGraphTest, TheCurvesEndAtTheRightEdgeAndWhatFallsOutsideTheFrameIsClipped) {
  boost::shared_ptr<MorwickPitchGraph> graph = ShowGraph();
  Select("sourceType", 4);  // 330 to 2500 Hz
  Sing(1415.0f, 0.0f, 30);  // input half-way up; output below the frame
  boost::shared_ptr<ZBitmap> picture = Paint("curves");
  // 30 samples start at 120/150 of the frame's width and run on to its right edge.
  EXPECT_EQ(PixelAt(*picture, 40 + 380, 90), kInput);
  EXPECT_EQ(PixelAt(*picture, 40 + 330, 90), kInput);
  EXPECT_FALSE(PixelAt(*picture, 40 + 300, 90) == kInput);
  for (int y = 181; y < 200; ++y) EXPECT_FALSE(PixelAt(*picture, 40 + 380, y) == kOutput) << y;
}

// The legend goes into the cached background once, as it is built, so it shows from the first
// redraw and its antialiased text stays as that draw shows it. It used to be stamped into the
// background again on every redraw, its text growing heavier and jagged, and to show only from
// the second redraw.
TEST_F(MorwickPitchGraphTest, TheLegendIsPaintedOnceAndLooksTheSameOnEveryRedraw) {
  ShowGraph();
  const int x = 40 + 293, y = 13;
  boost::shared_ptr<ZBitmap> first = Paint("first");
  EXPECT_EQ(PixelAt(*first, x, y), kInput);
  EXPECT_EQ(PixelAt(*first, x, y + 11), kOutput);
  boost::shared_ptr<ZBitmap> later;
  for (int redraw = 0; redraw < 5; ++redraw) later = Paint("later");
  // "INPUT PITCH" and "OUTPUT PITCH": the text right of the swatches, row by row.
  int inked = 0;
  for (int row = 8; row < 30; ++row)
    for (int column = 40 + 300; column < 40 + 400; ++column) {
      const Pixel once = PixelAt(*first, column, row);
      ASSERT_EQ(PixelAt(*later, column, row), once) << column << "," << row;
      inked += once.r > 220 && once.g > 220 && once.b > 220;
    }
  EXPECT_GT(inked, 20) << "white legend text";
}

// A sample without a pitch (0 Hz: nothing detected) draws nothing: the curve breaks there and
// goes on at the next pitched sample, and a history that ends unpitched has no run to the right
// edge. Plotted, such samples drew a line along the frame's bottom.
TEST_F(MorwickPitchGraphTest, SamplesWithoutAPitchDrawNoCurve) {
  boost::shared_ptr<MorwickPitchGraph> graph = ShowGraph();
  Select("sourceType", 4);  // 330 to 2500 Hz: 1415 Hz half-way up, row 90
  Sing(1415.0f, 1415.0f, 50);  // samples 0 to 49 of 150: x 40 + 0 ... 40 + 131
  Sing(0.0f, 0.0f, 50);        // samples 50 to 99: x 40 + 133 ... 40 + 264
  Sing(1415.0f, 1415.0f, 30);  // samples 100 to 129: x 40 + 267 ... 40 + 344
  Sing(0.0f, 0.0f, 20);        // the newest 20 samples: no pitch
  boost::shared_ptr<ZBitmap> picture = Paint("gaps");
  EXPECT_EQ(PixelAt(*picture, 40 + 60, 90), kOutput);
  EXPECT_EQ(PixelAt(*picture, 40 + 300, 90), kOutput);
  for (int x = 40 + 140; x < 40 + 260; ++x) EXPECT_FALSE(PixelAt(*picture, x, 90) == kOutput) << "the gap at " << x;
  for (int x = 40 + 350; x < 440; ++x) EXPECT_FALSE(PixelAt(*picture, x, 90) == kOutput) << "after the last pitch at " << x;
  // Nothing of either colour near the frame's bottom edge, where 0 Hz would be plotted.
  for (int y = 170; y < 200; ++y)
    for (int x = 40; x < 440; x += 3) {
      const Pixel p = PixelAt(*picture, x, y);
      ASSERT_FALSE(p == kOutput || p == kInput) << x << "," << y;
    }
}

// The graph plots what its elements hold, the read-outs' defaults (100 Hz, before the engine has
// measured a block) included: an idle editor shows them near the frame's bottom, as the scale
// keyboard shows the notes its elements hold.
TEST_F(MorwickPitchGraphTest, ReadOutsAtTheirDefaultAreSampledAsTheyAre) {
  boost::shared_ptr<MorwickPitchGraph> graph = ShowGraph();
  const float inputDefault = Element("inputPitch")->GetZFloatDefault();
  const float outputDefault = Element("outputPitch")->GetZFloatDefault();
  ASSERT_EQ(inputDefault, 100.0f);
  Sing(inputDefault, outputDefault, 5);
  EXPECT_EQ(graph->GetInputHistory(), std::vector<float>(5, 100.0f));
  EXPECT_EQ(graph->GetOutputHistory(), std::vector<float>(5, 100.0f));
  // 100 Hz in the normal range, 73 to 1300 Hz, over a frame 180 high: row
  // trunc(180 - 27 / 1227 x 180) = 176, in the newest samples' run to the frame's right edge.
  boost::shared_ptr<ZBitmap> picture = Paint("defaults");
  int drawn = 0;
  for (int x = 40 + 390; x < 440; ++x) drawn += PixelAt(*picture, x, 176) == kOutput;
  EXPECT_GT(drawn, 5);
}

// A second document message used to observe the two discrete elements once more; the elements
// found before are let go first now, and none is observed after closing or destruction.
TEST_F(MorwickPitchGraphTest, TheGraphObservesTheDiscreteElementsOnceAndNothingAfterClosingOrDestruction) {
  boost::shared_ptr<MorwickPitchGraph> graph = ShowGraph();
  auto observing = [&](const char* name, ZHandler* handler) {
    int count = 0;
    boost::shared_ptr<ZElement> element = Element(name);
    for (int i = 0; i < element->CountObservers(); ++i) count += element->GetObserver(i) == handler ? 1 : 0;
    return count;
  };
  GiveDocument();
  EXPECT_EQ(observing("axisType", graph.get()), 1);
  EXPECT_EQ(observing("sourceType", graph.get()), 1);
  EXPECT_EQ(observing("inputPitch", graph.get()), 0);
  // Detached from its element, the graph no longer observes the two but still holds what it reads.
  graph->DetachFromElement();
  EXPECT_EQ(observing("axisType", graph.get()), 0);
  EXPECT_EQ(observing("sourceType", graph.get()), 0);
  Sing(200.0f, 220.0f, 1);
  EXPECT_EQ(graph->GetInputHistory().back(), 200.0f);
  GiveDocument();
  EXPECT_EQ(observing("axisType", graph.get()), 1);
  CloseDocument();
  EXPECT_EQ(observing("axisType", graph.get()), 0);
  EXPECT_EQ(observing("sourceType", graph.get()), 0);
  GiveDocument();
  ZHandler* gone = graph.get();
  graph.reset();
  window.reset();
  EXPECT_EQ(observing("axisType", gone), 0);
  EXPECT_EQ(observing("sourceType", gone), 0);
}

}  // namespace

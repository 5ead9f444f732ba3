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

TEST_F(MorwickPitchGraphTest, TheLegendShowsFromTheSecondRedrawOn) {
  ShowGraph();
  const int x = 40 + 293, y = 13;
  EXPECT_FALSE(PixelAt(*Paint("first"), x, y) == kInput);
  EXPECT_EQ(PixelAt(*Paint("second"), x, y), kInput);
  EXPECT_EQ(PixelAt(*Paint("third"), x, y + 11), kOutput);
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

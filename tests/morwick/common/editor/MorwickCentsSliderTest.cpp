#include <boost/shared_ptr.hpp>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MorwickCentsSlider.h"
#include "ProductViewSupport.h"
#include "ZElement.h"
#include "ZException.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A cents slider of `width` x 40 bound to the shipped document's "PitchShift" (-1200 to 1200).
std::string SliderXML(int width, const std::string& attributes, const std::string& element = "<element target=\"PitchShift\" />\n") {
  return ControlXML("MorwickCentsSliderClass", "cents", 0, 0, width, 40, element, attributes);
}

class MorwickCentsSliderTest : public ProductViewTest {
 protected:
  boost::shared_ptr<MorwickCentsSlider> ShowSlider(int width, const std::string& attributes,
                                                   const std::string& element = "<element target=\"PitchShift\" />\n") {
    Show(SliderXML(width, attributes, element), width, 40);
    return View<MorwickCentsSlider>("cents");
  }
  float Cents() { return Element("PitchShift")->GetZFloat(); }
};

TEST_F(MorwickCentsSliderTest, AValueSetWithTheMouseSnapsToWholeSemitonesUnlessControlIsHeld) {
  // A track of 240 pixels from x 0 (thumbrange), grabbed at its left edge.
  boost::shared_ptr<MorwickCentsSlider> slider = ShowSlider(300, " thumbsize=\"10\" thumbrange=\"240\"");
  ASSERT_EQ(slider->GetTrackLength(), 240);
  struct Row {
    int x;
    int mods;
    float cents;
  } rows[] = {
      {130, 1, 100.0f}, {125, 1, 100.0f},  // 50 rounds away from zero
      {114, 1, -100.0f}, {6, 1, -1100.0f}, {300, 1, 1200.0f}, {0, 1, -1200.0f}, {-40, 1, -1200.0f},
      {125, 1 | 16, 50.0f},  // control: continuous
      {114, 1 | 16, -60.0f},  {125, 1 | 2, 100.0f},  // shift snaps as any other key
  };
  for (const Row& row : rows) {
    slider->SetValueFromPoint(ZPoint(row.x, 5), row.mods);
    EXPECT_FLOAT_EQ(Cents(), row.cents) << row.x << " mods " << row.mods;
  }
}

TEST_F(MorwickCentsSliderTest, LimitsThatAreNoWholeSemitoneAreReachedAtTheEnds) {
  boost::shared_ptr<MorwickCentsSlider> slider = ShowSlider(300, " thumbsize=\"10\" thumbrange=\"240\"");
  Element("PitchShift")->SetRange(-1150.0f, 1130.0f, true);
  Flush();
  slider->ElementAttached();
  struct Row {
    int x;
    float cents;
  } rows[] = {{10, -1100.0f}, {0, -1150.0f}, {240, 1100.0f}, {260, 1130.0f}};
  for (const Row& row : rows) {
    slider->SetValueFromPoint(ZPoint(row.x, 5), 1);
    EXPECT_FLOAT_EQ(Cents(), row.cents) << row.x;
  }
}

TEST_F(MorwickCentsSliderTest, WithoutAnElementTheSliderIsStillRedrawn) {
  boost::shared_ptr<MorwickCentsSlider> slider = ShowSlider(300, " thumbsize=\"10\" thumbrange=\"240\"", "");
  window->redraws.clear();
  slider->SetValueFromPoint(ZPoint(130, 5), 1);
  EXPECT_FALSE(window->redraws.empty());
  EXPECT_FLOAT_EQ(Cents(), 0.0f);
}

TEST_F(MorwickCentsSliderTest, TicksStandAtWholePixelsOfAFractionalSpacingAndTheLabelsNameIntervals) {
  std::vector<int> ticks;
  for (int mark = 0; mark < 25; ++mark) ticks.push_back(MorwickCentsSlider::TickX(mark, 25, 250, 5));
  EXPECT_EQ(ticks, (std::vector<int>{5, 14, 24, 34, 44, 54, 64, 74, 84, 94, 104, 114, 124, 134, 144, 154, 164, 174, 184,
                                     194, 204, 214, 224, 234, 244}));
  std::vector<std::string> labels;
  for (int mark = 0; mark < 27; ++mark)
    if (!MorwickCentsSlider::MarkLabel(mark).ToStdString().empty())
      labels.push_back(std::to_string(mark) + " " + MorwickCentsSlider::MarkLabel(mark).ToStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"0 -8VA", "5 P5", "8 M3", "12 0", "16 M3", "19 P5", "24 +8VA"}));
  // One mark stands at the thumb size instead of dividing by zero.
  EXPECT_EQ(MorwickCentsSlider::TickX(0, 1, 250, 5), 5);
}

// The labels are laid out for one mark a semitone over two octaves, so both shipped editors give
// each cents slider kLabelledMarks marks. Mended: they gave 9, and the slider read "-8VA", "P5",
// "M3" with the octave's end labelled "M3".
TEST(MorwickCentsSliderResources, TheShippedEditorsGiveEachCentsSliderItsLabelledMarks) {
  for (const char* file : {"morwick_rtas_view.xml", "morwick_auview.xml"}) {
    SCOPED_TRACE(file);
    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/resources/" + file);
    ASSERT_TRUE(in) << "the resource is missing";
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    // Each cents slider's name and its "numberscalemarks", in the order they are declared.
    const std::string opening = "<view class=\"MorwickCentsSliderClass\" name=\"";
    std::vector<std::string> found;
    for (size_t at = xml.find(opening); at != std::string::npos; at = xml.find(opening, at + 1)) {
      const size_t name = at + opening.size(), end = xml.find('>', at);
      const size_t marks = xml.find("numberscalemarks=\"", at);
      const std::string count = marks < end ? xml.substr(marks + 18, xml.find('"', marks + 18) - marks - 18) : "none";
      found.push_back(xml.substr(name, xml.find('"', name) - name) + " " + count);
    }
    const std::string marks = std::to_string(int(MorwickCentsSlider::kLabelledMarks));
    EXPECT_EQ(found, (std::vector<std::string>{"pitchShift " + marks, "formantShift " + marks}));
  }
}

TEST_F(MorwickCentsSliderTest, TheScaleShowsTicksAndCentresZeroOnItsTick) {
  boost::shared_ptr<MorwickCentsSlider> slider =
      ShowSlider(250, " thumbsize=\"5\" thumbheight=\"10\" numberscalemarks=\"25\" drawscaletext=\"true\"");
  Paint("scale");
  boost::shared_ptr<ZBitmap> scale = slider->GetIntervalScale();
  ASSERT_TRUE(scale);
  EXPECT_FALSE(slider->GetScaleImage());
  // Ticks from y 8 down to the labels, dark on the tick's x, light beside it.
  for (int x : {5, 14, 124, 244}) {
    EXPECT_GT(PixelAt(*scale, x, 12).a, 0) << x;
    EXPECT_EQ(PixelAt(*scale, x, 7).a, 0) << x;
  }
  EXPECT_EQ(PixelAt(*scale, 10, 12).a, 0);
  // "0" is centred on x 124: the ink of the bottom rows spreads evenly about it.
  int left = 250, right = -1;
  for (int y = 25; y < 40; ++y)
    for (int x = 110; x < 140; ++x)
      if (PixelAt(*scale, x, y).a > 0 && x != 124 && x != 125) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LE(left, right);
  EXPECT_NEAR((left + right) / 2.0, 124.5, 1.5);
}

TEST_F(MorwickCentsSliderTest, WithTextOffTheTicksReachTheBottomAndNoLabelIsDrawn) {
  boost::shared_ptr<MorwickCentsSlider> slider =
      ShowSlider(250, " thumbsize=\"5\" thumbheight=\"10\" numberscalemarks=\"25\" drawscaletext=\"false\"");
  Paint("no text");
  boost::shared_ptr<ZBitmap> scale = slider->GetIntervalScale();
  ASSERT_TRUE(scale);
  EXPECT_GT(PixelAt(*scale, 124, 39).a, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 250; ++x)
      if (PixelAt(*scale, x, y).a > 0) {
        // Only the columns of a tick's two lines carry ink: the dark one on the tick's column,
        // the light one on the next.
        bool onTick = false;
        for (int mark = 0; mark < 25; ++mark) {
          const int tick = MorwickCentsSlider::TickX(mark, 25, 250, 5);
          onTick = onTick || x == tick || x == tick + 1;
        }
        ASSERT_TRUE(onTick) << x << "," << y;
      }
}

TEST_F(MorwickCentsSliderTest, AVerticalCentsSliderRaisesAtItsFirstScaleDrawingOnly) {
  boost::shared_ptr<MorwickCentsSlider> slider =
      ShowSlider(40, " orient=\"vertical\" thumbsize=\"5\" numberscalemarks=\"25\"");
  try {
    slider->DrawScale(slider->GetBoundsRect());
    ADD_FAILURE();
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -2);
    EXPECT_EQ(e.GetMessage().ToStdString(), "No Support for Vertical MorwickCentsSlider");
  }
  EXPECT_NO_THROW(slider->DrawScale(slider->GetBoundsRect()));
}

}  // namespace

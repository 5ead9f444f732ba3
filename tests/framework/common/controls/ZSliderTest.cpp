/*
 * Checks a slider bound to a float element: its track length, the mapping of points to values, the
 * mouse and the wheel, what it draws and the XML it writes. Show builds a window with one slider
 * from XML, binds it to the current element and pumps, and a test may call it again for another
 * shape. Mouse sends events through the window, while some tests call the slider directly. With a
 * 10-pixel thumb and a length of 200, the start of the thumb travels 200 - 20 = 180 pixels for the
 * whole range of the element, and most expected values follow from that.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZElement.h"
#include "ZMouseMods.h"
#include "ZSlider.h"
#include "ZStandardCreator.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Records the lines the slider strokes, with the pen colour each was drawn in.
class LineContext : public RecordingContext {
 public:
  // Remembers the colour for the next line and passes it on, so the base context still sees the
  // change.
  OSStatus SetForeColor(const ZColor& c) override {
    pen = c;
    return RecordingContext::SetForeColor(c);
  }
  // Goes through the overload below, so a line is recorded the same way whichever form the slider
  // calls.
  void DrawLine(const ZPoint& a, const ZPoint& b) override { DrawLine(a.x, a.y, b.x, b.y); }
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    // One entry reads like "5,10-205,10 100,100,100,128": start, end, then the pen colour. The
    // line is not passed on to the base context.
    lines.push_back(std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                    std::to_string(y2) + " " + ColorText(pen));
  }
  ZColor pen{0, 0, 0, 0};
  std::vector<std::string> lines;
};

class ZSliderTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The slider has no creator of its own; subclasses register theirs.
    app.GetClassRegistry()->Register("TestSliderClass", new ZStandardCreator<ZSlider>(&app));
  }
  void TearDown() override {
    window.reset();
    slider.reset();
    ControlTest::TearDown();
  }
  // A slider at (0, 0) of a window, `width` x `height`, bound to `element`.
  void Show(int width, int height, const std::string& attributes, const std::string& inner = "") {
    // Binds whatever `element` holds now, so a test with another range has to replace it before
    // the call.
    window = MakeWindow(app, ControlXML("TestSliderClass", "s", 0, 0, width, height, inner, attributes), 300, 300);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "s"));
    slider = boost::dynamic_pointer_cast<ZSlider>(view);
    ASSERT_TRUE(slider);
    slider->SetElement(element);
    Pump();
  }
  void Pump() { test::Pump(app, {element}); }
  void Mouse(int what, ZPoint p, uint32_t mods = 1) { window->HandleZMessage(MouseMessage(what, p, mods)); }

  ViewApp app;
  boost::shared_ptr<ZElement> element = Float(&app, 0.0f, 100.0f, 50.0f);
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZSlider> slider;
};

TEST_F(ZSliderTest, TheTrackLengthIsTheThumbRangeOrTheFrameLessTwoThumbs) {
  // A thumbrange above 0 wins over the frame, even when it is longer than the frame, and 0 counts
  // as not given. Without a thumbsize the size is -1, so "less two thumbs" adds 2: 200 becomes 202
  // and a height of 150 becomes 152.
  struct Row {
    int width, height;
    const char* attributes;
    int length;
  } rows[] = {
      {200, 20, " thumbsize=\"10\"", 180},
      {200, 20, " thumbsize=\"10\" thumbrange=\"120\"", 120},
      {50, 20, " thumbsize=\"10\" thumbrange=\"120\"", 120},
      {200, 20, " thumbsize=\"10\" thumbrange=\"0\"", 180},
      {200, 20, "", 202},
      {20, 150, " orient=\"vertical\"", 152},
      {200, 20, " orient=\"Vertical\"", 202},  // not "vertical": stays horizontal
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    Show(row.width, row.height, row.attributes);
    EXPECT_EQ(slider->GetTrackLength(), row.length);
  }
}

TEST_F(ZSliderTest, PointsMapToValuesThatFollowTheThumbAndStopAtTheEnds) {
  Show(200, 20, " thumbsize=\"10\"");
  // The value 50 is half of 0..100, so the thumb starts at 180 x 0.5 = 90.
  EXPECT_EQ(slider->GetThumbRect(), ZRect(90, 0, 100, 10));
  // There has been no press, so no grip is taken off and the point is where the thumb starts: 90
  // of 180 gives 50. A vertical slider has its maximum at the top, so y = 45 gives (180 - 45) /
  // 180 = 75 percent. Points beyond the track stop at the nearer end.
  struct Row {
    const char* orient;
    ZPoint point;
    float value;
  } rows[] = {
      {"horizontal", {0, 5}, 0},     {"horizontal", {90, 5}, 50},    {"horizontal", {-40, 5}, 0},
      {"horizontal", {500, 5}, 100}, {"vertical", {5, 0}, 100},      {"vertical", {5, 180}, 0},
      {"vertical", {5, -3}, 100},    {"vertical", {5, 999}, 0},      {"vertical", {5, 45}, 75},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.orient) + " " + std::to_string(row.point.x) + "," + std::to_string(row.point.y));
    const bool vertical = std::string(row.orient) == "vertical";
    Show(vertical ? 20 : 200, vertical ? 200 : 20, std::string(" thumbsize=\"10\" orient=\"") + row.orient + "\"");
    slider->SetValueFromPoint(row.point, 1);
    EXPECT_FLOAT_EQ(element->GetZFloat(), row.value);
  }
}

TEST_F(ZSliderTest, AClickOnTheThumbKeepsItsGripAndOneOutsideCentresIt) {
  // The thumb covers 90..100 at the value 50; L = 180 pixels for 0..100.
  struct Row {
    int x;
    int grab;
    // Both edges, 90 and 100, count as on the thumb: the grip is the distance from 90 and the
    // value stays. One pixel outside, the thumb is centred on the pointer with a grip of 5, so 101
    // puts its start at 96 and 89 puts it at 84.
    float value;
  } rows[] = {{93, 3, 50}, {100, 10, 50}, {90, 0, 50}, {101, 5, 96.0f / 180.0f * 100.0f}, {89, 5, 84.0f / 180.0f * 100.0f}};
  Show(200, 20, " thumbsize=\"10\"");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    // Puts the thumb back at 90..100, because the drag of the row before moved it.
    element->SetZFloat(50.0f, true);
    Mouse(ZMOUSEDOWN, ZPoint(row.x, 5));
    EXPECT_EQ(slider->GetGrabOffset(), row.grab);
    EXPECT_NEAR(element->GetZFloat(), row.value, 1e-4);
    EXPECT_TRUE(window->IsTrackingView(slider.get()));
    // 18 pixels are a tenth of the 180-pixel track, so the move adds 10 units. The release sets a
    // value too: at 36 pixels from the press it adds 20.
    Mouse(ZMOUSEMOVED, ZPoint(row.x + 18, 5));
    EXPECT_NEAR(element->GetZFloat(), row.value + 10.0f, 1e-4);
    Mouse(ZMOUSEUP, ZPoint(row.x + 36, 5));
    EXPECT_NEAR(element->GetZFloat(), row.value + 20.0f, 1e-4);
    EXPECT_FALSE(window->IsTrackingView(slider.get()));
  }
}

TEST_F(ZSliderTest, OnlyADragOrAnOptionClickSetsAValueOnRelease) {
  Show(200, 20, " thumbsize=\"10\"");
  element->SetZFloatDefault(20.0f);
  Mouse(ZMOUSEUP, ZPoint(150, 5));  // no drag under way
  EXPECT_FLOAT_EQ(element->GetZFloat(), 50);
  // With the option key the press starts no drag and leaves the value alone; it is the release
  // that sets the element to its default of 20.
  Mouse(ZMOUSEDOWN, ZPoint(150, 5), kMouseModAlways | kMouseModOption);
  EXPECT_FLOAT_EQ(element->GetZFloat(), 50);
  EXPECT_FALSE(window->IsTrackingView(slider.get()));
  Mouse(ZMOUSEUP, ZPoint(150, 5), kMouseModAlways | kMouseModOption);
  EXPECT_FLOAT_EQ(element->GetZFloat(), 20);
}

TEST_F(ZSliderTest, TheWheelMovesByPercentOfTheRangeEitherWay) {
  element = Float(&app, -1200.0f, 1200.0f, 0.0f);
  Show(200, 20, " thumbsize=\"10\"");
  struct Row {
    // The range spans 2400, so one percent is 24 and a delta of 3 moves by 72. Axis 1 raises the
    // value and axis 0 lowers it. From 1190 or -1190 the step would pass the end, so it stops at
    // 1200 or -1200.
    float from;
    uint16_t axis;
    int delta;
    float after;
  } rows[] = {{0, 1, 3, 72}, {0, 0, 3, -72}, {1190, 1, 3, 1200}, {-1190, 0, 3, -1200}};
  for (const Row& row : rows) {
    element->SetZFloat(row.from, true);
    slider->MouseWheel(ZPoint(5, 5), 1, row.axis, row.delta);
    EXPECT_FLOAT_EQ(element->GetZFloat(), row.after) << row.from << " axis " << row.axis;
  }
}

// Old: a track of no length or an element whose minimum equals its maximum divided by zero and
// wrote a value that was not a number; one scale mark divided by zero marks less one. New: such a
// slider leaves the value as it is, and one mark stands at the start of the track.
TEST_F(ZSliderTest, NoTrackOrNoRangeLeavesTheValueAndOneMarkStandsAtTheStart) {
  // Widths of 20 and 10 leave a track of 0 and of -10 pixels once two thumbs are taken off. The
  // last row has a track of 180 pixels but a range of no width.
  struct Row {
    float min, max;
    int width;
  } rows[] = {{0, 100, 20}, {0, 100, 10}, {5, 5, 200}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    element = Float(&app, row.min, row.max, row.min);
    Show(row.width, 20, " thumbsize=\"10\" numberscalemarks=\"1\"");
    Mouse(ZMOUSEDOWN, ZPoint(3, 5));
    Mouse(ZMOUSEMOVED, ZPoint(8, 5));
    Mouse(ZMOUSEUP, ZPoint(9, 5));
    slider->SetValueFromPoint(ZPoint(1, 1), 1);
    EXPECT_FLOAT_EQ(element->GetZFloat(), row.min);
    EXPECT_TRUE(std::isfinite(float(slider->GetThumbRect().left)));
  }
  // Draws the slider of the last row, which has the full width of 200 and one scale mark.
  boost::shared_ptr<LineContext> context(new LineContext);
  slider->SetDrawingContext(context);
  slider->DrawScale(slider->GetBoundsRect());
  // A mark is two strokes, a dark one and a light one a pixel to its right. It stands at x = 5,
  // half a thumb in from the edge, and runs from y = 12 to the bottom of the frame.
  EXPECT_EQ(context->lines, (std::vector<std::string>{"5,12-5,20 100,100,100,128", "6,12-6,20 200,200,200,128"}));
}

TEST_F(ZSliderTest, TrackMarksAndThumbAreDrawnInOrderWithTheirColours) {
  // With a width of 210 the marks run from 5 to 205, half a thumb in from either edge. Five marks
  // make four gaps of 200 / 4 = 50.
  Show(210, 20, " thumbsize=\"10\" numberscalemarks=\"5\"");
  boost::shared_ptr<LineContext> context(new LineContext);
  slider->SetDrawingContext(context);
  slider->Draw(slider->GetBoundsRect());
  std::vector<std::string> marks;
  // Keeps the x of each dark mark stroke: marks are the lines that start at y = 12, and the light
  // partner of each is left out by its colour.
  for (const std::string& line : context->lines)
    if (line.find("-") != std::string::npos && line.find(",12-") != std::string::npos &&
        line.find("200,200,200") == std::string::npos)
      marks.push_back(line.substr(0, line.find(',')));
  EXPECT_EQ(marks, (std::vector<std::string>{"5", "55", "105", "155", "205"}));
  ASSERT_GE(context->lines.size(), 2u);
  // The groove of the track is stroked before anything else, again as a dark line with a light one
  // beside it.
  EXPECT_EQ(context->lines[0], "5,10-205,10 100,100,100,128");
  EXPECT_EQ(context->lines[1], "5,11-205,11 200,200,200,128");
  // The triangle last, centred at 190 x 0.5 + 10 = 105.
  EXPECT_EQ(context->lines.back(), "105,15-100,5 0,0,0,255");
}

TEST_F(ZSliderTest, AVerticalTrailRisesFromTheTrackBottomToTheThumbAndTheXMLWritesBack) {
  Show(20, 200, " thumbsize=\"10\" orient=\"vertical\"",
       BitmapXML("thumb", "small.png") + "<color type=\"enabledtrail\" red=\"10\" green=\"20\" blue=\"30\" />\n");
  // The XML gives no alpha, and the colour is read as fully opaque.
  EXPECT_EQ(*slider->GetEnabledTrailColour(), (ZColor{10, 20, 30, 255}));
  boost::shared_ptr<LineContext> context(new LineContext);
  slider->SetDrawingContext(context);
  slider->Draw(slider->GetBoundsRect());
  // Thumb top: 180 x 0.5 = 90; the trail ends half a thumb below it.
  EXPECT_EQ(context->lines.back(), "10,195-10,95 10,20,30,255");
  // With a thumb bitmap the picture is drawn at the corner of the thumb's rectangle, and the last
  // line stroked is the trail, not the triangle seen with no bitmap.
  EXPECT_EQ(context->Only("Bitmap"), (std::vector<std::string>{"Bitmap 8x4 at 0,90"}));

  boost::shared_ptr<ZXMLElement> header = slider->ExtractHeader();
  // The header names the slider's own class, not the name it was registered under for this test.
  // The thumbheight of -1 stands for an attribute the XML did not give.
  EXPECT_STREQ(header->GetAttribute("class"), "ZSliderClass");
  EXPECT_STREQ(header->GetAttribute("thumbheight"), "-1");
  EXPECT_STREQ(header->GetAttribute("orient"), "vertical");
  // ExtractBody adds its children to the header it is handed. Only the bitmap that was given is
  // written.
  slider->ExtractBody(header);
  ASSERT_EQ(header->CountNamedChildren("bitmap"), 1);
  EXPECT_TRUE(header->GetNamedChild("bitmap", 0)->AttributeEquals("type", "thumb"));
}

}  // namespace

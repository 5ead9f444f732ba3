/*
 * Checks the two things a metal slider draws beneath its thumb: the groove and the scale of ticks
 * and labels. Most scale tests call RenderScale on a ScaleRecorder, which turns lines and labels
 * into strings, so exact positions and colours can be compared without reading pixels. The groove
 * test paints the window into a GrooveContext that logs strokes the same way. The last tests paint
 * a real canvas to follow the scale image the slider keeps for itself. Show has to run before
 * Render or TextHeight, since both use the slider it finds.
 */
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMetalSlider.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Gives text such as "10,13-10,25 0,0,0,117": start, end, then pen colour. Ticks parses this form,
// so the two have to change together.
std::string Line(const ZPoint& a, const ZPoint& b, const ZColor& pen) {
  return std::to_string(a.x) + "," + std::to_string(a.y) + "-" + std::to_string(b.x) + "," + std::to_string(b.y) + " " +
         ColorText(pen);
}

// Records the lines the slider strokes into the view, with the pen each was drawn in.
class GrooveContext : public RecordingContext {
 public:
  OSStatus SetForeColor(const ZColor& c) override {
    pen = c;
    return RecordingContext::SetForeColor(c);
  }
  // Stores the stroke without passing it on, so the base's own log holds none of these lines. The
  // overload taking four numbers ends up here too, which keeps the strokes in one list in drawing
  // order.
  void DrawLine(const ZPoint& a, const ZPoint& b) override { lines.push_back(Line(a, b, pen)); }
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { DrawLine(ZPoint(x1, y1), ZPoint(x2, y2)); }
  void SetAntialias(bool on) override { antialias = on; }
  ZColor pen{0, 0, 0, 0};
  bool antialias = false;
  std::vector<std::string> lines;
};

// A scale image that records the ticks and labels drawn into it; text is measured as usual.
class ScaleRecorder : public ZBitmap {
 public:
  using ZBitmap::DrawLine;
  ScaleRecorder(int width, int height) : ZBitmap(width, height, static_cast<ZDrawingContext*>(nullptr), true, false) {}
  OSStatus SetForeColor(const ZColor& c) override {
    pen = c;
    return ZBitmap::SetForeColor(c);
  }
  // Recorded instead of drawn. The using declaration above keeps the other DrawLine overloads
  // visible, which this override would otherwise hide.
  void DrawLine(const ZPoint& a, const ZPoint& b) override { lines.push_back(Line(a, b, pen)); }
  // An entry reads like "25 <box> a1 wrap 51,51,51,255": text, box, alignment code, wrap flag and
  // pen. The unnamed flag is not recorded.
  void DrawText(const ZString& text, const ZRect& r, bool, int32_t alignment, bool wrap) override {
    labels.push_back(text.ToStdString() + " " + RectText(r) + " a" + std::to_string(alignment) +
                     (wrap ? " wrap " : " ") + ColorText(pen));
  }
  // The dark lines' x (horizontal) or y (vertical) positions.
  std::vector<int> Ticks(bool vertical) const {
    std::vector<int> at;
    for (const std::string& line : lines)
      if (line.find(" 0,0,0,117") != std::string::npos) {
        const size_t comma = line.find(',');
        // A horizontal scale has upright ticks, told apart by the x before the comma. A vertical
        // one needs the y after it; stoi stops at the dash, so "11,12-15,12" would yield 12.
        at.push_back(std::stoi(vertical ? line.substr(comma + 1) : line.substr(0, comma)));
      }
    return at;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    // Cuts at the first space, which works because the labels here are plain numbers.
    for (const std::string& label : labels) texts.push_back(label.substr(0, label.find(' ')));
    return texts;
  }
  ZColor pen{0, 0, 0, 0};
  std::vector<std::string> lines;
  std::vector<std::string> labels;
};

class ZMetalSliderTest : public ControlTest {
 protected:
  void TearDown() override {
    window.reset();
    slider.reset();
    ControlTest::TearDown();
  }
  // A metal slider at (0, 0) of a window, `width` x `height`, bound to `bound` when given.
  void Show(int width, int height, const std::string& attributes, boost::shared_ptr<ZElement> bound) {
    window = MakeWindow(app, ControlXML("ZMetalSliderClass", "s", 0, 0, width, height, "", attributes), 300, 300);
    window->AttachViews();
    boost::shared_ptr<ZView> view;
    ASSERT_TRUE(window->FindView(view, "s"));
    slider = boost::dynamic_pointer_cast<ZMetalSlider>(view);
    ASSERT_TRUE(slider);
    // A null element leaves the slider unbound, which the groove test uses to get the paler line.
    if (bound) slider->SetElement(bound);
    test::Pump(app, {element});
  }
  std::unique_ptr<ScaleRecorder> Render() {
    std::unique_ptr<ScaleRecorder> image(new ScaleRecorder(slider->GetWidth(), slider->GetHeight()));
    // Label boxes depend on measured text, so the recorder needs the slider's font before the
    // scale is rendered.
    image->SetFont(slider->GetFont());
    slider->RenderScale(*image);
    return image;
  }
  int TextHeight(const char* text) {
    // One pixel is enough, since this bitmap is used for measuring alone.
    ScaleRecorder image(1, 1);
    image.SetFont(slider->GetFont());
    return image.GetTextHeight(ZString(text));
  }

  ViewApp app;
  boost::shared_ptr<ZElement> element = Float(&app, 0.0f, 100.0f, 50.0f);
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZMetalSlider> slider;
  boost::shared_ptr<ZBitmap> canvas;  // watched: outlives the test body
};

const char* const kFiveMarks = " thumbsize=\"10\" thumbheight=\"20\" numberscalemarks=\"5\" drawscaletext=\"true\"";

TEST_F(ZMetalSliderTest, AHorizontalScaleSpacesItsTicksInWholePixelsAndLabelsThem) {
  Show(200, 40, kFiveMarks, element);
  std::unique_ptr<ScaleRecorder> imageHeld = Render();
  ScaleRecorder& image = *imageHeld;
  // The track is 200 - 2 * 10 - 1 = 179 long. Whole-pixel spacing drops the remainder of 3, so the
  // last tick is at 10 + 4 * 44 = 186, not at the track's end at 189.
  EXPECT_EQ(image.Ticks(false), (std::vector<int>{10, 54, 98, 142, 186}));  // 179 / 4 = 44
  EXPECT_EQ(image.Texts(), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
  // With text on, a tick stops where the label box begins, one pixel more than the text height
  // above the bottom edge.
  const int bottom = 40 - TextHeight("0") - 1;
  // Five ticks of two lines each, the dark one first and its light partner one pixel to the right.
  ASSERT_EQ(image.lines.size(), 10u);
  EXPECT_EQ(image.lines[0], "10,13-10," + std::to_string(bottom) + " 0,0,0,117");
  EXPECT_EQ(image.lines[1], "11,13-11," + std::to_string(bottom) + " 255,255,255,28");
  // Each label box is the text's width plus 2, centred on its tick, down to the bottom edge.
  ScaleRecorder measure(1, 1);
  measure.SetFont(slider->GetFont());
  const int w = measure.GetTextWidth(ZString("25")), h = measure.GetTextHeight(ZString("25"));
  // Whole-number halving: a width of 13 gives a box 15 wide that starts at 54 - 7 = 47 and ends at
  // 62.
  const int left = 54 - (w + 2) / 2;
  EXPECT_EQ(image.labels[1], "25 " + RectText(ZRect(left, 40 - h - 1, left + w + 2, 40)) + " a1 wrap 51,51,51,255");
}

TEST_F(ZMetalSliderTest, WithoutTextHorizontalTicksRunToTheBottomEdge) {
  Show(200, 40, " thumbsize=\"10\" thumbheight=\"20\" numberscalemarks=\"2\"", element);
  std::unique_ptr<ScaleRecorder> imageHeld = Render();
  ScaleRecorder& image = *imageHeld;
  EXPECT_TRUE(image.labels.empty());
  // Two marks leave one gap of 179 / 1, so the second tick lands exactly on 189. No label takes
  // space, so the lines run down to y 40.
  EXPECT_EQ(image.lines, (std::vector<std::string>{"10,13-10,40 0,0,0,117", "11,13-11,40 255,255,255,28",
                                                   "189,13-189,40 0,0,0,117", "190,13-190,40 255,255,255,28"}));
}

TEST_F(ZMetalSliderTest, AVerticalScaleLabelsItsTopTickWithTheMaximumRightAligned) {
  Show(40, 200,
       " orient=\"vertical\" thumbsize=\"10\" thumbheight=\"20\" numberscalemarks=\"3\" drawscaletext=\"true\"",
       element);
  std::unique_ptr<ScaleRecorder> imageHeld = Render();
  ScaleRecorder& image = *imageHeld;
  EXPECT_EQ(image.Ticks(true), (std::vector<int>{11, 101, 191}));  // 180 / 2 = 90
  // The vertical scale counts down the view: the top tick carries the maximum and the bottom one
  // the minimum.
  EXPECT_EQ(image.Texts(), (std::vector<std::string>{"100", "50", "0"}));
  ASSERT_EQ(image.lines.size(), 6u);
  EXPECT_EQ(image.lines[0], "11,11-15,11 0,0,0,117");
  // On a vertical scale the light partner lies one pixel below the dark line.
  EXPECT_EQ(image.lines[1], "11,12-15,12 255,255,255,28");
  ScaleRecorder measure(1, 1);
  measure.SetFont(slider->GetFont());
  const int w = measure.GetTextWidth(ZString("100")), h = measure.GetTextHeight(ZString("100"));
  // The box is centred on the tick at y 11: a text height of 13 gives 11 - 7 - 1 = 3 for the top
  // and 3 + 14 = 17 for the bottom. It ends at the view's right edge, x 40.
  const int top = 11 - (h + 1) / 2 - 1;
  EXPECT_EQ(image.labels[0], "100 " + RectText(ZRect(40 - w - 2, top, 40, top + h + 1)) + " a2 wrap 51,51,51,255");
}

// The first row tells truncation from the alternatives: flooring -2.7 would give -3 and rounding
// 3.9 would give 4. In the last row the middle value 0.5 becomes a second "0".
TEST_F(ZMetalSliderTest, LabelsAreTheValuesTruncatedTowardZero) {
  struct Row {
    float min, max;
    int marks;
    std::vector<std::string> texts;
  } rows[] = {
      {-2.7f, 3.9f, 2, {"-2", "3"}},
      {-100.0f, 100.0f, 3, {"-100", "0", "100"}},
      {0.0f, 1.0f, 3, {"0", "0", "1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.min);
    boost::shared_ptr<ZElement> range = Float(&app, row.min, row.max, row.min, "range");
    Show(200, 40,
         " thumbsize=\"10\" thumbheight=\"20\" numberscalemarks=\"" + std::to_string(row.marks) +
             "\" drawscaletext=\"true\"",
         range);
    EXPECT_EQ(Render()->Texts(), row.texts);
  }
}

// Before, one scale mark divided the track by n - 1 = 0. Now it is one tick at the start of the
// track, labelled with the minimum, in either orientation.
TEST_F(ZMetalSliderTest, OneScaleMarkIsOneTickAtTheThumbSizeLabelledWithTheMinimum) {
  // Neither end of the range is 0, so a label of 20 or 80 shows which end was taken.
  boost::shared_ptr<ZElement> range = Float(&app, 20.0f, 80.0f, 50.0f, "range");
  Show(200, 40, " thumbsize=\"10\" thumbheight=\"20\" numberscalemarks=\"1\" drawscaletext=\"true\"", range);
  std::unique_ptr<ScaleRecorder> horizontalHeld = Render();
  ScaleRecorder& horizontal = *horizontalHeld;
  EXPECT_EQ(horizontal.Ticks(false), (std::vector<int>{10}));
  EXPECT_EQ(horizontal.Texts(), (std::vector<std::string>{"20"}));

  Show(40, 200,
       " orient=\"vertical\" thumbsize=\"10\" thumbheight=\"20\" numberscalemarks=\"1\" drawscaletext=\"true\"", range);
  std::unique_ptr<ScaleRecorder> verticalHeld = Render();
  ScaleRecorder& vertical = *verticalHeld;
  EXPECT_EQ(vertical.Ticks(true), (std::vector<int>{11}));
  // The single vertical tick is the top one, and a vertical scale starts with the maximum there,
  // so the label is 80 and not the 20 of the horizontal case.
  EXPECT_EQ(vertical.Texts(), (std::vector<std::string>{"80"}));
}

TEST_F(ZMetalSliderTest, TheGrooveIsADarkLineWithALightOneBesideIt) {
  // The light line is stroked first and the dark one after it. The dark line is opaque when the
  // slider is both bound and enabled, and has alpha 128 otherwise. A thumb size of 10 insets the
  // ends: 10 to 200 - 10 = 190. Without the attributes the size is -1, so the line runs from -1 to
  // 201.
  struct Row {
    const char* attributes;
    bool bound, enabled;
    std::vector<std::string> lines;
  } rows[] = {
      {" thumbsize=\"10\" thumbheight=\"20\"", true, true, {"10,11-191,11 182,182,182,255", "10,10-190,10 0,0,0,255"}},
      {" thumbsize=\"10\" thumbheight=\"20\"", false, true, {"10,11-191,11 182,182,182,255", "10,10-190,10 0,0,0,128"}},
      {" thumbsize=\"10\" thumbheight=\"20\"", true, false, {"10,11-191,11 182,182,182,255", "10,10-190,10 0,0,0,128"}},
      {" orient=\"vertical\" thumbsize=\"10\" thumbheight=\"20\"",
       true,
       true,
       {"9,10-9,30 182,182,182,255", "10,10-10,30 0,0,0,255"}},
      {"", false, true, {"-1,1-202,1 182,182,182,255", "-1,0-201,0 0,0,0,128"}},  // -1 / 2 is 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.attributes) + (row.bound ? " bound" : "") + (row.enabled ? "" : " disabled"));
    Show(200, 40, row.attributes, row.bound ? element : boost::shared_ptr<ZElement>());
    slider->SetEnabled(row.enabled);
    boost::shared_ptr<GrooveContext> context(new GrooveContext);
    PaintWith(*window, context, ZRect(0, 0, 300, 300));
    ASSERT_GE(context->lines.size(), 2u);
    // The groove comes first; strokes recorded after these two are left out of the comparison.
    EXPECT_EQ(std::vector<std::string>(context->lines.begin(), context->lines.begin() + 2), row.lines);
    EXPECT_FALSE(context->Only("Line width 2").empty());
    EXPECT_EQ(context->Only("Bitmap 200x40 at 0,0").size(), 1u);  // the scale, under the thumb
  }
}

TEST_F(ZMetalSliderTest, TheScaleIsRenderedOnceAndKeptThroughLaterChanges) {
  Show(200, 40, kFiveMarks, element);
  // Nothing has been painted yet, so no scale image exists.
  EXPECT_FALSE(slider->GetScaleImage());
  canvas = MakeCanvas(300, 300);
  Watch(canvas->GetCGContext(), "scale");
  PaintInto(*window, canvas, ZRect(0, 0, 300, 300));
  boost::shared_ptr<ZBitmap> first = slider->GetScaleImage();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetWidth(), 200);
  EXPECT_EQ(first->GetHeight(), 40);
  // Ticks below the groove, in the scale and in the view.
  EXPECT_GT(PixelAt(*first, 98, 20).a, 0);
  EXPECT_GT(PixelAt(*canvas, 98, 20).a, 0);
  // Column 120 falls between the ticks at 98 and 142, so the image is transparent there and is not
  // a filled background.
  EXPECT_EQ(PixelAt(*first, 120, 20).a, 0);

  // A new range and a new size would both change the scale if it were rendered again. The same
  // pointer after another painting shows that the first image is kept.
  slider->SetElement(Float(&app, -50.0f, 50.0f, 0.0f, "other"));
  slider->SetSize(100, 30);
  PaintInto(*window, canvas, ZRect(0, 0, 300, 300));
  EXPECT_EQ(slider->GetScaleImage(), first);
}

TEST_F(ZMetalSliderTest, WithoutScaleMarksTheScaleImageStaysEmpty) {
  // An explicit zero and a missing attribute should behave alike.
  for (const char* marks : {" numberscalemarks=\"0\"", ""}) {
    SCOPED_TRACE(marks);
    Show(200, 40, std::string(" thumbsize=\"10\" thumbheight=\"20\" drawscaletext=\"true\"") + marks, element);
    canvas = MakeCanvas(300, 300);
    PaintInto(*window, canvas, ZRect(0, 0, 300, 300));
    boost::shared_ptr<ZBitmap> image = slider->GetScaleImage();
    // The image is still created; it merely has no ticks and, although scale text is switched on,
    // no labels.
    ASSERT_TRUE(image);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) inked += PixelAt(*image, x, y).a != 0;
    EXPECT_EQ(inked, 0);
  }
}

}  // namespace

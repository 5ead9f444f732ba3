/*
 * Checks how the correction meter shows its element's value: as a bar growing from a centre line,
 * with ticks and numbers beside it. A test builds the control's XML, shows it in the fixture's
 * window, changes the bound element, and then looks at one of three results. Painted pixels prove
 * the bar and the numbers, a recording context proves the tick lines with their pens, and the
 * window's list of redraw requests proves when a changed value is noticed. Several tables are
 * sequences, because a redraw depends on the value left by the row before.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "MorwickCorrectionMeter.h"
#include "ProductViewSupport.h"
#include "ZElement.h"
#include "ZException.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const Pixel kFrame{51, 51, 51, 255};
const Pixel kBar{255, 204, 102, 255};

// A meter of 40 x 200 with its bar at (24, 0, 40, 200), bound to the shipped document's
// "correctionMeter" (-200 to 200 cents), unless `target` names another element.
std::string MeterXML(const std::string& name, int left, const std::string& target = "correctionMeter") {
  // An empty target leaves the element line out altogether, so the meter is bound to nothing.
  const std::string element = target.empty() ? "" : "<element target=\"" + target + "\" />\n";
  return ControlXML("MorwickCorrectionMeterClass", name, left, 0, 40, 200,
                    element + "<rect name=\"meterframe\" left=\"24\" top=\"0\" width=\"16\" height=\"200\" />\n");
}

// Records each line with the green of the pen it is drawn with.
class LineRecordingContext : public RecordingContext {
 public:
  using RecordingContext::DrawLine;
  // The green component is enough to tell the light pen (225) from the dark one (88). The colour
  // is still passed on, so the base class sees it as usual.
  OSStatus SetForeColor(const ZColor& c) override {
    green = c.green;
    return RecordingContext::SetForeColor(c);
  }
  // Only the text is recorded and nothing is forwarded, so a line gives one entry, such as "Stroke
  // 225 23,1-19,1".
  void DrawLine(const ZPoint& a, const ZPoint& b) override {
    calls.push_back("Stroke " + std::to_string(green) + " " + std::to_string(a.x) + "," + std::to_string(a.y) + "-" +
                    std::to_string(b.x) + "," + std::to_string(b.y));
  }
  // Stays -1 until a colour is set, so a line drawn before that shows up as "Stroke -1".
  int green = -1;
};

// A float element that answers whatever it was last given, NaN included, as a host's parameter
// may.
class AnyFloat : public ZElement {
 public:
  AnyFloat(const char* name, ZLooper* looper) : ZElement(name, ZFLOAT, looper, 0) { SetRange(-200.0f, 200.0f, true); }
  // Returns the plain field, past the range given in the constructor. Assigning the field notifies
  // nobody, so a meter can learn of a change only by asking.
  float GetZFloat() const override { return value; }
  float value = 0.0f;
};

class MorwickCorrectionMeterTest : public ProductViewTest {
 protected:
  boost::shared_ptr<MorwickCorrectionMeter> ShowMeter(const std::string& target = "correctionMeter") {
    Show(MeterXML("meter", 0, target), 40, 200);
    return View<MorwickCorrectionMeter>("meter");
  }
  void SetValue(float value) { Element("correctionMeter")->SetZFloat(value, true); }
  // Counts exact matches only; a request for a larger or smaller area is not counted.
  int RedrawsOf(const ZRect& rect) {
    int count = 0;
    for (const ZRect& r : window->redraws) count += r == rect ? 1 : 0;
    return count;
  }
};

// The 400 cents of the range cover 200 pixels, half a pixel a cent, with zero at row 100. A value
// of 100 is 50 pixels and fills rows 50 to 99; -200 fills rows 100 to 199.
TEST_F(MorwickCorrectionMeterTest, TheBarRunsFromTheCentreLineToTheValueOverTheWholeRange) {
  ShowMeter();
  struct Row {
    float value;
    int barTop, barBottom;  // rows painted in the bar colour; none when equal
  } rows[] = {
      {100.0f, 50, 100}, {-200.0f, 100, 200}, {0.0f, 100, 100},
      {33.3f, 84, 100},  // 16.65 pixels, truncated
      {-0.4f, 100, 100},  // less than a pixel
  };
  for (const Row& row : rows) {
    SetValue(row.value);
    boost::shared_ptr<ZBitmap> picture = Paint("value " + std::to_string(row.value));
    for (int y = 0; y < 200; ++y) {
      const bool inBar = y >= row.barTop && y < row.barBottom;
      ASSERT_EQ(PixelAt(*picture, 30, y), inBar ? kBar : kFrame) << row.value << " y " << y;
    }
    // The bar leaves one frame column free on each side: it covers 25 to 38 of the frame's 24 to
    // 39. An empty bar has no row on which to check this.
    if (row.barTop != row.barBottom) {
      EXPECT_EQ(PixelAt(*picture, 25, row.barTop), kBar) << row.value;
      EXPECT_EQ(PixelAt(*picture, 38, row.barTop), kBar) << row.value;
      EXPECT_EQ(PixelAt(*picture, 24, row.barTop), kFrame) << row.value;
      EXPECT_EQ(PixelAt(*picture, 39, row.barTop), kFrame) << row.value;
    }
  }
}

TEST_F(MorwickCorrectionMeterTest, TicksStandLeftOfTheFrameAtTheTopCentreAndBottom) {
  ShowMeter();
  boost::shared_ptr<LineRecordingContext> context(new LineRecordingContext);
  PaintWith(*window, context, ZRect(0, 0, 40, 200));
  // Each tick is a light line with a dark one a row below, running from x 23, just left of the
  // frame at 24, to x 19.
  EXPECT_EQ(context->Only("Stroke"),
            (std::vector<std::string>{"Stroke 225 23,1-19,1", "Stroke 88 23,2-19,2", "Stroke 225 23,100-19,100",
                                      "Stroke 88 23,101-19,101", "Stroke 225 23,199-19,199",
                                      "Stroke 88 23,200-19,200"}));
}

TEST_F(MorwickCorrectionMeterTest, TheNumbersAreTheTruncatedMaximumZeroAndMinimum) {
  struct Row {
    float low, high;
    const char* top;
    const char* bottom;
  } rows[] = {{-200.0f, 200.0f, "200", "-200"}, {-99.9f, 99.9f, "99", "-99"}, {-0.5f, 0.5f, "0", "0"}};
  for (const Row& row : rows) {
    ShowMeter();
    // The range changes after the meter is shown, so the numbers must follow the element.
    // Truncation goes towards zero: 99.9 gives "99", and -0.5 gives "0" without a sign.
    Element("correctionMeter")->SetRange(row.low, row.high, true);
    // The numbers, drawn by themselves, as the meter draws them in its column.
    boost::shared_ptr<ZBitmap> picture = Paint(std::string("numbers ") + row.top);
    boost::shared_ptr<ZBitmap> expected = MakeCanvas(40, 200);
    kept.push_back(expected);
    Watch(expected->GetCGContext(), std::string("expected ") + row.top);
    boost::shared_ptr<MorwickCorrectionMeter> meter = View<MorwickCorrectionMeter>("meter");
    // Uses the meter's own font and right-aligns in the 24 columns left of the frame, so that the
    // two pictures can be compared pixel by pixel.
    auto textAt = [&](const char* text, int top, int bottom) {
      expected->SetFont(meter->GetFont());
      expected->SetForeColor(ZColor{212, 212, 212, 255});
      expected->SetAntialias(true);
      expected->DrawText(ZString(text), ZRect(0, top, 24, bottom), false, kZTextRight, true);
    };
    const int h = meter->MeasureTextHeight(ZString(row.top)), h0 = meter->MeasureTextHeight(ZString("0"));
    const int hb = meter->MeasureTextHeight(ZString(row.bottom));
    // The top number hangs from row 0, the zero is centred on row 100 and the bottom number ends
    // at row 200. A zero 10 pixels high would get rows 95 to 105.
    textAt(row.top, 0, h + 1);
    textAt("0", 100 - (h0 + 1) / 2, 100 + (h0 + 1) / 2);
    textAt(row.bottom, 200 - (hb + 1), 200);
    // Only columns 0 to 16 are compared, because the ticks at 19 to 23 are missing from the
    // expected picture.
    int differing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 17; ++x) differing += PixelAt(*picture, x, y) == PixelAt(*expected, x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0) << row.top;
  }
}

// The first row expects no redraw since the element already stands at 0. NaN never equals itself,
// so it counts as changed on every tick, even when repeated.
TEST_F(MorwickCorrectionMeterTest, ATickAsksForARedrawOfTheFrameOnlyWhenTheValueChanged) {
  boost::shared_ptr<AnyFloat> element(new AnyFloat("anyFloat", &app));
  document->AddChildElement(element);
  ShowMeter("anyFloat");
  const ZRect frame(24, 0, 40, 200);
  struct Row {
    float value;
    int redraws;
  } rows[] = {{0.0f, 0}, {50.0f, 1}, {50.0f, 0}, {-50.0f, 1},
              {std::numeric_limits<float>::quiet_NaN(), 1},
              {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const Row& row : rows) {
    window->redraws.clear();
    element->value = row.value;
    Animate();
    EXPECT_EQ(RedrawsOf(frame), row.redraws) << row.value;
    // The total must match too, which rules out requests for any area other than the frame.
    EXPECT_EQ(int(window->redraws.size()), row.redraws) << row.value;
  }
}

// The second meter stands 40 pixels to the right, which moves its frame from x 24 to x 64. The
// last row repeats both values, so neither meter may ask.
TEST_F(MorwickCorrectionMeterTest, TwoMetersRedrawEachOnItsOwnChange) {
  const std::string both = MeterXML("a", 0) + MeterXML("b", 40, "PitchShift");
  Show(both, 80, 200);
  struct Row {
    float a, b;
    int redrawsA, redrawsB;
  } rows[] = {{10.0f, 0.0f, 1, 0}, {10.0f, 5.0f, 0, 1}, {20.0f, 6.0f, 1, 1}, {20.0f, 6.0f, 0, 0}};
  for (const Row& row : rows) {
    window->redraws.clear();
    Element("correctionMeter")->SetZFloat(row.a, true);
    Element("PitchShift")->SetZFloat(row.b, true);
    Animate();
    EXPECT_EQ(RedrawsOf(ZRect(24, 0, 40, 200)), row.redrawsA) << row.a;
    EXPECT_EQ(RedrawsOf(ZRect(64, 0, 80, 200)), row.redrawsB) << row.b;
  }
}

// Without an element, or with an empty or reversed range, the scale is undefined: the meter used
// to divide by the range and convert the result to an integer; it now draws no bar.
TEST_F(MorwickCorrectionMeterTest, WithoutAnElementOrWithARangeOfZeroOrLessNoBarIsDrawn) {
  struct Row {
    const char* target;
    float low, high;
  } rows[] = {{"", 0, 0}, {"correctionMeter", 5.0f, 5.0f}, {"correctionMeter", 100.0f, -100.0f}};
  for (const Row& row : rows) {
    ShowMeter(row.target);
    // The unbound row has no element to prepare; its meter must still paint the bare frame.
    if (*row.target) {
      Element("correctionMeter")->SetRange(row.low, row.high, true);
      SetValue(50.0f);
    }
    boost::shared_ptr<ZBitmap> picture = Paint(std::string("no bar ") + row.target);
    for (int y = 0; y < 200; ++y) ASSERT_EQ(PixelAt(*picture, 30, y), kFrame) << row.target << " y " << y;
  }
}

}  // namespace

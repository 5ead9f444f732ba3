#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZArcKnob.h"
#include "ZClassRegistry.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZKnob.h"
#include "ZMouseMods.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const std::string kCentre = "<knobcenter x=\"50\" y=\"50\" />\n";

class ZKnobTest : public ControlTest {
 protected:
  void TearDown() override {
    knob.reset();
    ControlTest::TearDown();
  }
  // An arc knob of 100 x 100 turning about (50, 50) unless `inner` says otherwise.
  boost::shared_ptr<ZArcKnob> Make(const std::string& attributes, const std::string& inner = kCentre,
                                   boost::shared_ptr<ZElement> bound = nullptr) {
    knob.reset(new ZArcKnob(ParseXML(ControlXML("ZArcKnobClass", "k", 0, 0, 100, 100, inner, attributes)), &app));
    if (bound) knob->SetElement(bound);
    return knob;
  }
  void Pump() { test::Pump(app, {element}); }

  ViewApp app;
  boost::shared_ptr<ZElement> element = Float(&app, 0.0f, 10.0f, 0.0f);
  boost::shared_ptr<ZArcKnob> knob;
  boost::shared_ptr<ZBitmap> canvas;  // kept until the picture of a failed test is written
};

TEST_F(ZKnobTest, ValuesMapToAnglesAndBackOnEitherScale) {
  struct Row {
    const char* attributes;
    float min, max, value, angle, tolerance;
  } rows[] = {
      {"", 0, 10, 5, 180, 0},
      {" rangereversed=\"true\"", 0, 10, 2.5f, 247.5f, 0},
      {" scale=\"logarithmic\"", 20, 20000, 632.456f, 180, 0.01f},
      {" scale=\"logarithmic\" rangereversed=\"true\"", 20, 20000, 632.456f, 180, 0.01f},
      // A logarithmic knob whose range does not lie wholly above 0 maps linearly.
      {" scale=\"logarithmic\"", -10, 10, 0, 180, 0},
      {" scale=\"logarithmic\"", 0, 10, 5, 180, 0},
      {" scale=\"nonsense\"", 0, 10, 5, 180, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.attributes) + " " + std::to_string(row.value));
    boost::shared_ptr<ZElement> bound = Float(&app, row.min, row.max, row.value);
    Make(row.attributes, kCentre, bound);
    EXPECT_NEAR(knob->GetAngle(), row.angle, row.tolerance);
    bound->SetZFloat(row.min, true);
    knob->SetAngle(row.angle);
    EXPECT_NEAR(bound->GetZFloat(), row.value, row.tolerance * 10);
    EXPECT_TRUE(std::isfinite(knob->GetAngle()));
  }
}

TEST_F(ZKnobTest, ARotationalPressPointsTheKnobAndHoldsAtTheEndStops) {
  struct Row {
    const char* what;
    float restingAngle;
    ZPoint press;
    float after;
  } rows[] = {
      {"straight above", 100, {50, 10}, 180},
      {"exactly below goes to the end", 100, {50, 90}, 315},
      {"exactly below at the start stays", 45, {50, 90}, 45},
      {"left of below goes to the start", 100, {49, 90}, 45},
      {"left of below at the end stays", 315, {49, 90}, 315},
      {"to the right", 45, {90, 50}, 270},
  };
  Make(" rotational=\"true\"", kCentre, Float(&app, 0.0f, 270.0f, 0.0f));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    knob->SetAngle(row.restingAngle);
    knob->MouseDown(row.press, 1);
    EXPECT_FLOAT_EQ(knob->GetAngle(), row.after);
    EXPECT_TRUE(knob->IsTrackingMouse());
    knob->MouseUp(row.press, 1);
    EXPECT_FALSE(knob->IsTrackingMouse());
  }
  EXPECT_FLOAT_EQ(knob->AngleOfPoint(ZPoint(50, 90)), 360.0f);
}

TEST_F(ZKnobTest, ARotationalDragStepBeyondTheJumpLimitIsIgnored) {
  Make(" rotational=\"true\"", kCentre, Float(&app, 0.0f, 270.0f, 0.0f));
  knob->SetAngle(100);
  // Points at angles 200 and 190: above-right of the centre, 40 pixels out.
  auto at = [](float degrees) {
    const double r = (degrees - 180.0) / 57.2957763671875;
    return ZPoint(50 + int(std::lround(std::sin(r) * 400)), 50 - int(std::lround(std::cos(r) * 400)));
  };
  knob->TrackRotation(at(200));
  EXPECT_FLOAT_EQ(knob->GetAngle(), 100);
  knob->TrackRotation(at(190));
  EXPECT_NEAR(knob->GetAngle(), 190, 0.2);
}

TEST_F(ZKnobTest, AVerticalDragTurnsOneDegreePerPixelBetweenTheStops) {
  boost::shared_ptr<ZElement> bound = Float(&app, 0.0f, 270.0f, 0.0f);
  Make("", kCentre, bound);
  knob->SetAngle(300);
  knob->MouseDown(ZPoint(10, 50), 1);
  knob->MouseMoved(ZPoint(40, 20), 1);  // 30 up: clamped at the end
  EXPECT_FLOAT_EQ(knob->GetAngle(), 315);
  knob->MouseMoved(ZPoint(40, 30), 1);
  EXPECT_FLOAT_EQ(knob->GetAngle(), 305);
  knob->MouseUp(ZPoint(40, 30), 1);
}

TEST_F(ZKnobTest, OptionClickRestoresTheDefaultOnReleaseAndADisabledKnobIgnoresMouseAndWheel) {
  boost::shared_ptr<ZElement> bound = Float(&app, 0.0f, 200.0f, 50.0f);
  bound->SetZFloatDefault(120.0f);
  Make("", kCentre, bound);
  knob->MouseDown(ZPoint(50, 50), kMouseModAlways | kMouseModOption);
  EXPECT_FALSE(knob->IsTrackingMouse());
  EXPECT_FLOAT_EQ(bound->GetZFloat(), 50);
  knob->MouseUp(ZPoint(50, 50), kMouseModAlways | kMouseModOption);
  EXPECT_FLOAT_EQ(bound->GetZFloat(), 120);

  struct Wheel {
    float from;
    int delta;
    float after;
  } wheels[] = {{120, 1, 122}, {199, 1, 200}, {10, -1, 8}};
  for (const Wheel& w : wheels) {
    bound->SetZFloat(w.from, true);
    knob->MouseWheel(ZPoint(50, 50), 1, 1, w.delta);
    EXPECT_FLOAT_EQ(bound->GetZFloat(), w.after) << w.from;
  }

  knob->SetEnabled(false);
  bound->SetZFloat(30.0f, true);
  knob->MouseDown(ZPoint(50, 10), 1);
  knob->MouseMoved(ZPoint(50, 0), 1);
  knob->MouseUp(ZPoint(50, 0), kMouseModAlways | kMouseModOption);
  knob->MouseWheel(ZPoint(50, 50), 1, 1, 5);
  EXPECT_FLOAT_EQ(bound->GetZFloat(), 30);
  EXPECT_FALSE(knob->IsTrackingMouse());
}

TEST_F(ZKnobTest, LabelsSpreadEvenlyOverTheRangeAndShortenThousands) {
  std::vector<std::string> shown;
  for (int i = 0; i < 11; ++i) shown.push_back(ZKnob::ScaleLabel(ZKnob::ScaleValue(-60, 0, 11, i, false)).ToStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"-60", "-54", "-48", "-42", "-36", "-30", "-24", "-18", "-12", "-6", "0"}));
  struct Row {
    float value;
    const char* text;
  } rows[] = {{1000, "1000"}, {1500, "1K"}, {12000, "12K"}, {-5000, "-5000"}, {2.9f, "2"}, {-0.5f, "0"}};
  for (const Row& row : rows) EXPECT_EQ(ZKnob::ScaleLabel(row.value).ToStdString(), row.text) << row.value;
  EXPECT_FLOAT_EQ(ZKnob::ScaleValue(0, 10000, 11, 2, true), 8000);
}

// Old: one mark divided the travel by zero marks less one; a range of one value, or a drag on a
// knob whose range gives no angle, wrote a value that was not a number; drawing a knob without
// an element read its range anyway. New: one mark stands at the start, such steps are dropped,
// and the range is read only for labels of a bound float element.
TEST_F(ZKnobTest, OneMarkAnEmptyRangeAndNoElementStayWellDefined) {
  Make(" numberscalemarks=\"1\" drawscaletext=\"true\"", kCentre);
  knob->SetDrawingContext(MakeCanvas(100, 100));
  knob->Draw(knob->GetBoundsRect());  // no element: no range to read
  ASSERT_TRUE(knob->GetScaleBitmap());
  // The one mark: a tick below-left of the centre, 45 degrees clockwise from straight down,
  // just outside a 100 x 100 face ellipse (the view's size: there is no face).
  int marked = 0;
  for (int y = 80; y < 100; ++y)
    for (int x = 0; x < 20; ++x) marked += PixelAt(*knob->GetScaleBitmap(), x, y).a > 0;
  EXPECT_GT(marked, 0);

  boost::shared_ptr<ZElement> flat = Float(&app, 5.0f, 5.0f, 5.0f);
  knob->SetElement(flat);
  knob->MouseDown(ZPoint(50, 50), 1);
  knob->MouseMoved(ZPoint(50, 20), 1);
  knob->MouseUp(ZPoint(50, 20), 1);
  knob->MouseWheel(ZPoint(50, 50), 1, 1, 3);
  EXPECT_FLOAT_EQ(flat->GetZFloat(), 5.0f);
}

TEST_F(ZKnobTest, AKnobWithoutFaceTurnsAboutItsBoundsCentreAndTheFaceSetsTheDefaultCentre) {
  Make("", "");
  EXPECT_EQ(knob->GetCentre(), ZPoint(50, 50));
  Make("", BitmapXML("knob", "tall.png"));
  EXPECT_EQ(knob->GetCentre(), ZPoint(6, 20));
  Make("", BitmapXML("knob", "tall.png") + "<knobcenter x=\"7\" />\n");
  EXPECT_EQ(knob->GetCentre(), ZPoint(7, -1));
  EXPECT_EQ(knob->GetStartAngle(), 45);
  EXPECT_EQ(knob->GetEndAngle(), 315);
  EXPECT_EQ(knob->GetNumberOfScaleMarks(), -1);
  EXPECT_THROW(knob->ExtractHeader(), ZException);
}

// The cached scale image is the one drawn first, until labels that follow the range must change:
// then a new image replaces it. Counted: the scale images the knob has drawn with.
TEST_F(ZKnobTest, TheScaleIsBuiltOnceUnlessLabelsFollowTheRange) {
  struct Row {
    const char* attributes;
    int images;
  } rows[] = {{" numberscalemarks=\"8\"", 1}, {" numberscalemarks=\"8\" drawscaletext=\"true\"", 2}};
  for (const Row& row : rows) {
    Make(row.attributes, kCentre, element);
    Pump();
    knob->SetDrawingContext(MakeCanvas(100, 100));
    knob->Draw(knob->GetBoundsRect());
    const boost::shared_ptr<ZBitmap> first = knob->GetScaleBitmap();  // held: its address stays taken
    ASSERT_TRUE(first) << row.attributes;
    element->SetRange(0.0f, 20.0f, false);
    Pump();
    knob->Draw(knob->GetBoundsRect());
    const boost::shared_ptr<ZBitmap> second = knob->GetScaleBitmap();
    EXPECT_EQ(second == first ? 1 : 2, row.images) << row.attributes;
  }
}

class ArcKnobDrawing : public ZKnobTest {
 protected:
  std::vector<std::string> Draw() {
    boost::shared_ptr<RecordingContext> context(new RecordingContext);
    knob->SetDrawingContext(context);
    knob->Draw(knob->GetBoundsRect());
    return context->calls;
  }
  static std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : calls)
      if (line.compare(0, prefix.size(), prefix) == 0) kept.push_back(line);
    return kept;
  }
};

TEST_F(ArcKnobDrawing, TheValueArcGrowsFromTheStartAndTheMarksLieOverTheArcs) {
  Make(" indicatorradius=\"30\" indicatorwidth=\"3\" numberscalemarks=\"5\"", kCentre, element);
  struct Row {
    float angle;
    const char* valueArc;
  } rows[] = {{45, "Arc 50,50 r30 from 135 by 0"}, {180, "Arc 50,50 r30 from 135 by 135"}};
  for (const Row& row : rows) {
    knob->SetAngle(row.angle);
    std::vector<std::string> calls = Draw();
    EXPECT_EQ(Only(calls, "Arc"), (std::vector<std::string>{"Arc 50,50 r30 from 135 by 270", row.valueArc}));
    // The scale bitmap (the view's size) comes after the last stroke.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Bitmap 100x100 at 0,0");
    EXPECT_EQ(Only(calls, "Pen colour").back(), "Pen colour 255,255,255,255");
  }
  element->SetZFloat(0.0f, true);
  knob->SetAngle(180.9f);
  EXPECT_EQ(knob->ValueSweep(), 135);
}

TEST_F(ArcKnobDrawing, ADisabledKnobTakesTheDisabledFaceAndColoursAndKeepsTheNormalShadow) {
  Make("", kCentre + BitmapXML("knob", "off.png") + BitmapXML("shadow", "tall.png") +
               BitmapXML("disabled_knob", "small.png") + BitmapXML("highlight", "press.png") +
               "<indicatoroncolor red=\"300\" green=\"1\" blue=\"2\" />\n",
       element);
  EXPECT_EQ(knob->GetIndicatorOnColour(), (ZColor{44, 1, 2, 255}));
  EXPECT_EQ(knob->GetIndicatorRadius(), -1);
  knob->SetEnabled(false);
  std::vector<std::string> bitmaps = Only(Draw(), "Bitmap");
  // Shadow upright about the centre, face centred at the rotated origin, highlight upright, then
  // the (empty) scale.
  EXPECT_EQ(bitmaps, (std::vector<std::string>{"Bitmap 12x40 at 44,30", "Bitmap 8x4 at -4,-2", "Bitmap 20x10 at 40,45",
                                                "Bitmap 100x100 at 0,0"}));
  std::vector<std::string> pens = Only(Draw(), "Pen colour");
  EXPECT_EQ(pens, (std::vector<std::string>{"Pen colour 0,255,0,255", "Pen colour 0,255,0,255"}));
  knob->SetEnabled(true);
  EXPECT_EQ(Only(Draw(), "Bitmap")[1], "Bitmap 20x10 at -10,-5");
}

// Counts the redraw requests a knob makes of itself.
class CountingArcKnob : public ZArcKnob {
 public:
  using ZArcKnob::ZArcKnob;
  void Invalidate() override {
    ++invalidations;
    ZArcKnob::Invalidate();
  }
  int invalidations = 0;
};

TEST_F(ArcKnobDrawing, ReplacedFaceAndShadowAreDrawnNextTimeWithoutARedrawRequest) {
  boost::shared_ptr<CountingArcKnob> counting(
      new CountingArcKnob(ParseXML(ControlXML("ZArcKnobClass", "k", 0, 0, 100, 100,
                                              kCentre + BitmapXML("knob", "off.png") + BitmapXML("shadow", "tall.png"))),
                          &app));
  knob = counting;
  knob->SetElement(element);
  knob->SetKnobBitmap(MakeCanvas(30, 30));
  knob->SetShadowBitmap(MakeCanvas(16, 8));
  EXPECT_EQ(counting->invalidations, 0);
  // Shadow upright about the centre, the new face centred at the rotated origin, then the scale.
  EXPECT_EQ(Only(Draw(), "Bitmap"),
            (std::vector<std::string>{"Bitmap 16x8 at 42,46", "Bitmap 30x30 at -15,-15", "Bitmap 100x100 at 0,0"}));
  knob->SetKnobBitmap(nullptr);
  knob->SetShadowBitmap(nullptr);
  EXPECT_EQ(Only(Draw(), "Bitmap"), (std::vector<std::string>{"Bitmap 100x100 at 0,0"}));
  // The plain knob draws face and shadow at its origin in the turned space, the shadow over the face.
  ZKnob plain(ParseXML(ControlXML("ZArcKnobClass", "p", 0, 0, 100, 100, kCentre)), &app);
  plain.SetKnobBitmap(MakeCanvas(30, 30));
  plain.SetShadowBitmap(MakeCanvas(16, 8));
  boost::shared_ptr<RecordingContext> context(new RecordingContext);
  plain.SetDrawingContext(context);
  plain.DrawKnob(plain.GetBoundsRect());
  EXPECT_EQ(Only(context->calls, "Bitmap"), (std::vector<std::string>{"Bitmap 30x30 at 0,0", "Bitmap 16x8 at 0,0"}));
  EXPECT_EQ(plain.GetCentre(), ZPoint(50, 50));  // the centre read from XML stays
}

TEST_F(ArcKnobDrawing, AnArcKnobWithoutBitmapsDrawsOnlyItsArcs) {
  Make(" indicatorradius=\"20\" indicatorwidth=\"2\"", kCentre, element);
  EXPECT_EQ(Only(Draw(), "Bitmap"), (std::vector<std::string>{"Bitmap 100x100 at 0,0"}));  // the empty scale
  EXPECT_TRUE(app.GetClassRegistry()->IsRegistered("ZArcKnobClass"));
}

TEST_F(ZKnobTest, ThePaintedKnobShowsItsArcsFaceAndMarks) {
  boost::shared_ptr<ZElement> bound = Float(&app, 0.0f, 10.0f, 5.0f);
  Make(" indicatorradius=\"40\" indicatorwidth=\"4\" numberscalemarks=\"11\"",
       "<knobcenter x=\"50\" y=\"50\" />\n" + BitmapXML("knob", "off.png") +
           "<indicatoroncolor red=\"0\" green=\"0\" blue=\"255\" />\n",
       bound);
  canvas = MakeCanvas(100, 100);
  Watch(canvas->GetCGContext(), "arcknob");
  knob->SetDrawingContext(canvas);
  knob->Draw(knob->GetBoundsRect());
  // Value at mid range: the value arc (blue) ends straight above the centre, the travel arc
  // (white) goes on to the right; the face (red) is turned upright.
  EXPECT_EQ(PixelAt(*canvas, 50 - 28, 50 - 28), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(*canvas, 50 + 28, 50 - 28), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(*canvas, 50, 50), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*canvas, 50, 75), (Pixel{0, 0, 0, 0}));  // the gap below
}

}  // namespace

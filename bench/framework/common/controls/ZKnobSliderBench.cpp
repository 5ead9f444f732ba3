#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZArcKnob.h"
#include "ZBitmap.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZSlider.h"
#include "ZXMLElement.h"

using namespace tarvo;
using tarvo::bench::BenchApp;
using tarvo::bench::Canvas;
using tarvo::bench::Parse;

namespace {

boost::shared_ptr<ZElement> FloatElement(ZApp* app, float minimum, float maximum, float value) {
  boost::shared_ptr<ZElement> element(new ZElement("level", ZFLOAT, app, 0));
  element->SetRange(minimum, maximum, true);
  element->SetZFloat(value, true);
  return element;
}

// An 80 x 80 arc knob over -60..0 with eleven labelled marks, its arcs and a canvas of its size.
struct Knob {
  Knob() : canvas(Canvas(80, 80)) {
    knob.reset(new ZArcKnob(Parse("<view class=\"ZArcKnobClass\" name=\"k\" numberscalemarks=\"11\" "
                                  "drawscaletext=\"true\" indicatorradius=\"26\" indicatorwidth=\"3\">\n"
                                  "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"80\" height=\"80\" />\n"
                                  "<knobcenter x=\"40\" y=\"40\" />\n</view>\n"),
                            &app));
    element = FloatElement(&app, -60.0f, 0.0f, -20.0f);
    knob->SetElement(element);
    knob->SetDrawingContext(canvas);
    knob->Draw(knob->GetBoundsRect());
  }
  BenchApp app;
  boost::shared_ptr<ZBitmap> canvas;
  boost::shared_ptr<ZArcKnob> knob;
  boost::shared_ptr<ZElement> element;
};

// Redraw with the marks and labels taken from the cached bitmap.
void BM_ArcKnobRedrawCachedLabels(benchmark::State& state) {
  Knob k;
  for (auto _ : state) k.knob->Draw(k.knob->GetBoundsRect());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArcKnobRedrawCachedLabels);

// Redraw after a change notice, which makes a labelled knob rebuild its marks and labels.
void BM_ArcKnobRedrawRebuiltLabels(benchmark::State& state) {
  Knob k;
  for (auto _ : state) {
    k.knob->ElementChanged(ToElementId(k.element.get()));
    k.knob->Draw(k.knob->GetBoundsRect());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArcKnobRedrawRebuiltLabels);

// One step of a drag on a 200 x 24 slider with five marks: the point mapped to a value and
// written, then the slider redrawn.
void BM_SliderDragStepAndRedraw(benchmark::State& state) {
  BenchApp app;
  boost::shared_ptr<ZSlider> slider(new ZSlider(
      Parse("<view class=\"ZSliderClass\" name=\"s\" thumbsize=\"10\" numberscalemarks=\"5\">\n"
            "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"200\" height=\"24\" />\n</view>\n"),
      &app));
  boost::shared_ptr<ZElement> element = FloatElement(&app, 0.0f, 100.0f, 50.0f);
  slider->SetElement(element);
  boost::shared_ptr<ZBitmap> canvas = Canvas(200, 24);
  slider->SetDrawingContext(canvas);
  int x = 0;
  for (auto _ : state) {
    slider->SetValueFromPoint(ZPoint(x, 5), 1);
    slider->Draw(slider->GetBoundsRect());
    x = (x + 7) % 190;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SliderDragStepAndRedraw);

}  // namespace

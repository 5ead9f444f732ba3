#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMetalSlider.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using tarvo::bench::BenchApp;
using tarvo::bench::Canvas;

namespace {

// A 200 x 40 metal slider over 0..100 with five labelled marks, drawn once so that its scale is
// cached; each step moves the value and redraws groove, scale copy and thumb.
void BM_MetalSliderRedrawCachedScale(benchmark::State& state) {
  BenchApp app;
  const std::string text =
      "<view class=\"ZMetalSliderClass\" name=\"s\" thumbsize=\"10\" thumbheight=\"20\" numberscalemarks=\"5\" "
      "drawscaletext=\"true\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"200\" height=\"40\" />\n</view>\n";
  ZXMLDocument document(text.data(), int(text.size()));
  boost::shared_ptr<ZMetalSlider> slider(new ZMetalSlider(document.GetChild(0), &app));
  boost::shared_ptr<ZElement> element(new ZElement("level", ZFLOAT, &app, 0));
  element->SetRange(0.0f, 100.0f, true);
  element->SetZFloat(50.0f, true);
  slider->SetElement(element);
  boost::shared_ptr<ZBitmap> canvas = Canvas(200, 40);
  slider->SetDrawingContext(canvas);
  slider->Draw(slider->GetBoundsRect());
  int x = 0;
  for (auto _ : state) {
    slider->SetValueFromPoint(ZPoint(x, 5), 1);
    slider->Draw(slider->GetBoundsRect());
    x = (x + 7) % 190;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetalSliderRedrawCachedScale);

}  // namespace

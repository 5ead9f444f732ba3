#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMeter.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "WindowPainting.h"

using namespace tarvo;
using tarvo::bench::Parse;

namespace {

// A two-channel vertical segment meter of 40 x 125 with its own ramp colours, bound to two level
// elements, in a window of its size.
struct Meter : bench::PaintedWindow {
  Meter() : PaintedWindow(40, 125) {
    Attach();
    meter.reset(new ZMeter(
        Parse("<view class=\"ZMeterClass\" name=\"m\" numchannels=\"2\">\n"
              "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"40\" height=\"125\" />\n"
              "<element MeterChanTarg0=\"left\" MeterChanTarg1=\"right\" />\n"
              "<color name=\"stage1\" red=\"0\" green=\"200\" blue=\"0\" />\n"
              "<color name=\"stage2\" red=\"220\" green=\"220\" blue=\"0\" />\n"
              "<color name=\"stage3\" red=\"255\" green=\"0\" blue=\"0\" />\n</view>\n"),
        &app));
    document.reset(new ZDocument(Parse("<doctype name=\"d\">\n</doctype>\n"), &app));
    for (const char* name : {"left", "right"}) {
      boost::shared_ptr<ZElement> level(new ZElement(name, ZFLOAT, &app, 0));
      level->SetRange(0.0f, 1.0f, true);
      document->AddChildElement(level);
      levels.push_back(level);
    }
    window->GetRootView()->AddSubview(meter, false);
    boost::shared_ptr<ZMessage> bind(new ZMessage(ZDOCUMENTNEW));
    bind->AddItem("Document", document);
    meter->HandleZMessage(bind);
  }
  ~Meter() {
    window->GetRootView()->RemoveSubview(meter);
    meter.reset();
  }
  void Paint() { PaintedWindow::Paint(ZRect(0, 0, 40, 125)); }

  boost::shared_ptr<ZDocument> document;
  std::vector<boost::shared_ptr<ZElement>> levels;
  boost::shared_ptr<ZMeter> meter;
};

// Taking the meter out of its window and putting it back: the body, cap, frame and both column
// images are built again.
void BM_BuildTwoChannelMeterImages(benchmark::State& state) {
  Meter meter;
  for (auto _ : state) {
    meter.window->GetRootView()->RemoveSubview(meter.meter);
    meter.window->GetRootView()->AddSubview(meter.meter, false);
    benchmark::DoNotOptimize(meter.meter->GetLitImage().get());
  }
}
BENCHMARK(BM_BuildTwoChannelMeterImages)->Unit(benchmark::kMicrosecond);

// One tick with new levels, then the redraw of the meter it invalidated.
void BM_AnimateAndDrawTwoChannelMeter(benchmark::State& state) {
  Meter meter;
  float level = 0.0f;
  for (auto _ : state) {
    level = level > 0.9f ? 0.1f : level + 0.05f;
    meter.levels[0]->SetZFloat(level, true);
    meter.levels[1]->SetZFloat(1.0f - level, true);
    meter.meter->Animate();
    meter.Paint();
    benchmark::DoNotOptimize(meter.canvas->GetPixels());
  }
}
BENCHMARK(BM_AnimateAndDrawTwoChannelMeter)->Unit(benchmark::kMicrosecond);

}  // namespace

#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZException.h"
#include "ZWindow.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/HostSimulator.h"

using namespace tarvo;
using tarvo::bench::BenchApp;

namespace {

// A 760 x 460 window of 100 views in a 10 x 10 grid, each with a background colour.
std::string WindowXML() {
  std::string views;
  for (int i = 0; i < 100; ++i) {
    const int left = (i % 10) * 76, top = (i / 10) * 46;
    views += "<view class=\"ZViewClass\" name=\"v" + std::to_string(i) + "\">\n<rect name=\"bounds\" left=\"" +
             std::to_string(left) + "\" top=\"" + std::to_string(top) +
             "\" width=\"74\" height=\"44\" />\n<bgcolor red=\"" + std::to_string(i * 2) +
             "\" green=\"120\" blue=\"200\" />\n</view>\n";
  }
  return "<window name=\"bench\">\n<rect left=\"0\" top=\"0\" width=\"760\" height=\"460\" />\n<subviews>\n" + views +
         "</subviews>\n</window>\n";
}

boost::shared_ptr<ZWindow> ShownWindow(BenchApp& app) {
  const std::string text = WindowXML();
  ZXMLDocument document(text.data(), int(text.size()));
  boost::shared_ptr<ZWindow> window(new ZWindow(document.GetChild(0), &app));
  window->CreateSysWindow(nullptr, nullptr);
  window->Show();
  carbon::Activate(window->GetSysWindow());
  carbon::Update();
  return window;
}

// The whole content invalidated and repainted: the draw event to the content pane, the update
// rectangle, every view marked dirty and painted into the window's port.
void BM_WholeWindowDrawEventOf100Views(benchmark::State& state) {
  BenchApp app;
  boost::shared_ptr<ZWindow> window = ShownWindow(app);
  const Rect whole{0, 0, 460, 760};
  for (auto _ : state) {
    InvalWindowRect(window->GetSysWindow(), &whole);
    carbon::Update();
  }
}
BENCHMARK(BM_WholeWindowDrawEventOf100Views)->Unit(benchmark::kMicrosecond);

// One mouse move as the window server sends it: the event to the window's target, its point
// converted to the root view, the message made and routed to the view under the mouse.
void BM_TranslateAndRouteOneMouseMove(benchmark::State& state) {
  BenchApp app;
  boost::shared_ptr<ZWindow> window = ShownWindow(app);
  const Point points[2] = {Point{400, 700}, Point{380, 690}};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(carbon::MoveMouse(window->GetSysWindow(), points[i]));
    i ^= 1;
  }
}
BENCHMARK(BM_TranslateAndRouteOneMouseMove)->Unit(benchmark::kNanosecond);

}  // namespace

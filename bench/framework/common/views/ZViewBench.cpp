#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZView.h"
#include "ZWindow.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using tarvo::bench::BenchApp;

namespace {

// An application with nothing of its own; its class registry makes the framework's views.

std::string ViewXML(const std::string& name, int left, int top, int width, int height, const std::string& inner) {
  return "<view class=\"ZViewClass\" name=\"" + name + "\">\n<rect name=\"bounds\" left=\"" + std::to_string(left) +
         "\" top=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" />\n<pencolor red=\"10\" green=\"20\" blue=\"30\" />\n" + inner + "</view>\n";
}

// A 760 x 460 window of 20 panels in a 5 x 4 grid, each with 14 controls in two columns: 300
// views below the root.
std::string GridWindowXML() {
  std::string panels;
  for (int p = 0; p < 20; ++p) {
    std::string controls;
    for (int c = 0; c < 14; ++c)
      controls += ViewXML("c" + std::to_string(p) + "_" + std::to_string(c), (c % 2) * 70 + 5, (c / 2) * 15 + 2, 60, 12, "");
    panels += ViewXML("p" + std::to_string(p), (p % 5) * 152, (p / 5) * 115, 150, 113,
                      "<subviews>\n" + controls + "</subviews>\n");
  }
  return "<window name=\"bench\">\n<rect left=\"0\" top=\"0\" width=\"760\" height=\"460\" />\n<subviews>\n" + panels +
         "</subviews>\n</window>\n";
}

boost::shared_ptr<ZWindow> BuildWindow(BenchApp& app, const std::string& text) {
  ZXMLDocument document(text.data(), int(text.size()));
  return boost::shared_ptr<ZWindow>(new ZWindow(document.GetChild(0), &app));
}

boost::shared_ptr<ZMessage> Mouse(int what, const char* item, ZPoint point) {
  boost::shared_ptr<ZMessage> message(new ZMessage(what));
  message->AddItem(item, point);
  message->AddItem("MouseMods", uint32_t(1));
  return message;
}

// Parsing the window text and building the root view and its 300 views through the class registry.
void BM_BuildWindowOf300ViewsFromXML(benchmark::State& state) {
  BenchApp app;
  const std::string text = GridWindowXML();
  for (auto _ : state) {
    boost::shared_ptr<ZWindow> window = BuildWindow(app, text);
    benchmark::DoNotOptimize(window.get());
  }
}
BENCHMARK(BM_BuildWindowOf300ViewsFromXML)->Unit(benchmark::kMicrosecond);

// One mouse move that crosses from one control to another: the mouse-over hit test, the left and
// entered messages, and the move routed down to the control with its tooltip countdown.
void BM_RouteMouseMoveThrough300Views(benchmark::State& state) {
  BenchApp app;
  boost::shared_ptr<ZWindow> window = BuildWindow(app, GridWindowXML());
  window->AttachViews();
  const ZPoint points[2] = {ZPoint(700, 400), ZPoint(690, 380)};  // two controls of the last panel
  int i = 0;
  for (auto _ : state) {
    window->HandleZMessage(Mouse(ZMOUSEMOVED, "MovePoint", points[i]));
    i ^= 1;
  }
}
BENCHMARK(BM_RouteMouseMoveThrough300Views)->Unit(benchmark::kNanosecond);

// One click on a control of the last panel: the focus dropped, the press routed down two levels.
void BM_RouteClickThrough300Views(benchmark::State& state) {
  BenchApp app;
  boost::shared_ptr<ZWindow> window = BuildWindow(app, GridWindowXML());
  window->AttachViews();
  for (auto _ : state) window->HandleZMessage(Mouse(ZMOUSEDOWN, "ClickPoint", ZPoint(700, 400)));
}
BENCHMARK(BM_RouteClickThrough300Views)->Unit(benchmark::kNanosecond);

}  // namespace

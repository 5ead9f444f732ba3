#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "ZApp.h"
#include "ZBitmap.h"
#include "ZException.h"
#include "ZStringView.h"
#include "ZView.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "WindowPainting.h"

using namespace tarvo;

namespace {

std::string Colour(const char* tag, int r, int g, int b) {
  return "<" + std::string(tag) + " red=\"" + std::to_string(r) + "\" green=\"" + std::to_string(g) + "\" blue=\"" +
         std::to_string(b) + "\" alpha=\"255\" />\n";
}

// A 760 x 460 window: a vertical box of 10 framed rows, each a horizontal box of 10 labels with a
// background colour and a rounded frame.
std::string LabelWindowXML() {
  std::string rows;
  for (int r = 0; r < 10; ++r) {
    std::string labels;
    for (int c = 0; c < 10; ++c) {
      const std::string name = "l" + std::to_string(r * 10 + c);
      labels += "<view class=\"ZStringViewClass\" name=\"" + name + "\" flex=\"1\" align=\"stretch\">\n" +
                Colour("pencolor", 20, 20, 40) + Colour("bgcolor", 230, 230, 240) +
                "<frame style=\"rounded\" radius=\"4\" width=\"1\">\n" + Colour("strokecolor", 90, 90, 120) +
                Colour("fillcolor", 245, 245, 250) + "</frame>\n<label text=\"Label " + std::to_string(r * 10 + c) +
                "\" align=\"center\" />\n</view>\n";
    }
    rows += "<view class=\"ZBoxClass\" name=\"row" + std::to_string(r) + "\" flex=\"1\" align=\"stretch\">\n" +
            Colour("bgcolor", 200, 205, 215) + "<frame style=\"rect\" width=\"1\">\n" + Colour("strokecolor", 60, 60, 80) +
            Colour("fillcolor", 210, 215, 225) + "</frame>\n<boxviews>\n" + labels + "</boxviews>\n</view>\n";
  }
  return "<window name=\"bench\">\n<rect left=\"0\" top=\"0\" width=\"760\" height=\"460\" />\n<subviews>\n"
         "<view class=\"ZBoxClass\" name=\"rows\" orient=\"vertical\" fill=\"true\">\n"
         "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"760\" height=\"460\" />\n" +
         Colour("bgcolor", 180, 185, 195) + "<boxviews>\n" + rows + "</boxviews>\n</view>\n</subviews>\n</window>\n";
}

// The window, attached, painted once into a bitmap of its size (so every label holds its text).
struct LabelWindow : bench::PaintedWindow {
  LabelWindow() : PaintedWindow(LabelWindowXML(), 760, 460) {
    Attach();
    Paint(ZRect(0, 0, 760, 460));
  }

};

// Every view repaints: backgrounds, frames and the labels' cached text.
void BM_PaintWholeTreeOf100Labels(benchmark::State& state) {
  LabelWindow painted;
  for (auto _ : state) {
    painted.Paint(ZRect(0, 0, 760, 460));
    benchmark::DoNotOptimize(painted.canvas->GetPixels());
  }
}
BENCHMARK(BM_PaintWholeTreeOf100Labels)->Unit(benchmark::kMicrosecond);

// One label changed its text: the window repaints that label's rectangle.
void BM_PaintOneDirtyLabel(benchmark::State& state) {
  LabelWindow painted;
  boost::shared_ptr<ZView> found;
  painted.window->FindView(found, "l55");
  boost::shared_ptr<ZStringView> label = boost::dynamic_pointer_cast<ZStringView>(found);
  int n = 0;
  for (auto _ : state) {
    label->SetText(ZString(("Label " + std::to_string(n++ % 100)).c_str()));
    painted.Paint(label->GetWindowRect());
    benchmark::DoNotOptimize(painted.canvas->GetPixels());
  }
}
BENCHMARK(BM_PaintOneDirtyLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

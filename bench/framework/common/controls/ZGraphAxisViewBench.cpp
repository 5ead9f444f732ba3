#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZException.h"
#include "ZGraphAxisView.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "WindowPainting.h"

using namespace tarvo;
using tarvo::bench::Parse;

namespace {

// A graph that plots nothing: what it paints is the two cached pictures.
class BareGraph : public ZGraphAxisView {
 public:
  using ZGraphAxisView::ZGraphAxisView;
  void Draw(const ZRect& rect) override {
    DrawAxes(rect);
    DrawGridOverlay(rect);
  }
};

// A 400 x 200 graph with a gradient background, label margins of 40 pixels left and 20 below, and
// its window painted once, so that the background exists.
struct Graph : bench::PaintedWindow {
  Graph() : PaintedWindow(400, 200) {
    Attach();
    graph.reset(new BareGraph(Parse("<view name=\"graph\" yaxisnumticks=\"8\" xaxisnumticks=\"9\">\n"
                                    "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"400\" height=\"200\" />\n"
                                    "<rect name=\"graphframe\" left=\"40\" top=\"0\" width=\"360\" height=\"180\" />\n"
                                    "<color name=\"gradstartcolor\" red=\"20\" green=\"30\" blue=\"60\" />\n"
                                    "<color name=\"gradendcolor\" red=\"60\" green=\"90\" blue=\"140\" />\n</view>\n"),
                              &app));
    window->GetRootView()->AddSubview(graph, false);
    Paint();
  }
  ~Graph() {
    window->GetRootView()->RemoveSubview(graph);
    graph.reset();
  }
  void Paint() { PaintedWindow::Paint(ZRect(0, 0, 400, 200)); }

  boost::shared_ptr<BareGraph> graph;
};

// A change of range drops the overlay; the paint builds the ticks, grid, labels and grooves again.
void BM_GraphOverlayBuild(benchmark::State& state) {
  Graph g;
  float range = -10.0f;
  for (auto _ : state) {
    range = range == -10.0f ? -20.0f : -10.0f;
    g.graph->SetXAxisRange(range);
    g.Paint();
  }
}
BENCHMARK(BM_GraphOverlayBuild);

// Both pictures cached: a paint copies the background and the overlay.
void BM_GraphCachedRedraw(benchmark::State& state) {
  Graph g;
  for (auto _ : state) {
    g.graph->Invalidate();
    g.Paint();
  }
}
BENCHMARK(BM_GraphCachedRedraw);

}  // namespace

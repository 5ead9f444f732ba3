#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZException.h"
#include "ZMetalButton.h"
#include "ZMetalPopupMenu.h"
#include "ZNyquistZoomScrollBar.h"
#include "ZNyquistZoomScrollView.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

using namespace tarvo;
using tarvo::bench::BenchApp;
using tarvo::bench::Canvas;
using tarvo::bench::Parse;

namespace {

// The six looks of an 80 x 24 labelled button: silhouettes, shadows, gradient faces, edges, tints
// and six labels, as at every attachment to a window.
void BM_MetalButtonRenderSixLooks(benchmark::State& state) {
  BenchApp app;
  ZMetalButton button(Parse("<view class=\"ZMetalButtonClass\" name=\"b\">\n"
                            "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"80\" height=\"24\" />\n"
                            "<rect name=\"buttonframe\" left=\"2\" top=\"2\" width=\"74\" height=\"19\" />\n"
                            "<label text=\"Bypass\" align=\"center\" />\n</view>\n"),
                      &app);
  for (auto _ : state) button.AttachedToWindow();
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_MetalButtonRenderSixLooks)->Unit(benchmark::kMicrosecond);

// The look of a 120 x 20 popup: tinted box, 36 band rows, arrow box, two arrows and the outline.
void BM_MetalPopupRenderLook(benchmark::State& state) {
  BenchApp app;
  ZMetalPopupMenu popup(Parse("<view class=\"ZMetalPopupMenuClass\" name=\"p\">\n"
                              "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"120\" height=\"20\" />\n</view>\n"),
                        &app);
  for (auto _ : state) popup.BuildMenuBitmap();
}
BENCHMARK(BM_MetalPopupRenderLook)->Unit(benchmark::kMicrosecond);

// One step of a corner-box zoom drag on a 600 x 400 zoom view (both spans change, the target is
// told both scales), then both bars redrawn from their track caches with their thumbs.
void BM_ZoomDragStepWithBothBarsRedrawn(benchmark::State& state) {
  BenchApp app;
  const std::string xml =
      "<window name=\"bench\">\n<rect left=\"0\" top=\"0\" width=\"600\" height=\"400\" />\n<subviews>\n"
      "<view class=\"ZNyquistZoomScrollViewClass\" name=\"zoomer\">\n"
      "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"600\" height=\"400\" />\n<targetview>\n"
      "<view class=\"ZViewClass\" name=\"target\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"586\" "
      "height=\"386\" />\n</view>\n</targetview>\n</view>\n</subviews>\n</window>\n";
  ZWindow window(Parse(xml), &app);
  window.AttachViews();
  boost::shared_ptr<ZView> found;
  window.FindView(found, "zoomer");
  boost::shared_ptr<ZNyquistZoomScrollView> zoomer = boost::dynamic_pointer_cast<ZNyquistZoomScrollView>(found);
  boost::shared_ptr<ZBitmap> canvas = Canvas(600, 400);
  window.GetRootView()->SetDrawingContext(canvas);
  ZScrollBar& horizontal = *zoomer->GetHorizontalBar();
  ZScrollBar& vertical = *zoomer->GetVerticalBar();
  horizontal.Draw(horizontal.GetBoundsRect());  // the track caches exist before timing
  vertical.Draw(vertical.GetBoundsRect());
  zoomer->MouseDown(ZPoint(10, 390), 1);
  int step = 0;
  for (auto _ : state) {
    const int d = (step++ & 1) ? -40 : 40;
    zoomer->MouseMoved(ZPoint(10 + (d > 0 ? 40 : 0), 390 - (d > 0 ? 40 : 0)), 1);
    horizontal.Draw(horizontal.GetBoundsRect());
    vertical.Draw(vertical.GetBoundsRect());
  }
  zoomer->MouseUp(ZPoint(10, 390), 1);
}
BENCHMARK(BM_ZoomDragStepWithBothBarsRedrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

// Painting an editor-sized set of decorations: the plug-in background, a graph area with a title
// and a grid, a textured work area, and a tab manager over two panes. The panels render their
// artwork into bitmaps on the first paint; later paints copy those bitmaps.
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZException.h"
#include "ZView.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "WindowPainting.h"

using namespace tarvo;
using tarvo::bench::Canvas;

namespace {

constexpr int kWidth = 760, kHeight = 460;

std::string View(const std::string& cls, const std::string& name, int left, int top, int width, int height,
                 const std::string& inner = "") {
  return "<view class=\"" + cls + "\" name=\"" + name + "\">\n<rect name=\"bounds\" left=\"" + std::to_string(left) +
         "\" top=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" />\n" + inner + "</view>\n";
}

std::string DecoratedWindowXML() {
  const std::string graph = View("ZGraphAreaBackgroundClass", "graph", 10, 40, 480, 360,
                                 "<rect name=\"titleframe\" left=\"0\" top=\"0\" width=\"480\" height=\"22\" />\n"
                                 "<label text=\"Pitch\" align=\"center\" />\n<subviews>\n" +
                                     View("HorizTicksClass", "grid", 10, 30, 460, 320) + "</subviews>\n");
  const std::string work = View("ZWorkAreaBackgroundClass", "work", 500, 40, 250, 360);
  const std::string tabs =
      View("ZSimpleTabMgrClass", "tabs", 10, 410, 80, 20,
           "<subviews>\n" + View("ZSimpleTabClass", "tabA", 0, 0, 40, 20, "<targetviewname value=\"paneA\" />\n") +
               View("ZSimpleTabClass", "tabB", 40, 0, 40, 20, "<targetviewname value=\"paneB\" />\n") + "</subviews>\n");
  const std::string panes =
      View("ZViewClass", "paneA", 100, 410, 650, 40, "<bgcolor red=\"90\" green=\"90\" blue=\"100\" alpha=\"255\" />\n") +
      View("ZViewClass", "paneB", 100, 410, 650, 40, "<bgcolor red=\"100\" green=\"90\" blue=\"90\" alpha=\"255\" />\n");
  return "<window name=\"bench\">\n<rect left=\"0\" top=\"0\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(kHeight) + "\" />\n<subviews>\n" +
         View("ZPluginBackgroundClass", "background", 0, 0, kWidth, kHeight,
              "<rect name=\"titleframe\" left=\"10\" top=\"30\" width=\"750\" height=\"36\" />\n"
              "<bgcolor red=\"60\" green=\"64\" blue=\"72\" alpha=\"255\" />\n<subviews>\n" +
                  graph + work + tabs + panes + "</subviews>\n") +
         "</subviews>\n</window>\n";
}

// A 64 x 64 texture of fine stripes for the work area.
boost::shared_ptr<ZBitmap> Texture() {
  boost::shared_ptr<ZBitmap> texture = Canvas(64, 64);
  for (int y = 0; y < 64; y += 2) {
    texture->SetFillColor(ZColor{uint8_t(80 + y), 96, 110, 255});
    texture->FillRect(ZRect(0, y, 64, y + 2));
  }
  return texture;
}

struct Editor : bench::PaintedWindow {
  Editor() : PaintedWindow(DecoratedWindowXML(), kWidth, kHeight) {
    boost::shared_ptr<ZView> work;
    window->FindView(work, "work");
    work->SetBackgroundBitmap(Texture());
    work->SetDrawBackground(true);
    Attach();
  }

};

// A newly opened editor's first paint: each panel renders its artwork.
void BM_FirstPaintOfTheDecorations(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Editor> editor(new Editor);
    state.ResumeTiming();
    editor->PaintAll();
    benchmark::DoNotOptimize(editor->canvas->GetPixels());
    state.PauseTiming();
    editor.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaintOfTheDecorations)->Unit(benchmark::kMicrosecond);

// A later paint of the whole editor: the panels copy their bitmaps.
void BM_LaterPaintOfTheDecorations(benchmark::State& state) {
  Editor editor;
  editor.PaintAll();
  for (auto _ : state) {
    editor.PaintAll();
    benchmark::DoNotOptimize(editor.canvas->GetPixels());
  }
}
BENCHMARK(BM_LaterPaintOfTheDecorations)->Unit(benchmark::kMicrosecond);

// One pane redrawn on a clean editor: the panels beneath repaint only under it.
void BM_RedrawOfOnePaneOverCleanPanels(benchmark::State& state) {
  Editor editor;
  editor.PaintAll();
  boost::shared_ptr<ZView> pane;
  editor.window->FindView(pane, "paneA");
  for (auto _ : state) {
    pane->Invalidate();
    editor.Paint(pane->GetWindowRect());
    benchmark::DoNotOptimize(editor.canvas->GetPixels());
  }
}
BENCHMARK(BM_RedrawOfOnePaneOverCleanPanels)->Unit(benchmark::kMicrosecond);

}  // namespace

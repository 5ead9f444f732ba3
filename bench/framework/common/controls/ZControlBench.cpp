#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ZApp.h"
#include "ZBitmap.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZLabelButton.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "WindowPainting.h"

using namespace tarvo;

namespace {

// A 760 x 460 panel with a grey background and 40 label buttons in 5 rows of 8, each 90 x 80 with a
// label frame, an off and an on text and an on colour.
std::string WindowXML() {
  std::string buttons;
  for (int i = 0; i < 40; ++i) {
    buttons += "<view class=\"ZLabelButtonClass\" name=\"b" + std::to_string(i) + "\">\n<rect name=\"bounds\" left=\"" +
               std::to_string((i % 8) * 95) + "\" top=\"" + std::to_string((i / 8) * 92) +
               "\" width=\"90\" height=\"80\" />\n<pencolor red=\"40\" green=\"40\" blue=\"60\" />\n"
               "<label text=\"Off " + std::to_string(i) + "\" on_text=\"On " + std::to_string(i) +
               "\" align=\"center\" />\n<rect name=\"labelframe\" left=\"5\" top=\"30\" width=\"80\" height=\"20\" />\n"
               "<color name=\"labeloncolor\" red=\"250\" green=\"200\" blue=\"40\" alpha=\"255\" />\n</view>\n";
  }
  return "<window name=\"bench\">\n<rect left=\"0\" top=\"0\" width=\"760\" height=\"460\" />\n<subviews>\n"
         "<view class=\"ZViewClass\" name=\"panel\" fill=\"true\">\n"
         "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"760\" height=\"460\" />\n"
         "<bgcolor red=\"60\" green=\"64\" blue=\"72\" alpha=\"255\" />\n<subviews>\n" +
         buttons + "</subviews>\n</view>\n</subviews>\n</window>\n";
}

// The panel attached, each button bound to an element of its own, the notices delivered and the
// whole window painted once.
struct Panel : bench::PaintedWindow {
  Panel() : PaintedWindow(WindowXML(), 760, 460) {
    Attach();
    for (int i = 0; i < 40; ++i) {
      boost::shared_ptr<ZElement> element(new ZElement(("e" + std::to_string(i)).c_str(), ZDISCRETE, &app, 0));
      element->AddDiscreteValue("off");
      element->AddDiscreteValue("on");
      boost::shared_ptr<ZView> view;
      window->FindView(view, ("b" + std::to_string(i)).c_str());
      view->SetElement(element);
      elements.push_back(element);
    }
    app.DispatchAll();
    PaintAll();
  }

  std::vector<boost::shared_ptr<ZElement>> elements;
};

// Every button and the panel repaint.
void BM_PaintPanelOf40LabelButtons(benchmark::State& state) {
  Panel panel;
  for (auto _ : state) {
    panel.PaintAll();
    benchmark::DoNotOptimize(panel.canvas->GetPixels());
  }
}
BENCHMARK(BM_PaintPanelOf40LabelButtons)->Unit(benchmark::kMicrosecond);

// One element flips: its notice is delivered, the button invalidates itself and the window
// repaints that button's rectangle.
void BM_RedrawAfterOneElementChange(benchmark::State& state) {
  Panel panel;
  boost::shared_ptr<ZElement> element = panel.elements[21];
  boost::shared_ptr<ZView> button;
  panel.window->FindView(button, "b21");
  for (auto _ : state) {
    element->SetDiscrete(element->GetDiscrete() > 0 ? 0 : 1, true);
    element->NotifyChanged(nullptr, false);
    panel.app.DispatchAll();
    panel.Paint(button->GetWindowRect());
    benchmark::DoNotOptimize(panel.canvas->GetPixels());
  }
}
BENCHMARK(BM_RedrawAfterOneElementChange)->Unit(benchmark::kMicrosecond);

}  // namespace

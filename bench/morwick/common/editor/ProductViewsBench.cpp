#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "MorwickCorrectionMeter.h"
#include "MorwickPitchGraph.h"
#include "BenchApp.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "WindowPainting.h"

using namespace tarvo;
using tarvo::bench::Parse;

namespace {

const int kWidth = 560, kHeight = 230;

// The editor's two animated views, a pitch graph of 500 x 210 with a frame of 450 x 185 and a
// correction meter of 40 x 200, bound to the elements the product's document gives them, in a
// window of their size drawing into a bitmap.
struct Views : bench::PaintedWindow {
  Views() : PaintedWindow(kWidth, kHeight) {
    Attach();
    document.reset(new ZDocument(Parse("<doctype name=\"d\">\n</doctype>\n"), &app));
    for (const char* name : {"inputPitch", "outputPitch", "correctionMeter"}) {
      boost::shared_ptr<ZElement> element(new ZElement(name, ZFLOAT, &app, 0));
      element->SetRange(-2500.0f, 2500.0f, true);
      document->AddChildElement(element);
      floats.push_back(element);
    }
    for (const char* name : {"axisType", "pitchRange"}) {
      boost::shared_ptr<ZElement> element(new ZElement(name, ZDISCRETE, &app, 0));
      for (const char* item : {"a", "b", "c", "d", "e", "f"}) element->AddDiscreteValue(item);
      document->AddChildElement(element);
    }
    graph.reset(new MorwickPitchGraph(
        Parse("<view class=\"MorwickPitchGraphClass\" name=\"graph\">\n"
              "<rect name=\"bounds\" left=\"0\" top=\"10\" width=\"500\" height=\"210\" />\n"
              "<rect name=\"graphframe\" left=\"40\" top=\"0\" width=\"450\" height=\"185\" />\n"
              "<color name=\"gradstartcolor\" red=\"40\" green=\"40\" blue=\"48\" />\n"
              "<color name=\"gradendcolor\" red=\"90\" green=\"90\" blue=\"110\" />\n"
              "<element inputPitch=\"inputPitch\" outputPitch=\"outputPitch\" axisType=\"axisType\" "
              "pitchRange=\"pitchRange\" />\n</view>\n"),
        &app));
    meter.reset(new MorwickCorrectionMeter(
        Parse("<view class=\"MorwickCorrectionMeterClass\" name=\"meter\">\n"
              "<rect name=\"bounds\" left=\"510\" top=\"10\" width=\"40\" height=\"200\" />\n"
              "<rect name=\"meterframe\" left=\"24\" top=\"0\" width=\"16\" height=\"200\" />\n"
              "<element target=\"correctionMeter\" />\n</view>\n"),
        &app));
    window->GetRootView()->AddSubview(graph, false);
    window->GetRootView()->AddSubview(meter, false);
    boost::shared_ptr<ZMessage> bind(new ZMessage(ZDOCUMENTNEW));
    bind->AddItem("Document", document);
    window->GetRootView()->HandleZMessage(bind);
    app.DispatchAll();
  }
  ~Views() {
    window->GetRootView()->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDOCUMENTCLOSED)));
    window->GetRootView()->RemoveSubview(graph);
    window->GetRootView()->RemoveSubview(meter);
    graph.reset();
    meter.reset();
  }
  // New pitches and a new correction, as the engine leaves them between two ticks.
  void Sing() {
    ++ticks;
    const float sung = 220.0f + 60.0f * std::sin(float(ticks) * 0.1f);
    floats[0]->SetZFloat(sung, true);
    floats[1]->SetZFloat(std::round(sung / 10.0f) * 10.0f, true);
    floats[2]->SetZFloat(float(ticks % 200) - 100.0f, true);
  }

  boost::shared_ptr<ZDocument> document;
  std::vector<boost::shared_ptr<ZElement>> floats;
  boost::shared_ptr<MorwickPitchGraph> graph;
  boost::shared_ptr<MorwickCorrectionMeter> meter;
  int ticks = 0;
};

// One redraw of the pitch graph's frame with both histories full (150 samples each), its
// background and overlay already cached: the two curves between them.
void BM_PitchGraphFrameWithFullHistories(benchmark::State& state) {
  Views views;
  for (int tick = 0; tick < MorwickPitchGraph::kHistoryLength; ++tick) {
    views.Sing();
    views.graph->Animate();
  }
  const ZRect frame(40, 10, 490, 195);
  views.graph->Invalidate();
  views.Paint(frame);
  views.Paint(frame);  // the legend is painted into the cache by the first
  for (auto _ : state) {
    views.graph->InvalidateRect(views.graph->GetGraphFrame());
    views.Paint(frame);
    benchmark::DoNotOptimize(views.canvas->GetPixels());
  }
}
BENCHMARK(BM_PitchGraphFrameWithFullHistories)->Unit(benchmark::kMicrosecond);

// One tick of the window's animation timer over the product's animated views: the graph samples
// both pitches and asks for its frame, the meter compares its value and asks for its bar.
void BM_AnimationTickOfTheAnimatedProductViews(benchmark::State& state) {
  Views views;
  for (int tick = 0; tick < MorwickPitchGraph::kHistoryLength; ++tick) {
    views.Sing();
    views.graph->Animate();
  }
  for (auto _ : state) {
    views.Sing();
    views.graph->Animate();
    views.meter->Animate();
    benchmark::DoNotOptimize(views.graph->GetInputHistory().data());
  }
}
BENCHMARK(BM_AnimationTickOfTheAnimatedProductViews)->Unit(benchmark::kMicrosecond);

}  // namespace

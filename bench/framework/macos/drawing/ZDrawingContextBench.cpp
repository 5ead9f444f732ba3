// Drawing a whole editor-sized surface (760 x 460) through ZDrawingContext: a shaded background,
// framed panels, waveform-like paths and a screenful of labels, as a window's full repaint does.
#include <benchmark/benchmark.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>

#include "ZBitmap.h"
#include "ZFont.h"
#include "ZLinearGradientShader.h"
#include "ZPath.h"
#include "ZShader.h"
#include "ZShadingFunction.h"

using namespace tarvo;

namespace {

// Scene builds its shaders, fonts and wave paths once, and Draw paints them from back to front
// onto whatever context it is given, so the timed loop covers drawing but not that set-up. Each
// pass paints over the last one on the same surface, which works because Draw undoes every
// translation it makes.
constexpr int kWidth = 760, kHeight = 460;

struct Scene {
  Scene()
      : ramp(ZShadingFunction::CreateByName(ZString("ZNyquistBkgdShader"))),
        title(ZLinearGradientShader::Create(ZColor{200, 200, 205, 255}, ZColor{120, 120, 130, 255}, 0.4f, 0.5f)),
        background(ZPoint(0, 0), ZPoint(0, kHeight), ramp),
        bar(ZPoint(0, 0), ZPoint(0, 24), title),
        label(new ZFont("Arial", 11, false)),
        heading(new ZFont("Arial", 14, true)) {
    // One wave for each panel, since Draw indexes this list by panel number; k shifts the phase
    // and changes the envelope, so the eight paths differ.
    for (int k = 0; k < 8; ++k) {
      boost::shared_ptr<ZPath> wave(new ZPath);
      for (int x = 0; x <= 340; x += 2)
        wave->LineTo(float(x), float(20 * std::sin(0.05 * x + k) * std::cos(0.013 * x * (k + 1))));
      waves.push_back(wave);
    }
  }

  void Draw(ZDrawingContext& dc) {
    dc.DrawShading(background);
    dc.DrawShading(bar);
    dc.SetFont(heading);
    dc.SetForeColor(ZColor{20, 20, 24, 255});
    dc.DrawText(ZString("Pitch correction"), ZRect(10, 4, 300, 24), false, 1, false);
    dc.SetFont(label);
    for (int panel = 0; panel < 8; ++panel) {
      // Two columns and four rows: panel 7 gets left 385 and top 352, so it ends at 750 x 450,
      // inside the surface.
      const int left = 10 + (panel % 2) * 375, top = 34 + (panel / 2) * 106;
      dc.SetFillColor(ZColor{52, 54, 58, 255});
      dc.FillRect(ZRect(left, top, left + 365, top + 98));
      dc.SetForeColor(ZColor{150, 152, 158, 255});
      dc.SetLineWidth(1);
      dc.FrameRect(ZRect(left, top, left + 365, top + 98));
      dc.SetForeColor(ZColor{90, 200, 120, 255});
      // The waves are stored around their own origin, so the context moves instead of the points;
      // x then runs from 12 to 352 within the 365-wide panel.
      dc.Translate(ZPoint(left + 12, top + 50));
      dc.BeginPath();
      dc.AddPath(waves[size_t(panel)]);
      dc.StrokePath();
      // Without this opposite move, the text below and the later panels would be drawn shifted.
      dc.Translate(ZPoint(-(left + 12), -(top + 50)));
      dc.SetForeColor(ZColor{230, 230, 235, 255});
      // Rows are 18 high, the last ending at top + 96, just inside the 98-high panel; five rows in
      // eight panels plus the heading give the 41 lines in the label.
      for (int line = 0; line < 5; ++line)
        dc.DrawText(ZString("Speed 12 ms   Amount 85 %   Key C major"), ZRect(left + 8, top + 6 + line * 18, left + 360, top + 24 + line * 18),
                    false, line % 3, false);
    }
  }

  // Members are initialised in the order declared here, so ramp and title have to stay ahead of
  // the two shaders constructed from them.
  boost::shared_ptr<ZShadingFunction> ramp;
  boost::shared_ptr<ZLinearGradientShader> title;
  ZShader background, bar;
  boost::shared_ptr<ZFont> label, heading;
  std::vector<boost::shared_ptr<ZPath>> waves;
};

void BM_DrawEditorSurface(benchmark::State& state) {
  ZBitmap surface(kWidth, kHeight, static_cast<ZDrawingContext*>(nullptr), true, false);
  Scene scene;
  for (auto _ : state) {
    scene.Draw(surface);
    benchmark::DoNotOptimize(surface.GetPixels()[0]);
  }
  state.SetLabel("760 x 460: shading, 8 panels, 8 paths, 41 text lines");
}
BENCHMARK(BM_DrawEditorSurface)->Unit(benchmark::kMillisecond);

}  // namespace

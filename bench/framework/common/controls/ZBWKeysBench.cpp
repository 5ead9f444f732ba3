#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZBWKeys.h"
#include "ZBitmap.h"
#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using namespace tarvo;
using tarvo::bench::BenchApp;
using tarvo::bench::Canvas;

namespace {

boost::shared_ptr<ZBitmap> Solid(int width, int height, const ZColor& colour) {
  boost::shared_ptr<ZBitmap> bitmap = Canvas(width, height);
  bitmap->SetFillColor(colour);
  bitmap->FillRect(ZRect(0, 0, width, height));
  return bitmap;
}

// The keyboard with code-drawn key pictures (20 x 60 white, 12 x 40 black) in place of resources.
class BenchKeys : public ZBWKeys {
 public:
  BenchKeys(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZBWKeys(xml, looper) {
    for (int slot = 0; slot < kImageCount; ++slot) {
      const uint8_t shade = uint8_t(240 - 10 * slot);
      keyImages[slot] = slot % 4 == 3 ? Solid(12, 40, ZColor{uint8_t(shade / 8), 20, 20, 255})
                                      : Solid(20, 60, ZColor{shade, shade, 250, 255});
    }
  }
};

// The default keyboard of 61 keys (48 to 108), laid out, a chord on and one key held, drawn with
// its names into a canvas of its size.
void BM_BWKeysDraw61Keys(benchmark::State& state) {
  BenchApp app;
  const std::string text =
      "<view class=\"TestKeysClass\" name=\"k\">\n"
      "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"720\" height=\"60\" />\n</view>\n";
  ZXMLDocument document(text.data(), int(text.size()));
  boost::shared_ptr<BenchKeys> keys(new BenchKeys(document.GetChild(0), &app));
  boost::shared_ptr<ZBitmap> canvas = Canvas(720, 60);
  keys->SetDrawingContext(canvas);
  keys->LayoutKeys();
  for (uint8_t note : {60, 64, 67}) keys->SetKeyState(1, note, 0, 64);
  keys->MouseDown(ZPoint(14, 20), 1);
  for (auto _ : state) keys->Draw(keys->GetBoundsRect());
  state.SetItemsProcessed(state.iterations() * 61);
}
BENCHMARK(BM_BWKeysDraw61Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

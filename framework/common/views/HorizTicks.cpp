/*
 * Draws pairs of horizontal lines whose heights TickY derives from the tick count and the view's
 * current height.
 */
#include "HorizTicks.h"

#include "ZScaleTicks.h"
#include "ZXMLElement.h"

namespace tarvo {

HorizTicks::HorizTicks(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper), tickCount(3) {
  if (xml && xml->HasAttribute("numticks")) tickCount = xml->GetIntAttribute("numticks");
}

HorizTicks::~HorizTicks() {}

void HorizTicks::Draw(const ZRect&) {
  const int32_t w = GetWidth(), h = GetHeight();
  SetPenWidth(1);
  SetAntialias(false);
  for (int32_t i = 0; i < tickCount; ++i) {
    const int32_t y = TickY(i, tickCount, h);
    SetPenColor(ZColor{0, 0, 0, 117});
    DrawLine(0, y, w, y);
    // Drawn one pixel lower so that it does not cover the dark line: y = 10 puts light at 11.
    SetPenColor(ZColor{255, 255, 255, 28});
    DrawLine(0, y + 1, w, y + 1);
  }
}

}  // namespace tarvo

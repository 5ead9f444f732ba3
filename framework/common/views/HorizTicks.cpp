#include "HorizTicks.h"

#include "ZScaleTicks.h"
#include "ZXMLElement.h"

namespace tarvo {

HorizTicks::HorizTicks(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper), tickCount(3) {
  if (xml && xml->HasAttribute("numticks")) tickCount = xml->GetIntAttribute("numticks");
}

HorizTicks::~HorizTicks() {}

void HorizTicks::Draw(ZPainter& painter, const ZRect&) {
  const int32_t w = GetWidth(), h = GetHeight();
  painter.SetPenWidth(1);
  painter.SetAntialias(false);
  for (int32_t i = 0; i < tickCount; ++i) {
    const int32_t y = TickY(i, tickCount, h);
    painter.SetPenColor(ZColor{0, 0, 0, 117});
    painter.DrawLine(0, y, w, y);
    painter.SetPenColor(ZColor{255, 255, 255, 28});
    painter.DrawLine(0, y + 1, w, y + 1);
  }
}

}  // namespace tarvo

/*
 * Draws a vertical scale with ticks on one side, left unless "tickposition" is "right". The
 * constructor reads the range element's name, DocumentChanged binds that name to the document, and
 * Draw passes the element to DrawScale, drawing nothing while none is bound.
 */
#include "VertScale.h"

#include "ZDocument.h"
#include "ZElement.h"
#include "ZScaleTicks.h"
#include "ZXMLElement.h"

namespace tarvo {

VertScale::VertScale(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), tickCount(4), tickLength(4), ticksLeft(true) {
  if (!xml) return;
  if (xml->HasAttribute("numticks")) tickCount = xml->GetIntAttribute("numticks");
  if (xml->HasAttribute("ticklen")) tickLength = xml->GetIntAttribute("ticklen");
  if (xml->HasAttribute("tickposition")) ticksLeft = !xml->AttributeEquals("tickposition", "right");
  range.ReadName(xml, "rangeelement");
}

VertScale::~VertScale() {}

void VertScale::DocumentChanged() {
  range.Bind(GetDocument(), nullptr);
}

void VertScale::Draw(const ZRect&) {
  if (range) DrawScale(*this, *range.Get(), tickCount, tickLength, ticksLeft ? kScaleTicksLeft : kScaleTicksRight);
}

}  // namespace tarvo

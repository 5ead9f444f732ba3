/*
 * Draws a tick scale for an element named in the XML. The constructor reads the name,
 * DocumentChanged looks it up in the current document, and Draw paints only while an element is
 * held.
 */
#include "LeftRightSpanScale.h"

#include "ZDocument.h"
#include "ZElement.h"
#include "ZScaleTicks.h"
#include "ZXMLElement.h"

namespace tarvo {

LeftRightSpanScale::LeftRightSpanScale(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), tickCount(4), tickLength(4) {
  if (!xml) return;
  if (xml->HasAttribute("numticks")) tickCount = xml->GetIntAttribute("numticks");
  if (xml->HasAttribute("ticklen")) tickLength = xml->GetIntAttribute("ticklen");
  range.ReadName(xml, "rangeelement");
}

LeftRightSpanScale::~LeftRightSpanScale() {}

void LeftRightSpanScale::DocumentChanged() {
  // With a null observer the link holds the element without observing it.
  range.Bind(GetDocument(), nullptr);
}

void LeftRightSpanScale::Draw(const ZRect&) {
  if (range) DrawScale(*this, *range.Get(), tickCount, tickLength, kScaleTicksBoth);
}

}  // namespace tarvo

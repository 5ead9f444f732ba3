/*
 * Works out corner geometry from a rectangle alone, so outlines of the same bounds get the same
 * corners, and reads a title rectangle out of XML.
 */
#include "ZPanelShape.h"

#include "ZPath.h"
#include "ZPoint.h"
#include "ZXMLElement.h"

namespace tarvo {

// Height is applied first and width then only lowers the result: 30 by 7 gives radius 3, and 5 by
// 7 gives 2, so opposite arcs never overlap.
int32_t PanelCornerRadius(const ZRect& bounds) {
  int32_t radius = 5, diameter = 10;
  if (bounds.Height() < 10) {
    radius = bounds.Height() / 2;
    diameter = 2 * radius;
  }
  if (bounds.Width() < diameter) radius = bounds.Width() / 2;
  return radius;
}

void AddPanelOutline(ZPath& path, const ZRect& b, bool closeForStroking) {
  const int32_t r = PanelCornerRadius(b);
  // Each arc starts at the angle where the previous one ended, which keeps the outline running one
  // way.
  path.AddArc(ZPoint(b.left + r, b.top + r), r, 180, 90);
  path.AddArc(ZPoint(b.right - r, b.top + r), r, 270, 90);
  path.AddArc(ZPoint(b.right - r, b.bottom - r), r, 0, 90);
  path.AddArc(ZPoint(b.left + r, b.bottom - r), r, 90, 90);
  if (closeForStroking) path.AddArc(ZPoint(b.left + r, b.top + r), r, 180, 90);
}

void ReadTitleFrame(const boost::shared_ptr<ZXMLElement>& xml, ZRect& frame) {
  if (!xml) return;
  for (int i = 0; i < xml->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetChild(i);
    if (!child || !child->NameEquals("rect") || !child->AttributeEquals("name", "titleframe")) continue;
    frame = ZRect(child->GetIntAttribute("left"), child->GetIntAttribute("top"), child->GetIntAttribute("width"),
                  child->GetIntAttribute("height"));
  }
}

}  // namespace tarvo

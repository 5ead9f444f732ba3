/*
 * Paints a groove from two translucent one-pixel lines side by side, with the direction picked
 * afresh from the view's size at each draw: 10 wide by 40 high gives dark x 4, light x 5.
 */
#include "ZMetalDividerView.h"

namespace tarvo {

ZMetalDividerView::ZMetalDividerView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper) {}

ZMetalDividerView::~ZMetalDividerView() {}

ZString ZMetalDividerView::GetClassNameString() { return ZString("ZMetalDividerViewClass"); }

void ZMetalDividerView::Draw(const ZRect&) {
  const int32_t w = GetWidth(), h = GetHeight();
  SetAntialias(false);
  SetPenWidth(1);
  SetPenColor(ZColor{0, 0, 0, 15});
  if (w < h)
    DrawLine(w / 2 - 1, 0, w / 2 - 1, h);
  else
    DrawLine(0, h / 2, w, h / 2);
  // This test is the complement of the one above, so a square view goes horizontal both times.
  SetPenColor(ZColor{255, 255, 255, 77});
  if (h <= w)
    DrawLine(0, h / 2 + 1, w, h / 2 + 1);
  else
    DrawLine(w / 2, 0, w / 2, h);
}

}  // namespace tarvo

/*
 * Paints a panel from a bitmap that is built once and then reused. DrawBackground has BuildPanel
 * make it on the first paint, then copies it whole or only under dirty subviews. Draw relies on
 * that bitmap and paints nothing before it exists.
 */
#include "ZWorkAreaBackground.h"

#include "ZBitmap.h"
#include "ZPanelShape.h"
#include "ZPath.h"
#include "ZShape.h"

namespace tarvo {

ZWorkAreaBackground::ZWorkAreaBackground(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper) {}

ZWorkAreaBackground::~ZWorkAreaBackground() {}

const char* ZWorkAreaBackground::GetClassName() { return "ZWorkAreaBackgroundClass"; }
ZString ZWorkAreaBackground::GetClassNameString() { return ZString("ZWorkAreaBackgroundClass"); }

// The parent leaves this area out of its own painting: bounds of 0, 0, 100, 50 give 2, 2, 98, 48.
ZShape ZWorkAreaBackground::GetOpaqueShape() {
  const ZRect b = GetBoundsRect();
  return ZShape(ZRect(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2));
}

// A texture without pixels (a picture found nowhere loads as 0 by 0) leaves the panel transparent:
// there is nothing to tile, and its size must not step the tiling loops.
void ZWorkAreaBackground::BuildPanel() {
  panel.reset(new ZBitmap(GetWidth(), GetHeight(), GetDrawingContext(), true, false));
  const ZBitmap* texture = GetBackgroundBitmap();
  // The empty panel is kept on these early returns, so later paints do not try again.
  if (!panel->GetCGContext() || !texture) return;
  const int32_t bw = texture->GetWidth(), bh = texture->GetHeight();
  if (bw <= 0 || bh <= 0) return;
  ZPath outline;
  AddPanelOutline(outline, GetBoundsRect(), false);
  panel->ClipToPath(outline);
  const ZRect source(0, 0, bw, bh);
  const int32_t W = panel->GetWidth(), H = panel->GetHeight();
  // The extra step covers the remainder: width 100 with 40-pixel tiles gives three, reaching 120,
  // and the clip cuts the excess.
  for (int32_t j = 0; j <= H / bh; ++j)
    for (int32_t i = 0; i <= W / bw; ++i)
      panel->DrawBitmapPart(*texture, source, ZRect(i * bw, j * bh, i * bw + bw, j * bh + bh), 1.0f);
}

void ZWorkAreaBackground::DrawBackground(const ZRect&) {
  if (!panel) BuildPanel();
  if (NeedsRedraw())
    DrawBitmapAtPoint(panel, ZPoint(0, 0));
  else
    DrawBackgroundUnderDirtySubviews(this, this, 0, 0, panel.get());
}

void ZWorkAreaBackground::Draw(const ZRect&) {
  if (panel) DrawBitmapAtPoint(panel, ZPoint(0, 0));
}

}  // namespace tarvo

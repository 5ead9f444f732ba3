#include "ZPluginBackground.h"

#include "ZBitmap.h"
#include "ZPanelShape.h"
#include "ZPath.h"
#include "ZShader.h"
#include "ZShadingFunction.h"
#include "ZShape.h"

namespace tarvo {

ZPluginBackground::ZPluginBackground(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper) {
  ReadTitleFrame(xml, titleFrame);
}

ZPluginBackground::~ZPluginBackground() {}

const char* ZPluginBackground::GetClassName() { return "ZPluginBackgroundClass"; }
ZString ZPluginBackground::GetClassNameString() { return ZString("ZPluginBackgroundClass"); }

void ZPluginBackground::DetachedFromWindow() { overlay.reset(); }

ZShape ZPluginBackground::GetOpaqueShape() { return ZShape(GetBoundsRect()); }

void ZPluginBackground::DrawBackground(const ZRect& rect) {
  ZDrawingContext::SavedState state(GetDrawingContext().get());
  if (GetBackgroundBitmap() && !NeedsRedraw())
    DrawBackgroundUnderDirtySubviews(this, this, 0, 0, GetBackgroundBitmap());
  else
    ZView::DrawBackground(rect);
}

void ZPluginBackground::Draw(const ZRect&) {
  if (!overlay) BuildOverlay();
  DrawBitmapAtPoint(overlay, ZPoint(0, 0));
}

// Edge shades from the outside in: the left edge darkens inwards, the top edge likewise, a
// little lighter, as light falling from above.
void ZPluginBackground::BuildOverlay() {
  const int32_t w = GetWidth(), h = GetHeight();
  overlay.reset(new ZBitmap(w, h, GetDrawingContext(), true, false));
  ZBitmap& art = *overlay;
  if (!art.GetCGContext()) return;  // no pixels for an empty view
  const int32_t L = titleFrame.left, T = titleFrame.top, R = titleFrame.right;

  art.SetAntialias(false);
  art.SetForeColor(ZColor{0, 0, 0, 255});
  art.SetLineWidth(2);
  art.DrawLine(ZPoint(L, T), ZPoint(R, T));
  art.SetForeColor(ZColor{22, 22, 22, 255});
  art.SetLineWidth(1);
  art.DrawLine(ZPoint(L, T + 2), ZPoint(R, T + 2));

  static const uint8_t leftShades[] = {64, 61, 47};
  static const uint8_t topShades[] = {89, 85, 61};
  for (int32_t x = 0; x < 3; ++x) {
    art.SetForeColor(ZColor{leftShades[x], leftShades[x], leftShades[x], 255});
    art.DrawLine(ZPoint(x, 0), ZPoint(x, h));
  }
  for (int32_t y = 0; y < 3; ++y) {
    art.SetForeColor(ZColor{topShades[y], topShades[y], topShades[y], 255});
    art.DrawLine(ZPoint(0, y), ZPoint(w, y));
  }

  // The tab narrows in steps towards its bottom edge, nine pixels below the frame's top.
  art.SetAntialias(true);
  const ZPoint outline[] = {ZPoint(L, T + 3),      ZPoint(R, T + 3),      ZPoint(R - 7, T + 6),  ZPoint(R - 10, T + 7),
                            ZPoint(R - 14, T + 8), ZPoint(R - 22, T + 9), ZPoint(L + 22, T + 9), ZPoint(L + 14, T + 8),
                            ZPoint(L + 10, T + 7), ZPoint(L + 7, T + 6),  ZPoint(L, T + 3)};
  ZPath tab;
  tab.AddLines(outline, int32_t(sizeof outline / sizeof outline[0]));
  art.ClipToPath(tab);
  // The shader does not hold its function: it must outlive the drawing.
  boost::shared_ptr<ZShadingFunction> title = ZShadingFunction::CreateByName(ZString("ZNyquistTitleShader"));
  ZShader shading(ZPoint(L, T + 4), ZPoint(R, T + 4), title);
  art.DrawShading(shading);
}

}  // namespace tarvo

/*
 * Holds the axis settings of a graph view and a cached grid bitmap that depends on them. The
 * setters for origin, scale, range and offset store their value and then drop the bitmap, which
 * also asks for a repaint. The next draw finds no bitmap and makes one at the view's size at that
 * moment. A new setting that affects the grid has to follow the same path, or the old bitmap stays
 * on screen.
 */
#include "ZGraphAxisView.h"

#include "ZBitmap.h"
#include "ZException.h"

namespace tarvo {

ZGraphAxisView::ZGraphAxisView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper),
      graphFrame(GetBoundsRect()),
      xDecimalPlaces(2),
      yDecimalPlaces(0),
      xTickCount(4),
      yTickCount(5),
      xTickLength(2),
      yDashLength(1),
      yDashSpacing(4),
      yTickLength(5),
      xRange(-10.0f),
      xOffset(0.0f),
      yRange(1.0f),
      yOffset(0.0f),
      xLogarithmic(false),
      yLogarithmic(false),
      xMinutes(false),
      yMinutes(false),
      gradientStart{0, 0, 0, 255},
      gradientEnd{0, 0, 0, 255},
      originX(0),
      originY(0) {}

ZGraphAxisView::~ZGraphAxisView() {}

boost::shared_ptr<ZXMLElement> ZGraphAxisView::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZGraphAxisView::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

void ZGraphAxisView::DropGridOverlay() {
  gridOverlay.reset();
  Invalidate();
}

void ZGraphAxisView::SetBoundsOrigin(int32_t x, int32_t y) {
  originX = x;
  originY = y;
  DropGridOverlay();
}

void ZGraphAxisView::SetHorizontalScale(float scale) {
  // The base takes the scale before the drop, so the repaint is requested with the new scale in
  // place.
  ZView::SetHorizontalScale(scale);
  DropGridOverlay();
}

void ZGraphAxisView::SetVerticalScale(float scale) {
  ZView::SetVerticalScale(scale);
  DropGridOverlay();
}

void ZGraphAxisView::SetYAxisRange(float range) {
  yRange = range;
  DropGridOverlay();
}

void ZGraphAxisView::SetYAxisOffset(float offset) {
  yOffset = offset;
  DropGridOverlay();
}

void ZGraphAxisView::SetXAxisRange(float range) {
  xRange = range;
  DropGridOverlay();
}

void ZGraphAxisView::SetXAxisOffset(float offset) {
  xOffset = offset;
  DropGridOverlay();
}

void ZGraphAxisView::DrawGridOverlay(const ZRect&) {
  if (!gridOverlay) {
    gridOverlay.reset(new ZBitmap(GetWidth(), GetHeight(), GetDrawingContext(), true, false));
    gridOverlay->SetLineWidth(1);
  }
  // A view without width or height still gets its bitmap, but there is nothing to draw from it.
  if (gridOverlay->GetWidth() > 0 && gridOverlay->GetHeight() > 0) DrawBitmapAtPoint(gridOverlay, ZPoint(0, 0));
}

}  // namespace tarvo

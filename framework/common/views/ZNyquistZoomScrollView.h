// ZNyquistZoomScrollView: a scroll view with two code-drawn zoom bars and a corner box at its
// bottom left, from (1, H - 28) to (32, H - 3) edges included, that the user drags to zoom the
// target: every 200 pixels to the right (up) add 1.0 to the horizontal (vertical) zoom, left
// (down) take it away, each zoom kept within 1.0 to 10.0 and handed to its bar as the visible span
// 1 / zoom, which scales the target. Releasing the drag with the option key held puts both zooms
// back to 1.0, both bars to value 0 and span 1.0.
//
// The bars are made at every attachment: the horizontal one from x 31 to the vertical bar along
// the bottom 14 pixels, the vertical one down the right 14 pixels to the horizontal bar. They are
// always shown. An optional picture (`bitmap` of type "scalearrows", the last one wins) is drawn
// centred in the corner box over everything else.
//
// A mouse-down or mouse-up message without its point or modifiers raises ZException -1 before
// anything changes. Not written to XML.
//
// Thread rule: the thread that runs the window's events and drawing.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZPoint.h"
#include "ZScrollView.h"

namespace tarvo {

class ZBitmap;

class ZNyquistZoomScrollView : public ZScrollView {
 public:
  enum : int32_t { kPixelsPerZoom = 200 };
  static constexpr float kMinimumZoom = 1.0f;
  static constexpr float kMaximumZoom = 10.0f;

  ZNyquistZoomScrollView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZNyquistZoomScrollView() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;            // raises ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // raises ZException -2
  // A mouse-down in the corner box starts a zoom drag and a mouse-up ends one; the rest goes to
  // the scroll view.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZNyquistZoomScrollViewClass"
  void AttachedToWindow() override;       // makes the two zoom bars
  void DrawOverlay(const ZRect& rect) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseMoved(ZPoint point, uint32_t modifiers) override;
  void HideScrollBar(int32_t which) override;  // nothing: the bars always show
  void ShowScrollBar(int32_t which) override;  // nothing

  ZRect GetCornerBoxRect() const;
  float GetHorizontalZoom() const { return horizontalZoom; }
  float GetVerticalZoom() const { return verticalZoom; }
  bool IsDragging() const { return dragging; }
  boost::shared_ptr<ZBitmap> GetScaleArrows() const { return scaleArrows; }

 private:
  boost::shared_ptr<ZBitmap> scaleArrows;  // the corner box's picture; empty when none
  ZPoint lastDragPoint;                    // view coordinates, at the previous drag step
  float horizontalZoom;                    // 1.0 to 10.0
  float verticalZoom;
  bool dragging;  // from a corner-box mouse-down to the next mouse-up
};

}  // namespace tarvo

// ZZoomScrollBar: a scroll bar whose thumb carries two end pieces. Dragging an end piece changes
// the thumb's length; the length is the visible span, and the span sets a zoom scale,
// 1 / ((target length / bar length) x span), that the bar hands its target at once as
// "ZSCALEHORIZONTAL" or "ZSCALEVERTICAL" with the float "Scale", before it moves the target's
// origin. Value and range are in zoomed pixels (the range runs to trunc(target length x zoom -
// bar length)); the target's bounds origin is in its own, unzoomed units: value / zoom.
//
// Unlike the plain bar, this one keeps its thumb rectangle: it becomes the whole track when the
// skin loads, and end-piece drags, span changes and value changes move or resize it; hit tests,
// drags and drawing use it. A drag keeps the thumb between the two end pieces' lengths plus
// kThumbSlack and the track length.
//
// The target is needed for every zoomed number: without one the bar only stores its span and
// invalidates itself. A span or a target length of 0, any step whose result is not a finite
// number, and a scale (as GetZoomScale answers it) that is not positive leave value, span, thumb
// and origin as they were.
//
// Thread rule: the thread that runs the window's events and timers.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZScrollBar.h"

namespace tarvo {

class ZZoomScrollBar : public ZScrollBar {
 public:
  // Part codes added to the plain bar's, which are also the picture slots of GetPartWidth and
  // GetPartHeight: the thumb's start and far end pieces.
  enum : int32_t { kStartPiece = 6, kFarPiece = 7 };
  enum : int32_t { kThumbSlack = 10, kStartPieceRoom = 64 };  // pixels

  ZZoomScrollBar(const char* name, const ZRect& frame, int32_t orientation, boost::shared_ptr<ZMessage> message,
                 ZLooper* looper);
  ~ZZoomScrollBar() override;

  ZString GetClassNameString() override;  // "ZZoomScrollBarClass"
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;  // raises ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // raises ZException -2
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseMoved(ZPoint point, uint32_t modifiers) override;
  // The stored minimum, and as maximum the zoomed content length past the bar.
  void GetRange(int32_t* minimum, int32_t* maximum) override;
  // Resizes the thumb to the span, tells the target its new scale, then moves its origin to the
  // thumb's start. No lower bound applies.
  void SetVisibleSpan(float span) override;
  void ScrollTarget(float position) override;
  int32_t HitTest(ZPoint point) override;
  void DrawThumb(const ZRect& rect) override;
  int32_t GetPartWidth(int32_t which) override;  // kStartPiece and kFarPiece: the end pieces
  int32_t GetPartHeight(int32_t which) override;
  void LoadSkin() override;
  ZRect GetThumbRect() override { return thumb; }

  // 1 / ((target length / bar length) x span) in single precision; 1 without a target. Span
  // changes, scrolling and the range all take the scale from here.
  virtual float GetZoomScale();

 protected:
  int32_t TargetLength();
  void SetThumbRect(const ZRect& rect) { thumb = rect; }

 private:
  // Start, end and the cross extent of a rectangle along the bar's axis.
  int32_t Start(const ZRect& r) const { return IsHorizontal() ? r.left : r.top; }
  int32_t End(const ZRect& r) const { return IsHorizontal() ? r.right : r.bottom; }
  int32_t Cross(const ZRect& r) const { return IsHorizontal() ? r.bottom : r.right; }
  int32_t CrossStart(const ZRect& r) const { return IsHorizontal() ? r.top : r.left; }
  // A picture slot's extent along the axis and across it.
  int32_t PieceLength(int32_t which);
  int32_t PieceBreadth(int32_t which);
  // A rectangle from `start` to `end` along the axis and 0 to `cross` across it.
  ZRect AlongAxis(int32_t start, int32_t end, int32_t cross) const;
  void DragEndPiece(ZPoint point);

  boost::shared_ptr<ZBitmap> startPiece;  // "ThumbLeftEnd.png" or "ThumbTopEnd.png"
  boost::shared_ptr<ZBitmap> farPiece;    // "ThumbRightEnd.png" or "ThumbBottomEnd.png"
  ZRect thumb;                            // bar coordinates
};

}  // namespace tarvo

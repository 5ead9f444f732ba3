// ZNyquistZoomScrollBar: the zoom scroll bar of the zoom scroll view's alternative look, drawn
// wholly in code. It loads no pictures: its two arrow boxes are 14 pixels long at the bar's ends,
// the thumb starts as the whole track between them, and the end pieces of the zoom bar have no
// size (the thumb is resized only through the span).
//
// Look: the track (a light grey that fades out toward both ends, the arrow boxes with their
// bevels and triangles, and a grey outline) is painted once into a cached bitmap, again only when
// the bar's size changes; the thumb is drawn each time with lines and a three-ridge grip.
//
// Zoom: the view keeps a 31-pixel corner box beside the horizontal bar, so the horizontal scale
// leaves 31 pixels of the target out: 1 / (((T - 31) / B) x span), T the target's width and B the
// bar's length; the vertical scale is 1 / ((T / B) x span). The range is 0 to 0 at a scale of
// exactly 1 (and for a scale that is not finite and positive), else 0 to
// trunc((T - 31) x scale - B) horizontally and trunc((T - 14) x scale - B) vertically. A target
// no wider than the margin gives no usable scale: span, scale and origin then stay as they were.
//
// Made only by the zoom scroll view; not written to XML.
//
// Thread rule: the thread that runs the window's events and drawing.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZZoomScrollBar.h"

namespace tarvo {

class ZNyquistZoomScrollBar : public ZZoomScrollBar {
 public:
  enum : int32_t { kArrowLength = 14, kCornerMargin = 31 };  // pixels

  ZNyquistZoomScrollBar(const char* name, const ZRect& frame, int32_t orientation, boost::shared_ptr<ZMessage> message,
                        ZLooper* looper);
  ~ZNyquistZoomScrollBar() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;            // raises ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // raises ZException -2
  ZString GetClassNameString() override;                              // "ZNyquistZoomScrollBarClass"
  // Nothing is written through a null pointer.
  void GetRange(int32_t* minimum, int32_t* maximum) override;
  // The first arrow owns x 0 to 14 of rows 1 to 15 in either orientation; row 0 above it is
  // track before the thumb. End pieces (6, 7) never answer.
  int32_t HitTest(ZPoint point) override;
  void DrawTrack(const ZRect& rect) override;
  void DrawThumb(const ZRect& rect) override;
  void DrawArrows(const ZRect& rect) override;   // nothing: the arrows are in the track cache
  int32_t GetPartWidth(int32_t which) override;  // 14 for the arrows (1, 2), else 0
  int32_t GetPartHeight(int32_t which) override;
  void LoadSkin() override;  // no pictures; the thumb becomes the whole track
  float GetZoomScale() override;

  boost::shared_ptr<ZBitmap> GetTrackCache() const { return trackCache; }

 private:
  void BuildTrackCache();

  boost::shared_ptr<ZBitmap> trackCache;  // the bar's size when built; empty until the first draw
};

}  // namespace tarvo

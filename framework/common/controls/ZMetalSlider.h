// ZMetalSlider: the slider in the flat metal look. Value handling, XML keys, thumb, trail and mouse
// handling are ZSlider's; the track is an engraved groove of two lines (dark, and a light one
// beside it) and the scale a row of engraved ticks with optional whole-number labels.
//
// The scale is rendered once, at the first drawing, into a bitmap of the view's size with the
// range, font and attributes of that moment, and copied on every later redraw; later changes of
// size, range or font leave it as first drawn. A slider drawn before its element is attached shows
// the labels of the range 0 to 1.
//
// Geometry, with ts the thumb size, th the thumb height, n the number of marks, W x H the view,
// integer divisions truncating toward zero: a horizontal groove lies on y = th / 2 from x = ts to
// W - ts, its ticks at x = ts + ((W - 2 ts - 1) / (n - 1)) i, from y = th / 2 + 3 down to the
// labels (or the bottom edge), labels centred below them; a vertical groove lies on x = th / 2
// from y = ts to H - ts, its ticks at y = ts + 1 + ((H - 2 ts) / (n - 1)) i, from x = th / 2 + 1
// to th / 2 + 5, labels right-aligned against the right edge, the maximum at the top. One mark is
// one tick at the start of the track, labelled with the minimum.
//
// Registered as "ZMetalSliderClass"; it cannot be written back to XML.
//
// Thread rule: the thread that runs the window's events and drawing.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZSlider.h"

namespace tarvo {

class ZBitmap;

class ZMetalSlider : public ZSlider {
 public:
  // Colours of the groove and the scale (red, green, blue, alpha).
  static const ZColor kGrooveLight;
  static const ZColor kGrooveDark;
  static const ZColor kGrooveDarkDisabled;  // without a bound, enabled element
  static const ZColor kLabel;
  static const ZColor kTickDark;
  static const ZColor kTickLight;

  ZMetalSlider(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZMetalSlider() override;

  // ZException -2: a metal slider is made only from XML, never written to it.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // The groove, in the view's own drawing context, its graphics state restored afterwards.
  void DrawTrack(const ZRect& rect) override;
  // Renders the scale image when there is none, then copies it to the view's origin.
  void DrawScale(const ZRect& rect) override;

  // Draws the ticks and labels of the slider's present geometry and range into `image`, which is
  // the view's size.
  void RenderScale(ZBitmap& image);
  boost::shared_ptr<ZBitmap> GetScaleImage() const { return scaleImage; }

 protected:
  boost::shared_ptr<ZBitmap> scaleImage;  // empty until the first scale drawing

 private:
  // The label of a value: truncated toward zero, in decimal.
  static ZString LabelText(float value);
};

}  // namespace tarvo

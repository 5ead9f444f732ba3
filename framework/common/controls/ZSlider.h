// ZSlider: a linear slider bound to one float element. A thumb moves along a horizontal or
// vertical track; dragging it, clicking the track, the wheel and an option-click (the element's
// default) set the value. It draws a track (a background bitmap or two plain lines), evenly spaced
// scale marks and a thumb (a bitmap or an outlined triangle); a vertical slider may draw a
// coloured trail from the bottom of its track up to the thumb.
//
// The track length L is "thumbrange" when that is 1 or more, else the frame's length less twice
// the thumb size. A vertical slider has its maximum at the top. The mouse and the wheel act only
// while an element is bound; the control's enabled flag only makes the slider redraw.
//
// A track of no length or an element whose minimum equals its maximum gives no mapping: the value
// stays as it is, and no drag, click or wheel writes a value that is not finite.
//
// Subclasses (metal and cents sliders) rely on the order of the virtual operations, on Draw
// calling DrawTrack, DrawScale and DrawThumb in that order, and on the protected members.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZColor.h"
#include "ZControl.h"

namespace tarvo {

class ZBitmap;

class ZSlider : public ZControl {
 public:
  // The control's XML, then "thumbsize", "thumbheight", "thumbrange", "numberscalemarks" (each -1
  // when absent), "drawscaletext", "orient", `bitmap` children ("background", "thumb",
  // "thumb_disabled") and `color` children ("enabledtrail", "disabledtrail"); ends in
  // ElementAttached.
  ZSlider(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZSlider() override;

  // The control's header, then "thumbsize", "thumbheight" ("%d") and "orient".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // One `bitmap` child per bitmap set (background, thumb, disabled thumb), then the control's.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  ZString GetClassNameString() override;  // "ZSliderClass"
  // For the bound element: track length, range, redraw.
  void ElementChanged(ZElementId element) override;
  // Track length, range, redraw; no default nudge amount.
  void ElementAttached() override;
  void Draw(const ZRect& rect) override;  // DrawTrack, DrawScale, DrawThumb
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseMoved(ZPoint point, uint32_t modifiers) override;
  void MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) override;
  void Layout() override;

  // Maps the point (less the grab offset) to a value limited to the range and writes it.
  virtual void SetValueFromPoint(ZPoint point, int32_t modifiers);
  virtual float GetValueRange();  // maximum - minimum
  virtual void UpdateRangeFromElement();
  virtual void CalcTrackLength();
  virtual int32_t GetGrabOffset();
  virtual ZRect GetThumbRect();  // at the current value, not limited to the track
  virtual void SetThumbSize(int32_t size);
  virtual void SetThumbHeight(int32_t height);
  virtual void SetThumbBitmap(boost::shared_ptr<ZBitmap> bitmap);
  virtual void SetNumberScaleMarks(int32_t count);
  virtual void DrawTrack(const ZRect& rect);
  virtual void DrawThumb(const ZRect& rect);
  virtual void DrawScale(const ZRect& rect);

  // Where the value lies along the track: 0 at the left or top end.
  float GetValueFraction();

  int32_t GetTrackLength() const { return trackLength; }
  int32_t GetThumbSize() const { return thumbSize; }
  bool IsVertical() const { return vertical; }
  float GetMinimum() const { return minimum; }
  float GetMaximum() const { return maximum; }
  boost::shared_ptr<ZColor> GetEnabledTrailColour() const { return enabledTrail; }

 protected:
  int32_t trackLength;
  int32_t thumbRange;
  boost::shared_ptr<ZBitmap> backgroundBitmap;
  boost::shared_ptr<ZBitmap> thumbBitmap;
  boost::shared_ptr<ZBitmap> disabledThumbBitmap;
  bool vertical;
  float minimum;
  float maximum;
  int32_t thumbSize;
  int32_t thumbHeight;
  int32_t numberOfScaleMarks;
  bool drawScaleText;
  bool hasTrailColour;
  boost::shared_ptr<ZColor> enabledTrail;
  boost::shared_ptr<ZColor> disabledTrail;
  int32_t grabOffset;
};

}  // namespace tarvo

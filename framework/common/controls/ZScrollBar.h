// ZScrollBar: the bar that scrolls another view, its target, by moving the target's bounds origin
// along the bar's axis (x for a horizontal bar, y for a vertical one) to the bar's value, within
// a range from 0 to its maximum. The visible span is the fraction of the content that shows.
//
// The bar is a control that keeps its own value and range instead of an element's. It is made in
// code only and cannot be written to XML; the message it is made with is kept and never sent. The
// target (the control's target view) is a plain pointer: whoever sets it keeps it alive while set.
//
// Skin and geometry: five pictures loaded at every attachment (start and end arrow, track, thumb
// body, thumb gripper); their sizes decide the geometry. Along the axis the track runs from a1
// (the start arrow's extent) to L - a2 (L the bar's length, a2 the end arrow's extent); the thumb
// is trunc(T x span) long (T = L - a1 - a2), at least 12 pixels, and lies at
// a1 + trunc((T - thumb) x value / maximum). Without a body picture the thumb is drawn in three
// greys.
//
// Pressing: an arrow steps by the line step at once and then every 50 ms while the pointer stays on
// it (leaving stops the repeat, coming back restarts it at once); the track pages at once, waits
// 500 ms, then pages every 50 ms until the thumb reaches the pointer; the thumb follows the pointer
// over the free track length. A thumb held at either end of the range leaves it only once the
// pointer is back over the thumb. Where a length to divide by is 0 or less, or a result is not a
// finite number, nothing moves.
//
// Thread rule: the thread that runs the window's events and timers.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZControl.h"
#include "carbon/CarbonEvents.h"

namespace tarvo {

class ZBitmap;

class ZScrollBar : public ZControl {
 public:
  enum : int32_t { kVertical = 0, kHorizontal = 1 };
  enum : uint16_t { kHorizontalWheel = 0, kVerticalWheel = 1 };
  // Part codes of HitTest and the pressed part.
  enum Part : int32_t { kNoPart = 0, kStartArrow, kEndArrow, kPageStart, kPageEnd, kThumb };
  enum : int32_t { kMinimumThumb = 12 };                        // pixels along the axis
  enum : uint64_t { kRepeatMicroseconds = 50000, kDelayMicroseconds = 500000 };

  ZScrollBar(const char* name, const ZRect& frame, int32_t orientation, boost::shared_ptr<ZMessage> message, ZLooper* looper);
  // Stops the bar's timers while it is in a window.
  ~ZScrollBar() override;

  // Thicknesses the scroll view gives its bars: the horizontal bar's height and the vertical
  // bar's width, in pixels.
  static int32_t GetHorizBarHeight() { return 16; }
  static int32_t GetVertBarWidth() { return 14; }

  ZString GetClassNameString() override;  // "ZScrollBarClass"
  // Raise ZException -2: a scroll bar is not written to XML.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // Loads the skin and sets the minimum span to 12 pixels of the track at this size.
  void AttachedToWindow() override;
  void Draw(const ZRect& rect) override;  // track, arrows, thumb
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseMoved(ZPoint point, uint32_t modifiers) override;
  // Five pixels per wheel step along the bar, kept within the range; a horizontal wheel does
  // not move a vertical bar.
  void MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) override;
  // True for the bar's own repeat and delay timers.
  bool HandleTimer(EventLoopTimerRef timer) override;

  float GetValue() override { return value; }
  // Stored as given, then the target is scrolled to it.
  void SetValue(float newValue) override;
  // The minimum is always 0.
  void SetRange(int32_t minimum, int32_t maximum) override;
  void GetRange(int32_t* minimum, int32_t* maximum) override;
  // Never below the bar's own minimum span.
  void SetVisibleSpan(float span) override;
  float GetVisibleSpan() const { return visibleSpan; }

  virtual void SetSteps(int32_t line, int32_t page);
  virtual void GetSteps(int32_t* line, int32_t* page) const;
  // Moves the target's bounds origin on the bar's axis to `position` (truncated) and redraws the
  // target at once when it changes; the bar is invalidated in every case. A position that is not
  // a finite number leaves the target alone.
  virtual void ScrollTarget(float position);
  virtual int32_t HitTest(ZPoint point);  // a Part; right and bottom edges count as inside
  virtual void ScrollByPart(int32_t part);  // one line or page step, within the range
  virtual void DrawTrack(const ZRect& rect);
  virtual void DrawThumb(const ZRect& rect);
  virtual void DrawArrows(const ZRect& rect);
  // Width or height of the start (1) or end (2) arrow picture; 0 for another piece or none.
  virtual int32_t GetPartWidth(int32_t which);
  virtual int32_t GetPartHeight(int32_t which);
  virtual void LoadSkin();
  virtual ZRect GetThumbRect();

  int32_t GetOrientation() const { return orientation; }
  bool IsHorizontal() const { return orientation == kHorizontal; }
  EventLoopTimerRef GetRepeatTimer() const { return repeatTimer; }
  EventLoopTimerRef GetDelayTimer() const { return delayTimer; }
  float GetMinimumVisibleSpan() const { return minimumVisibleSpan; }

 protected:
  // Along the bar's axis: its length, the two arrows' extents and the track length between them.
  int32_t AxisLength() const { return IsHorizontal() ? GetWidth() : GetHeight(); }
  int32_t StartArrowExtent() { return IsHorizontal() ? GetPartWidth(kStartArrow) : GetPartHeight(kStartArrow); }
  int32_t EndArrowExtent() { return IsHorizontal() ? GetPartWidth(kEndArrow) : GetPartHeight(kEndArrow); }
  int32_t TrackLength() { return AxisLength() - StartArrowExtent() - EndArrowExtent(); }
  // The end arrow's rectangle at its place at the far end of the bar.
  ZRect EndArrowRect();
  // A picture slot (a Part code) counts when both its extents are above 0.
  bool HasPicture(int32_t which) { return GetPartWidth(which) > 0 && GetPartHeight(which) > 0; }
  // kStartArrow or kEndArrow when the point lies on that arrow's picture, else kNoPart.
  int32_t ArrowAt(ZPoint point);
  void StartRepeatTimer();
  void StopTimers();
  // Store the value without scrolling the target, and the span without its lower bound.
  void StoreValue(float newValue) { value = newValue; }
  void StoreSpan(float span) { visibleSpan = span; }
  ZPoint GetGrab() const { return grabOffset; }
  void SetGrab(ZPoint point) { grabOffset = point; }
  void SetLastPointer(ZPoint point) { lastPointer = point; }
  boost::shared_ptr<ZBitmap> LoadPicture(const char* name);

  boost::shared_ptr<ZBitmap> startArrow, endArrow, track, thumbBody, thumbGripper;

 private:
  void DragThumb(ZPoint point);

  int32_t orientation;  // kVertical or kHorizontal
  int32_t lineStep;     // pixels per arrow step
  int32_t pageStep;     // pixels per page step
  float value;          // the target's bounds origin on the axis, pixels
  float visibleSpan;    // visible length / content length
  int32_t rangeMinimum;
  int32_t rangeMaximum;
  ZPoint grabOffset;    // pointer minus the thumb's top-left at a thumb press
  ZPoint lastPointer;   // bar coordinates, at the last press or move
  EventLoopTimerRef repeatTimer;  // 50 ms arrow or page repeat; null when none runs
  EventLoopTimerRef delayTimer;   // 500 ms before a page repeat; null when none runs
  float minimumVisibleSpan;
};

}  // namespace tarvo

// ZScrollBar: the bar that scrolls another view, its target, by moving the target's bounds origin
// along the bar's axis (x for a horizontal bar, y for a vertical one) to the bar's value, within
// a range from 0 to its maximum. The visible span is the fraction of the content that shows.
//
// This is the part a scroll view relies on: the value model, the wheel and the scrolling of the
// target. The bar is a control that keeps its own value and range instead of an element's. It is
// made in code only and cannot be written to XML; the message it is made with is kept and never
// sent. The target (the control's target view) is a plain pointer: whoever sets it keeps it alive
// while set.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZControl.h"

namespace tarvo {

class ZApp;

class ZScrollBar : public ZControl {
 public:
  enum : int32_t { kVertical = 0, kHorizontal = 1 };
  enum : uint16_t { kHorizontalWheel = 0, kVerticalWheel = 1 };

  ZScrollBar(const char* name, const ZRect& frame, int32_t orientation, boost::shared_ptr<ZMessage> message, ZApp* app);
  ~ZScrollBar() override;

  // Thicknesses the scroll view gives its bars: the horizontal bar's height and the vertical
  // bar's width, in pixels.
  static int32_t GetHorizBarHeight() { return 16; }
  static int32_t GetVertBarWidth() { return 14; }

  ZString GetClassNameString() override;  // "ZScrollBarClass"
  // Raise ZException -2: a scroll bar is not written to XML.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // Five pixels per wheel step along the bar, kept within the range; a horizontal wheel does
  // not move a vertical bar.
  void MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) override;

  float GetValue() override { return value; }
  // Stored as given, then the target is scrolled to it.
  void SetValue(float newValue) override;
  // The minimum is always 0.
  void SetRange(int32_t minimum, int32_t maximum) override;
  void GetRange(int32_t* minimum, int32_t* maximum) override;
  // Never below the bar's own minimum span.
  void SetVisibleSpan(float span) override;
  float GetVisibleSpan() const { return visibleSpan; }
  void SetSteps(int32_t line, int32_t page);
  void GetSteps(int32_t* line, int32_t* page) const;
  int32_t GetOrientation() const { return orientation; }
  // Moves the target's bounds origin on the bar's axis to `position` (truncated) and redraws the
  // target at once when it changes; the bar is invalidated in every case.
  void ScrollTarget(float position);

 private:
  int32_t orientation;  // kVertical or kHorizontal
  int32_t lineStep;     // pixels per arrow step
  int32_t pageStep;     // pixels per page step
  float value;          // the target's bounds origin on the axis, pixels
  float visibleSpan;    // visible length / content length
  int32_t rangeMinimum;
  int32_t rangeMaximum;
  float minimumVisibleSpan;
};

}  // namespace tarvo

// MorwickCorrectionMeter: a vertical, centre-zero bar of the pitch correction in cents. A control
// bound to one float element through its own `element` target; the bar grows up from the middle
// of the meter frame for positive values and down for negative ones, so that the frame's height
// spans the element's whole range. Ticks and the numbers of the maximum, 0 and the minimum stand
// in a 24-pixel column at the view's left edge.
//
// The meter is animated and never observes its element: each tick of the window's animation timer
// compares the value with the one it last showed (its own, one per meter) and asks for a redraw of
// the meter frame only when they differ; a NaN always differs. Without an element, or with a range
// of 0 or less, no bar is drawn (the frame, ticks and "0" still are).
//
// XML: `<rect name="meterframe" left top width height>` places the bar (the view's bounds when
// absent). The meter cannot be written back to XML.
//
// Thread rule: the thread that runs the window's timer and events.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZControl.h"
#include "ZRect.h"

namespace tarvo {

class MorwickCorrectionMeter : public ZControl {
 public:
  MorwickCorrectionMeter(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~MorwickCorrectionMeter() override;

  // Raise ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  void Draw(const ZRect& rect) override;
  void Animate() override;

  ZRect GetMeterFrame() const { return meterFrame; }
  float GetLastShownValue() const { return lastShown; }

 private:
  void DrawTick(int32_t y);

  ZRect meterFrame;  // the bar's rectangle, view coordinates
  float lastShown;   // value at the last redraw request
};

}  // namespace tarvo

// HorizTicks: evenly spaced horizontal grid lines across the view, each a faint dark line with a
// fainter light line one pixel below, placed as the ticks of the scales.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZView.h"

namespace tarvo {

class HorizTicks : public ZView {
 public:
  // The view XML, then "numticks" when present (default 3).
  HorizTicks(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~HorizTicks() override;

  // Nothing for a count of 0 or less; one line at y = 1 for a count of 1. Leaves antialiasing
  // off and the pen at the light colour, width 1.
  void Draw(const ZRect& rect) override;

  int32_t GetTickCount() const { return tickCount; }

 private:
  int32_t tickCount;
};

}  // namespace tarvo

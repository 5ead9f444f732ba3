// ZMetalDividerView: a two-tone divider line, a faint dark line beside a faint light one through
// the middle of the view. A view taller than wide is vertical, dark line on the left; any other,
// a square one too, is horizontal, dark line on top.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZView.h"

namespace tarvo {

class ZMetalDividerView : public ZView {
 public:
  ZMetalDividerView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZMetalDividerView() override;

  ZString GetClassNameString() override;  // "ZMetalDividerViewClass"
  // Leaves the view's pen at the light line's colour, width 1.
  void Draw(const ZRect& rect) override;
};

}  // namespace tarvo

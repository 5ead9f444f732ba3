// ZViewDrawHook: an object a view calls after its subviews are drawn, to paint over them without
// a subclass (a selection, a drag outline). A view holds its hooks by shared pointer in the order
// they were added; one hook may serve several views.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include "ZRect.h"

namespace tarvo {

class ZView;

class ZViewDrawHook {
 public:
  virtual ~ZViewDrawHook() {}
  // `rect` is the update rectangle in the view's bounds coordinates.
  virtual void Draw(ZView& view, const ZRect& rect) = 0;
};

}  // namespace tarvo

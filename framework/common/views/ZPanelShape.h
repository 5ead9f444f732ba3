// ZPanelShape: what the rounded panels and the bevel view share: the corner rule, the rounded
// outline of a panel, and the title frame that panels read from their XML.
//
// Corner rule: radius 5 pixels; a panel under 10 pixels high takes half its height instead, and
// one then narrower than that diameter takes half its width.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZRect.h"

namespace tarvo {

class ZPath;
class ZXMLElement;

int32_t PanelCornerRadius(const ZRect& bounds);

// Four quarter arcs of the corner radius, clockwise from the top-left corner, joined by straight
// edges; `closeForStroking` repeats the first arc so that a stroke draws the last edge too.
void AddPanelOutline(ZPath& path, const ZRect& bounds, bool closeForStroking);

// The last `rect` child named "titleframe", as (left, top, right edge, bottom edge): its "width"
// and "height" attributes are the frame's right and bottom edges, not its size. A missing
// attribute reads -1. Without such a child `frame` is left alone.
void ReadTitleFrame(const boost::shared_ptr<ZXMLElement>& xml, ZRect& frame);

}  // namespace tarvo

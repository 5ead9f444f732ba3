// Carbon stand-in, test control: the rectangles an HIShape is made of (carbon/HIShape.h), for
// tests that check a region exactly; the QuickDraw stand-in reads them too.
//
// Thread rule: one shape is used by one thread at a time.
#pragma once

#include <vector>

#include "carbon/HIShape.h"

namespace carbon {
// The shape's rectangles, band by band from the top, spans from the left.
std::vector<CGRect> ShapeRects(HIShapeRef shape);
}  // namespace carbon

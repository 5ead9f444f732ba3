// Carbon stand-in, test control: the recorder behind the cursor calls (carbon/QuickDraw.h). There
// is no screen: SetCursor calls are counted with whether the last one set the arrow, and every
// SetThemeCursor call is kept in order, so tests read which cursor a view asked for.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <vector>

#include "carbon/QuickDraw.h"

namespace carbon {
// SetCursor calls so far, and whether the last one set the arrow.
int CountCursorChanges();
bool IsArrowCursorSet();
// Every SetThemeCursor call since the last ClearThemeCursors, in order.
std::vector<ThemeCursor> ThemeCursorsSet();
void ClearThemeCursors();
}  // namespace carbon

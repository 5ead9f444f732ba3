// Carbon stand-in: the classic Event Manager's event record, as the plug-in library still hands
// clicks to its views.
#pragma once

#include "carbon/CarbonTypes.h"

enum : uint16_t { nullEvent = 0, mouseDown = 1, mouseUp = 2 };

struct EventRecord {
  uint16_t what;       // mouseDown, ...
  uint32_t message;    // 0 for mouse events
  uint32_t when;       // ticks of 1/60 s
  Point where;         // local coordinates of the port the view draws in
  uint16_t modifiers;  // the Carbon modifier bits (cmdKey 0x100, shiftKey 0x200, ...)
};

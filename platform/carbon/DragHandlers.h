// Carbon stand-in, inside the platform library: how the host simulator reaches the drag handlers
// that windows install (carbon/Drag.h). Not for the framework, nor for tests: they drag through
// the host simulator (carbon/HostSimulator.h).
#pragma once

#include "carbon/Drag.h"

namespace carbon {

// Calls every tracking (receive) handler installed for the window, in installation order, and
// answers the last one's status (noErr when there is none).
OSErr CallDragTrackingHandlers(WindowRef window, DragTrackingMessage message, DragRef drag);
OSErr CallDragReceiveHandlers(WindowRef window, DragRef drag);

}  // namespace carbon

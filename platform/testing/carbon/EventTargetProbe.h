// Carbon stand-in, test control: event targets of their own and a look at the handlers a target
// holds (carbon/CarbonEventTargets.h).
//
// The window stand-in makes each window's and control's target with CreateEventTarget; a test
// makes a bare target the same way to send events through a chain it builds. The counts and the
// handler lists show what the framework installed and removed, newest handler first.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include "carbon/CarbonEventTargets.h"

namespace carbon {
// A new target with its parent (null for none); the owner disposes of it.
EventTargetRef CreateEventTarget(EventTargetRef parent);
void SetEventTargetParent(EventTargetRef target, EventTargetRef parent);
// Its handlers are removed with it; their references become invalid.
void DisposeEventTarget(EventTargetRef target);
// Handlers on the target for (class, kind).
int CountEventHandlers(EventTargetRef target, UInt32 eventClass, UInt32 kind);
// The (class, kind) lists of the target's handlers, newest first.
struct HandlerTypes {
  EventHandlerUPP proc;
  void* userData;
  int count;
  const EventTypeSpec* types;  // valid while the handler is installed
};
int CountHandlers(EventTargetRef target);
HandlerTypes GetHandlerAt(EventTargetRef target, int index);
}  // namespace carbon

/*
 * Delivers events to handlers along a chain of targets. Deliver offers an event to a target's
 * handlers from newest to oldest, then climbs to the parent, and stops at the first status other
 * than eventNotHandledErr. A running handler can continue that walk itself through
 * CallNextEventHandler. Targets hold only references, while the handlers live in one table, so
 * installing, removing and disposing must keep the list and the table in step.
 */
#include "carbon/CarbonEventTargets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "carbon/EventTargetProbe.h"
#include "corefoundation/SerialHandles.h"

// A reference-counted event. The count starts at 1 for the creator, and the ReleaseEvent that
// brings it to 0 deletes the event with its parameters.
struct OpaqueEventRef {
  struct Parameter {
    EventParamType type;
    std::vector<uint8_t> bytes;
  };
  int references = 1;
  UInt32 eventClass;
  UInt32 kind;
  EventTime when;
  std::map<EventParamName, Parameter> parameters;
};

struct OpaqueEventTargetRef {
  // Not owned. Deliver follows it without a check, so a child needs a new parent, or none, before
  // its parent is disposed of.
  EventTargetRef parent;
  std::vector<EventHandlerRef> handlers;  // newest first
};

// Where a delivery stands: the target and the position in its list of the handler running now.
struct OpaqueEventHandlerCallRef {
  EventTargetRef target;
  size_t index;
};

namespace {

struct Handler {
  EventTargetRef target;
  EventHandlerUPP proc;
  void* userData;
  std::vector<EventTypeSpec> types;

  // Class and kind must match in the same entry; a handler installed with no types takes nothing.
  bool Takes(UInt32 eventClass, UInt32 kind) const {
    return std::any_of(types.begin(), types.end(),
                       [&](const EventTypeSpec& t) { return t.eventClass == eventClass && t.eventKind == kind; });
  }
};

// Handlers installed and not yet removed, by their references, which are serials: removing one
// that is gone (removed, or its target disposed of) answers paramErr even once a later handler
// takes its memory, and a delivery never runs a later handler in the place of a removed one.
// Never destroyed, so a target disposed of by a static destructor at exit still finds it.
typedef corefoundation::SerialHandles<EventHandlerRef, std::unique_ptr<Handler>> HandlerTable;
HandlerTable& Handlers() {
  static auto* table = new HandlerTable;
  return *table;
}

// Offers the event to the handlers of `target` from `index` on, then to its parents. Handlers may
// install or remove handlers while they run, so the list is copied first.
OSStatus Deliver(EventRef event, EventTargetRef target, size_t index) {
  // The start index applies only to the first target; each parent is walked from its newest
  // handler.
  for (; target; target = target->parent, index = 0) {
    const std::vector<EventHandlerRef> handlers = target->handlers;
    for (size_t i = index; i < handlers.size(); ++i) {
      // The copy may still name a handler that an earlier one has just removed, so each is looked
      // up in the live list. One installed during the walk is not in the copy and waits for a
      // later delivery.
      if (std::find(target->handlers.begin(), target->handlers.end(), handlers[i]) == target->handlers.end()) continue;
      const Handler* handler = Handlers().Find(handlers[i]);
      if (!handler || !handler->Takes(event->eventClass, event->kind)) continue;
      // Points one past the running handler, so that CallNextEventHandler does not call it again:
      // in an unchanged list of three, the first runs with index 1.
      OpaqueEventHandlerCallRef next{target, i + 1};
      // The procedure may remove its own handler, which frees the record, so only the status is
      // used afterwards.
      const OSStatus status = handler->proc(&next, event, handler->userData);
      if (status != eventNotHandledErr) return status;
    }
  }
  return eventNotHandledErr;
}

}  // namespace

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }

void DisposeEventHandlerUPP(EventHandlerUPP) {}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 count, const EventTypeSpec* types,
                             void* userData, EventHandlerRef* outRef) {
  if (!target || !handler || (count > 0 && !types)) return paramErr;
  // The type list is copied, so the caller's array need not outlive this call.
  const EventHandlerRef ref = Handlers().Add(std::unique_ptr<Handler>(
      new Handler{target, handler, userData, std::vector<EventTypeSpec>(types, types + count)}));
  // Inserting at the front makes the latest handler run first: after A and then B are installed, B
  // sees the event before A.
  target->handlers.insert(target->handlers.begin(), ref);
  if (outRef) *outRef = ref;
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef ref) {
  // Remove hands over ownership, which keeps the record alive until its target's list has been
  // updated.
  const std::unique_ptr<Handler> handler = Handlers().Remove(ref);
  if (!handler) return paramErr;
  auto& list = handler->target->handlers;
  list.erase(std::remove(list.begin(), list.end(), ref), list.end());
  return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event) {
  if (!next || !event) return paramErr;
  return Deliver(event, next->target, next->index);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (!event || !target) return paramErr;
  // Holds the event for the whole walk, since a handler may release the reference its sender had.
  RetainEvent(event);
  const OSStatus status = Deliver(event, target, 0);
  ReleaseEvent(event);
  return status;
}

// This target is static and not from CreateEventTarget, so it must never be passed to
// DisposeEventTarget, which deletes.
EventTargetRef GetApplicationEventTarget() {
  static OpaqueEventTargetRef application{nullptr, {}};
  return &application;
}

// A time of 0 means now. The caller owns the one reference and gives it back with ReleaseEvent.
OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 kind, EventTime when, EventAttributes,
                     EventRef* outEvent) {
  if (!outEvent) return paramErr;
  *outEvent = new OpaqueEventRef{1, eventClass, kind, when == 0 ? GetCurrentEventTime() : when, {}};
  return noErr;
}

EventRef RetainEvent(EventRef event) {
  if (event) ++event->references;
  return event;
}

void ReleaseEvent(EventRef event) {
  if (event && --event->references == 0) delete event;
}

UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }

UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }

EventTime GetEventTime(EventRef event) { return event ? event->when : 0; }

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, size_t size, const void* data) {
  if (!event || (size > 0 && !data)) return paramErr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Replaces an earlier value of the same name, along with its type; the bytes are copied.
  event->parameters[name] = OpaqueEventRef::Parameter{type, std::vector<uint8_t>(bytes, bytes + size)};
  return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, size_t bufferSize, size_t* outActualSize, void* outData) {
  if (!event) return paramErr;
  auto found = event->parameters.find(name);
  if (found == event->parameters.end()) return eventParameterNotFoundErr;
  const OpaqueEventRef::Parameter& parameter = found->second;
  if (desiredType != typeWildCard && desiredType != parameter.type) return errAECoercionFail;
  if (outActualType) *outActualType = parameter.type;
  // This is the full stored size, not the number of bytes copied: a 12-byte value read into a
  // 4-byte buffer reports 12 and still returns noErr. Passing null outData asks for the size
  // alone.
  if (outActualSize) *outActualSize = parameter.bytes.size();
  if (outData) std::memcpy(outData, parameter.bytes.data(), std::min(bufferSize, parameter.bytes.size()));
  return noErr;
}

namespace carbon {

EventTargetRef CreateEventTarget(EventTargetRef parent) { return new OpaqueEventTargetRef{parent, {}}; }

void SetEventTargetParent(EventTargetRef target, EventTargetRef parent) {
  if (target) target->parent = parent;
}

void DisposeEventTarget(EventTargetRef target) {
  if (!target) return;
  // Taking the handlers out of the table first means that a later RemoveEventHandler with one of
  // their references fails there and never reaches the deleted target.
  for (EventHandlerRef handler : target->handlers) Handlers().Remove(handler);
  delete target;
}

// Counts handlers, not entries: one that lists the same type twice counts once. Parents are not
// included.
int CountEventHandlers(EventTargetRef target, UInt32 eventClass, UInt32 kind) {
  if (!target) return 0;
  return int(std::count_if(target->handlers.begin(), target->handlers.end(), [&](EventHandlerRef ref) {
    const Handler* handler = Handlers().Find(ref);
    return handler && handler->Takes(eventClass, kind);
  }));
}

int CountHandlers(EventTargetRef target) { return target ? int(target->handlers.size()) : 0; }

HandlerTypes GetHandlerAt(EventTargetRef target, int index) {
  // The index must be in range, or at() throws. The result points into the handler's own type
  // list, so it is valid only until that handler is removed.
  const Handler* h = Handlers().Find(target->handlers.at(size_t(index)));
  return HandlerTypes{h->proc, h->userData, int(h->types.size()), h->types.data()};
}

}  // namespace carbon

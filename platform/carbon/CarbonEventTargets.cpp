#include "carbon/CarbonEventTargets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "carbon/EventTargetProbe.h"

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

struct OpaqueEventHandlerRef {
  EventTargetRef target;
  EventHandlerUPP proc;
  void* userData;
  std::vector<EventTypeSpec> types;

  bool Takes(UInt32 eventClass, UInt32 kind) const {
    return std::any_of(types.begin(), types.end(),
                       [&](const EventTypeSpec& t) { return t.eventClass == eventClass && t.eventKind == kind; });
  }
};

struct OpaqueEventTargetRef {
  EventTargetRef parent;
  std::vector<EventHandlerRef> handlers;  // newest first
};

// Where a delivery stands: the target and the position in its list of the handler running now.
struct OpaqueEventHandlerCallRef {
  EventTargetRef target;
  size_t index;
};

namespace {

// Handlers installed and not yet removed: removing one whose target went away answers paramErr.
std::set<EventHandlerRef> liveHandlers;

// Offers the event to the handlers of `target` from `index` on, then to its parents. Handlers may
// install or remove handlers while they run, so the list is copied first.
OSStatus Deliver(EventRef event, EventTargetRef target, size_t index) {
  for (; target; target = target->parent, index = 0) {
    const std::vector<EventHandlerRef> handlers = target->handlers;
    for (size_t i = index; i < handlers.size(); ++i) {
      EventHandlerRef handler = handlers[i];
      if (std::find(target->handlers.begin(), target->handlers.end(), handler) == target->handlers.end()) continue;
      if (!handler->Takes(event->eventClass, event->kind)) continue;
      OpaqueEventHandlerCallRef next{target, i + 1};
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
  auto* record = new OpaqueEventHandlerRef{target, handler, userData, std::vector<EventTypeSpec>(types, types + count)};
  target->handlers.insert(target->handlers.begin(), record);
  liveHandlers.insert(record);
  if (outRef) *outRef = record;
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  if (!handler || !liveHandlers.erase(handler)) return paramErr;
  auto& list = handler->target->handlers;
  auto found = std::find(list.begin(), list.end(), handler);
  if (found == list.end()) return paramErr;
  list.erase(found);
  delete handler;
  return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event) {
  if (!next || !event) return paramErr;
  return Deliver(event, next->target, next->index);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (!event || !target) return paramErr;
  RetainEvent(event);
  const OSStatus status = Deliver(event, target, 0);
  ReleaseEvent(event);
  return status;
}

EventTargetRef GetApplicationEventTarget() {
  static OpaqueEventTargetRef application{nullptr, {}};
  return &application;
}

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
  for (EventHandlerRef handler : target->handlers) {
    liveHandlers.erase(handler);
    delete handler;
  }
  delete target;
}

int CountEventHandlers(EventTargetRef target, UInt32 eventClass, UInt32 kind) {
  if (!target) return 0;
  return int(std::count_if(target->handlers.begin(), target->handlers.end(),
                           [&](EventHandlerRef h) { return h->Takes(eventClass, kind); }));
}

int CountHandlers(EventTargetRef target) { return target ? int(target->handlers.size()) : 0; }

HandlerTypes GetHandlerAt(EventTargetRef target, int index) {
  EventHandlerRef h = target->handlers.at(size_t(index));
  return HandlerTypes{h->proc, h->userData, int(h->types.size()), h->types.data()};
}

}  // namespace carbon

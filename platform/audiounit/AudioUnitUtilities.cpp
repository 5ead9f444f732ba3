/*
 * Keeps one process-wide table of parameter and event listeners and tells them of changes,
 * synchronously on the thread that announces them. A listener is created with its callback, then
 * given the parameters or events it wants. An announcement collects the matching listeners under
 * the table's lock and calls them after releasing it, so a callback may itself add, remove,
 * dispose or announce. The run loop and interval are stored for GetListenerSchedule and do not
 * delay or redirect a callback.
 */
#include "audiounit/AudioUnitUtilities.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "audiounit/ListenerProbe.h"
#include "corefoundation/SerialHandles.h"

namespace {

// The public create calls set just one of the two procs, and that choice fixes the kind: it
// decides which list Announce searches and which callback form it uses.
struct Listener {
  AUParameterListenerProc parameterProc = nullptr;
  AUEventListenerProc eventProc = nullptr;
  void* refCon = nullptr;
  CFRunLoopRef runLoop = nullptr;
  Float32 interval = 0;
  // Filled for parameter listeners alone; AUListenerAddParameter stores an event instead when the
  // listener has an eventProc.
  std::vector<AudioUnitParameter> parameters;
  std::vector<AudioUnitEvent> events;  // event listeners: the registered event types and targets
};

struct Table {
  // Guards the table and also the two lists inside each Listener. The other Listener fields are
  // set before the listener is added and not changed later, so Announce reads them without the
  // lock.
  std::mutex lock;
  // By their references, which are serials: a disposed listener's reference is refused, and is
  // never taken for a later listener's, even once that one takes its memory.
  corefoundation::SerialHandles<AUParameterListenerRef, std::shared_ptr<Listener>> listeners;
};

Table& TheTable() {
  // Never deleted, so the table outlives static destruction and late calls at exit still find it.
  static Table* table = new Table;
  return *table;
}

bool SameParameter(const AudioUnitParameter& a, const AudioUnitParameter& b) {
  return a.mAudioUnit == b.mAudioUnit && a.mParameterID == b.mParameterID && a.mScope == b.mScope &&
         a.mElement == b.mElement;
}

// Events of different types never match. Of the argument, only the member that the type selects is
// compared: the property for a property change, the parameter for every other type.
bool SameEvent(const AudioUnitEvent& a, const AudioUnitEvent& b) {
  if (a.mEventType != b.mEventType) return false;
  if (a.mEventType == kAudioUnitEvent_PropertyChange) {
    const AudioUnitProperty &x = a.mArgument.mProperty, &y = b.mArgument.mProperty;
    return x.mAudioUnit == y.mAudioUnit && x.mPropertyID == y.mPropertyID && x.mScope == y.mScope &&
           x.mElement == y.mElement;
  }
  return SameParameter(a.mArgument.mParameter, b.mArgument.mParameter);
}

// Hands out a shared copy, so the Listener stays valid after the lock is released even if it is
// disposed meanwhile.
std::shared_ptr<Listener> Find(AUParameterListenerRef ref) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const std::shared_ptr<Listener>* found = t.listeners.OwnerOf(ref);
  return found ? *found : nullptr;
}

bool StillListening(AUParameterListenerRef ref) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.listeners.Contains(ref);
}

// Every listener but the sender that registered the parameter (parameter listeners) or the event
// (event listeners), taken under the lock and called outside it.
void Announce(AUParameterListenerRef sender, void* object, const AudioUnitEvent& event, AudioUnitParameterValue value) {
  std::vector<std::pair<AUParameterListenerRef, std::shared_ptr<Listener>>> targets;
  {
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    t.listeners.ForEach([&](AUParameterListenerRef ref, const std::shared_ptr<Listener>& owner) {
      if (ref == sender) return;
      const Listener& l = *owner;
      // A flag and not a count: a listener that registered the same parameter twice still gets one
      // callback per announcement.
      bool wanted = false;
      if (l.parameterProc && event.mEventType == kAudioUnitEvent_ParameterValueChange)
        for (const AudioUnitParameter& p : l.parameters) wanted = wanted || SameParameter(p, event.mArgument.mParameter);
      if (l.eventProc)
        for (const AudioUnitEvent& e : l.events) wanted = wanted || SameEvent(e, event);
      if (wanted) targets.emplace_back(ref, owner);
    });
  }
  for (auto& [ref, l] : targets) {
    // An earlier callback in this loop may have disposed a later target. If A's callback disposes
    // B, B is skipped here, while the shared pointer in targets keeps B's memory until the loop is
    // done.
    if (!StillListening(ref)) continue;
    if (l->parameterProc) l->parameterProc(l->refCon, object, &event.mArgument.mParameter, value);
    else l->eventProc(l->refCon, object, &event, 0, value);
  }
}

OSStatus Create(AUParameterListenerProc parameterProc, AUEventListenerProc eventProc, void* refCon,
                CFRunLoopRef runLoop, Float32 interval, AUParameterListenerRef* out) {
  if ((!parameterProc && !eventProc) || !out) return paramErr;
  auto listener = std::make_shared<Listener>();
  listener->parameterProc = parameterProc;
  listener->eventProc = eventProc;
  listener->refCon = refCon;
  listener->runLoop = runLoop;
  listener->interval = interval;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  *out = t.listeners.Add(listener);
  return noErr;
}

}  // namespace

OSStatus AUListenerCreate(AUParameterListenerProc proc, void* refCon, CFRunLoopRef runLoop, CFStringRef,
                          Float32 notificationInterval, AUParameterListenerRef* outListener) {
  return Create(proc, nullptr, refCon, runLoop, notificationInterval, outListener);
}

OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* refCon, CFRunLoopRef runLoop, CFStringRef,
                               Float32 notificationInterval, Float32, AUEventListenerRef* outListener) {
  // Both reference types are the same type, so both kinds of listener live in one table and
  // AUListenerDispose serves either. The unnamed string and last Float32 are ignored.
  return Create(nullptr, proc, refCon, runLoop, notificationInterval, outListener);
}

OSStatus AUListenerDispose(AUParameterListenerRef listener) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  // Drops only the table's share; an Announce under way may hold another. A second dispose of the
  // same reference gives paramErr.
  return t.listeners.Remove(listener) ? noErr : paramErr;
}

OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void*, const AudioUnitParameter* parameter) {
  if (!parameter) return paramErr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  Listener* l = t.listeners.Find(listener);
  if (!l) return paramErr;
  // Announce looks only at events for these listeners, so the parameter is stored as the value
  // change event it will be compared with.
  if (l->eventProc) {
    AudioUnitEvent e{};
    e.mEventType = kAudioUnitEvent_ParameterValueChange;
    e.mArgument.mParameter = *parameter;
    l->events.push_back(e);
  } else {
    l->parameters.push_back(*parameter);
  }
  return noErr;
}

OSStatus AUListenerRemoveParameter(AUParameterListenerRef listener, void*, const AudioUnitParameter* parameter) {
  if (!parameter) return paramErr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  Listener* l = t.listeners.Find(listener);
  if (!l) return paramErr;
  auto& ps = l->parameters;
  // Erases every equal entry, so one removal undoes repeated adds: P, Q, P without P leaves Q. The
  // iterator moves on only past kept entries, because erase already returns the next one.
  for (auto p = ps.begin(); p != ps.end();) p = SameParameter(*p, *parameter) ? ps.erase(p) : p + 1;
  return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void*, const AudioUnitEvent* event) {
  if (!event) return paramErr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  Listener* l = t.listeners.Find(listener);
  // A parameter listener is refused, since its events list would never be searched.
  if (!l || !l->eventProc) return paramErr;
  l->events.push_back(*event);
  return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void*, const AudioUnitEvent* event) {
  if (!event) return paramErr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  Listener* l = t.listeners.Find(listener);
  if (!l) return paramErr;
  auto& es = l->events;
  for (auto e = es.begin(); e != es.end();) e = SameEvent(*e, *event) ? es.erase(e) : e + 1;
  return noErr;
}

OSStatus AUParameterSet(AUParameterListenerRef sendingListener, void* sendingObject, const AudioUnitParameter* parameter,
                        AudioUnitParameterValue value, uint32_t bufferOffset) {
  if (!parameter) return paramErr;
  // The unit is set first, so listeners are called only once it has accepted the value; on an
  // error nobody is told.
  OSStatus err = AudioUnitSetParameter(parameter->mAudioUnit, parameter->mParameterID, parameter->mScope,
                                       parameter->mElement, value, bufferOffset);
  if (err) return err;
  AudioUnitEvent e{};
  e.mEventType = kAudioUnitEvent_ParameterValueChange;
  e.mArgument.mParameter = *parameter;
  Announce(sendingListener, sendingObject, e, value);
  return noErr;
}

OSStatus AUParameterListenerNotify(AUParameterListenerRef sendingListener, void* sendingObject,
                                   const AudioUnitParameter* parameter) {
  if (!parameter) return paramErr;
  // The caller supplies no value, so the current one is read from the unit for the callbacks.
  AudioUnitParameterValue value = 0;
  AudioUnitGetParameter(parameter->mAudioUnit, parameter->mParameterID, parameter->mScope, parameter->mElement, &value);
  AudioUnitEvent e{};
  e.mEventType = kAudioUnitEvent_ParameterValueChange;
  e.mArgument.mParameter = *parameter;
  Announce(sendingListener, sendingObject, e, value);
  return noErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitEvent* event) {
  if (!event) return paramErr;
  // Matching goes by event type, so a parameter value change sent this way reaches parameter
  // listeners too.
  Announce(sendingListener, sendingObject, *event, 0);
  return noErr;
}

namespace audiounit {

// Either output may be null if not wanted; for an unknown or disposed reference both are left
// untouched.
bool GetListenerSchedule(AUParameterListenerRef listener, CFRunLoopRef* outRunLoop, Float32* outInterval) {
  std::shared_ptr<Listener> l = Find(listener);
  if (!l) return false;
  if (outRunLoop) *outRunLoop = l->runLoop;
  if (outInterval) *outInterval = l->interval;
  return true;
}

long CountListeners() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return (long)t.listeners.Size();
}

}  // namespace audiounit

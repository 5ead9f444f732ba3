// AudioToolbox stand-in: parameter and event listeners of Audio Units.
//
// A listener registers parameters (and, for an event listener, event types) of units. A change
// announced with AUParameterSet or AUParameterListenerNotify reaches every listener registered for
// that parameter except the sending one; AUEventListenerNotify does the same for an event. Calls
// reach the listeners synchronously on the announcing thread; the run loop and the notification
// interval of a listener are recorded (and answered to tests by audiounit/ListenerProbe.h) but
// changes are not coalesced. A listener disposed of while another thread announces is not called
// afterwards.
//
// Thread rule: any thread; the listener table has one lock, not held while a callback runs.
#pragma once

#include "audiounit/AudioUnit.h"
#include "corefoundation/CFRunLoop.h"

typedef struct AUListenerBase* AUParameterListenerRef;
typedef AUParameterListenerRef AUEventListenerRef;

typedef uint32_t AudioUnitEventType;
enum : AudioUnitEventType {
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
  kAudioUnitEvent_PropertyChange = 3,
};

struct AudioUnitEvent {
  AudioUnitEventType mEventType;
  union {
    AudioUnitParameter mParameter;  // the three parameter events
    AudioUnitProperty mProperty;    // property change
  } mArgument;
};

typedef void (*AUParameterListenerProc)(void* inRefCon, void* inObject, const AudioUnitParameter* inParameter,
                                        AudioUnitParameterValue inValue);
typedef void (*AUEventListenerProc)(void* inRefCon, void* inObject, const AudioUnitEvent* inEvent,
                                    uint64_t inEventHostTime, AudioUnitParameterValue inParameterValue);

OSStatus AUListenerCreate(AUParameterListenerProc proc, void* refCon, CFRunLoopRef runLoop, CFStringRef runLoopMode,
                          Float32 notificationInterval, AUParameterListenerRef* outListener);
OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* refCon, CFRunLoopRef runLoop, CFStringRef runLoopMode,
                               Float32 notificationInterval, Float32 valueChangeGranularity,
                               AUEventListenerRef* outListener);
// Disposes of either kind of listener; paramErr for one that is not (or no longer) known.
// Listener references are serial numbers, never reused: a disposed one never names a later one.
OSStatus AUListenerDispose(AUParameterListenerRef listener);

OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void* object, const AudioUnitParameter* parameter);
OSStatus AUListenerRemoveParameter(AUParameterListenerRef listener, void* object,
                                   const AudioUnitParameter* parameter);
OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);

// Sets the parameter in its unit (AudioUnitSetParameter), then tells the listeners; the unit's
// error is answered and then nobody is told.
OSStatus AUParameterSet(AUParameterListenerRef sendingListener, void* sendingObject, const AudioUnitParameter* parameter,
                        AudioUnitParameterValue value, uint32_t bufferOffset);
// Tells the listeners of a value the unit changed itself (the value is read from the unit).
OSStatus AUParameterListenerNotify(AUParameterListenerRef sendingListener, void* sendingObject,
                                   const AudioUnitParameter* parameter);
OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitEvent* event);

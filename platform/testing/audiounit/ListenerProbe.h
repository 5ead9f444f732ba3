// AudioToolbox stand-in, test control: a look at the parameter and event listeners
// (audiounit/AudioUnitUtilities.h): what run loop and notification interval a listener was made
// with, and how many listeners are alive, so tests check that a view listens as asked and leaves
// nothing behind.
//
// Thread rule: any thread.
#pragma once

#include "audiounit/AudioUnitUtilities.h"

namespace audiounit {
// What a listener was created with; false for an unknown listener.
bool GetListenerSchedule(AUParameterListenerRef listener, CFRunLoopRef* outRunLoop, Float32* outInterval);
// Listeners alive in the process.
long CountListeners();
}  // namespace audiounit

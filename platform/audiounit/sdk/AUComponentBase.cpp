/*
 * Answers the selectors of an open unit once Dispatch has found its object in the storage.
 * DispatchCall unpacks the parameter block by position, checks the pointers it will dereference
 * and calls the virtual method. The base methods refuse every property and parameter, so a unit
 * overrides those it supports. The listener selectors maintain the table that PropertyChanged
 * walks when a unit announces a change.
 */
#include "AUComponentBase.h"

#include <algorithm>

// Override this together with GetProperty: DispatchCall asks here for the size first, and an error
// from here keeps GetProperty from being called.
OSStatus AUComponentBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, uint32_t&,
                                          Boolean&) {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUComponentBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUComponentBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*,
                                      uint32_t) {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUComponentBase::GetParameter(AudioUnitParameterID, AudioUnitScope, AudioUnitElement,
                                       AudioUnitParameterValue&) {
  return kAudioUnitErr_InvalidParameter;
}

OSStatus AUComponentBase::SetParameter(AudioUnitParameterID, AudioUnitScope, AudioUnitElement,
                                       AudioUnitParameterValue, uint32_t) {
  return kAudioUnitErr_InvalidParameter;
}

// Listeners are chosen by property id alone; scope and element are passed along for them to judge.
void AUComponentBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element) {
  // A copy: a listener may remove itself while it is told.
  std::vector<Listener> listeners = mPropertyListeners;
  // Because the copy is walked, a listener removed during the round is still called in it, and one
  // added waits for the next change.
  for (const Listener& l : listeners)
    if (l.id == id) l.proc(l.refCon, mComponentInstance, id, scope, element);
}

// Counts registrations, so a procedure added twice for the property counts twice.
size_t AUComponentBase::CountPropertyListeners(AudioUnitPropertyID id) const {
  return (size_t)std::count_if(mPropertyListeners.begin(), mPropertyListeners.end(),
                               [id](const Listener& l) { return l.id == id; });
}

// Open, close and a missing unit are handled in Dispatch. What each slot of `a` holds depends on
// the selector.
ComponentResult AUComponentBase::DispatchCall(ComponentParameters* params) {
  const intptr_t* a = params->params;
  switch (params->what) {
    case kComponentCanDoSelect:
      // Open and close are listed although they have no case below, since Dispatch serves them.
      switch ((int16_t)a[0]) {
        case kComponentOpenSelect: case kComponentCloseSelect: case kComponentCanDoSelect:
        case kComponentVersionSelect: case kAudioUnitInitializeSelect: case kAudioUnitUninitializeSelect:
        case kAudioUnitGetPropertyInfoSelect: case kAudioUnitGetPropertySelect: case kAudioUnitSetPropertySelect:
        case kAudioUnitGetParameterSelect: case kAudioUnitSetParameterSelect:
        case kAudioUnitAddPropertyListenerSelect: case kAudioUnitRemovePropertyListenerSelect:
          return 1;
        default:
          return 0;
      }
    case kComponentVersionSelect:
      return 0x00010000;
    case kAudioUnitInitializeSelect:
      return Initialize();
    case kAudioUnitUninitializeSelect:
      Uninitialize();
      return noErr;
    case kAudioUnitGetPropertyInfoSelect: {
      // Collected in locals so that the host's variables are written only on success.
      uint32_t size = 0;
      Boolean writable = false;
      OSStatus err = GetPropertyInfo((AudioUnitPropertyID)a[0], (AudioUnitScope)a[1], (AudioUnitElement)a[2], size,
                                     writable);
      if (err) return err;
      // Either output may be null when the host wants only the other, or just to learn whether the
      // property exists.
      if (a[3]) *(uint32_t*)a[3] = size;
      if (a[4]) *(Boolean*)a[4] = writable;
      return noErr;
    }
    case kAudioUnitGetPropertySelect: {
      auto id = (AudioUnitPropertyID)a[0];
      auto scope = (AudioUnitScope)a[1];
      auto element = (AudioUnitElement)a[2];
      void* data = (void*)a[3];
      auto* ioSize = (uint32_t*)a[4];
      if (!data || !ioSize) return paramErr;
      uint32_t size = 0;
      Boolean writable = false;
      OSStatus err = GetPropertyInfo(id, scope, element, size, writable);
      if (err) return err;
      // Keeps GetProperty from writing past the host's buffer: with a 4-byte property, a size of 2
      // is refused, while 16 is accepted and comes back as 4.
      if (*ioSize < size) return kAudioUnitErr_InvalidPropertyValue;
      err = GetProperty(id, scope, element, data);
      if (err) return err;
      *ioSize = size;
      return noErr;
    }
    case kAudioUnitSetPropertySelect:
      // Data and size go through unchecked, so an override has to test for null and for a size it
      // doesn't expect.
      return SetProperty((AudioUnitPropertyID)a[0], (AudioUnitScope)a[1], (AudioUnitElement)a[2],
                         (const void*)a[3], (uint32_t)a[4]);
    case kAudioUnitGetParameterSelect: {
      auto* out = (AudioUnitParameterValue*)a[3];
      if (!out) return paramErr;
      return GetParameter((AudioUnitParameterID)a[0], (AudioUnitScope)a[1], (AudioUnitElement)a[2], *out);
    }
    case kAudioUnitSetParameterSelect: {
      // The value travels by pointer because the slots are integers: converting 0.5 to one would
      // lose the fraction.
      auto* value = (const AudioUnitParameterValue*)a[3];
      if (!value) return paramErr;
      return SetParameter((AudioUnitParameterID)a[0], (AudioUnitScope)a[1], (AudioUnitElement)a[2], *value,
                          (uint32_t)a[4]);
    }
    case kAudioUnitAddPropertyListenerSelect:
      // PropertyChanged calls the procedure without a test, so a null one must not enter the
      // table.
      if (!a[1]) return paramErr;
      // Duplicates are kept: a procedure added twice is called twice for each change.
      mPropertyListeners.push_back(
          Listener{(AudioUnitPropertyID)a[0], (AudioUnitPropertyListenerProc)a[1], (void*)a[2]});
      return noErr;
    case kAudioUnitRemovePropertyListenerSelect: {
      auto id = (AudioUnitPropertyID)a[0];
      auto proc = (AudioUnitPropertyListenerProc)a[1];
      // Removes every entry with this id and procedure, whatever its refCon. Finding none still
      // answers noErr.
      mPropertyListeners.erase(std::remove_if(mPropertyListeners.begin(), mPropertyListeners.end(),
                                              [&](const Listener& l) { return l.id == id && l.proc == proc; }),
                               mPropertyListeners.end());
      return noErr;
    }
    default:
      return badComponentSelector;
  }
}

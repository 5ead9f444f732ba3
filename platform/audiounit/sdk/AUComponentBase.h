// The unit side of an Audio Unit: turns the selectors that reach the unit's entry into virtual
// calls and keeps the unit's property listeners.
//
//   ComponentResult MyUnitEntry(ComponentParameters* p, Handle storage) {
//     return AUComponentBase::Dispatch<MyUnit>(p, storage);
//   }
//
// Thread rule: whatever thread the host calls from; the listener table is not locked, so a unit
// adds, removes and announces listeners on one thread (the host's main thread).
#pragma once

#include <vector>

#include "audiounit/AudioUnit.h"

class AUComponentBase {
 public:
  explicit AUComponentBase(AudioUnit instance) : mComponentInstance(instance) {}
  virtual ~AUComponentBase() = default;
  AUComponentBase(const AUComponentBase&) = delete;
  AUComponentBase& operator=(const AUComponentBase&) = delete;

  AudioUnit GetComponentInstance() const { return mComponentInstance; }

  virtual OSStatus Initialize() { return noErr; }
  virtual void Uninitialize() {}
  // The size of the property; unknown properties answer kAudioUnitErr_InvalidProperty.
  virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   uint32_t& outDataSize, Boolean& outWritable);
  // Called only with a buffer at least as large as GetPropertyInfo's size, which ioDataSize then
  // holds; a smaller buffer is refused before (kAudioUnitErr_InvalidPropertyValue).
  virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               void* outData);
  virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               const void* inData, uint32_t inDataSize);
  virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                AudioUnitParameterValue& outValue);
  virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                AudioUnitParameterValue value, uint32_t bufferOffset);

  // Calls every listener of the property with the unit, the scope and the element.
  void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);
  size_t CountPropertyListeners(AudioUnitPropertyID id) const;

  // One call of the entry: open makes a T for the instance in its storage, close deletes it,
  // every other selector goes to the T in the storage (paramErr without one).
  template <typename T>
  static ComponentResult Dispatch(ComponentParameters* params, Handle storage) {
    if (params->what == kComponentOpenSelect) {
      AudioUnit self = (AudioUnit)params->params[0];
      SetComponentInstanceStorage(self, (Handle) new T(self));
      return noErr;
    }
    auto* unit = (AUComponentBase*)storage;
    if (!unit) return paramErr;
    if (params->what == kComponentCloseSelect) {
      delete unit;
      return noErr;
    }
    return unit->DispatchCall(params);
  }

 protected:
  ComponentResult DispatchCall(ComponentParameters* params);

 private:
  struct Listener {
    AudioUnitPropertyID id;
    AudioUnitPropertyListenerProc proc;
    void* refCon;
  };
  AudioUnit mComponentInstance;
  std::vector<Listener> mPropertyListeners;
};

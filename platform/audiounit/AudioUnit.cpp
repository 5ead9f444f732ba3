/*
 * Turns typed audio unit calls into component calls. The arguments are packed in declaration order
 * into a ComponentParameters block, which goes to CallComponent with the selector of that call,
 * and the result comes back unchanged. The unit is not checked here, while some calls refuse null
 * pointers with paramErr before packing.
 */
#include "audiounit/AudioUnit.h"

#include "audiounit/ComponentParameters.h"

using audiounit::MakeParameters;

OSStatus AudioUnitInitialize(AudioUnit unit) {
  ComponentParameters p{};
  return CallComponent(unit, kAudioUnitInitializeSelect, &p);
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
  ComponentParameters p{};
  return CallComponent(unit, kAudioUnitUninitializeSelect, &p);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, uint32_t* outDataSize, Boolean* outWritable) {
  ComponentParameters p = MakeParameters(id, scope, element, outDataSize, outWritable);
  return CallComponent(unit, kAudioUnitGetPropertyInfoSelect, &p);
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, uint32_t* ioDataSize) {
  // Both pointers are required, so a caller that wants the size alone has to use
  // AudioUnitGetPropertyInfo.
  if (!outData || !ioDataSize) return paramErr;
  ComponentParameters p = MakeParameters(id, scope, element, outData, ioDataSize);
  return CallComponent(unit, kAudioUnitGetPropertySelect, &p);
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* inData, uint32_t inDataSize) {
  // Null data is passed on, not refused; its meaning is left to the component.
  ComponentParameters p = MakeParameters(id, scope, element, inData, inDataSize);
  return CallComponent(unit, kAudioUnitSetPropertySelect, &p);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id,
                                      AudioUnitPropertyListenerProc proc, void* refCon) {
  if (!proc) return paramErr;
  ComponentParameters p = MakeParameters(id, proc, refCon);
  return CallComponent(unit, kAudioUnitAddPropertyListenerSelect, &p);
}

OSStatus AudioUnitRemovePropertyListener(AudioUnit unit, AudioUnitPropertyID id,
                                         AudioUnitPropertyListenerProc proc) {
  // No refCon is sent, so registrations of one proc that differ only in refCon cannot be told
  // apart by this call.
  ComponentParameters p = MakeParameters(id, proc);
  return CallComponent(unit, kAudioUnitRemovePropertyListenerSelect, &p);
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue) {
  if (!outValue) return paramErr;
  ComponentParameters p = MakeParameters(id, scope, element, outValue);
  return CallComponent(unit, kAudioUnitGetParameterSelect, &p);
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, uint32_t bufferOffset) {
  // The address is that of this call's own copy of the value and dies on return, so a component
  // must copy the number, not keep the pointer.
  ComponentParameters p = MakeParameters(id, scope, element, &value, bufferOffset);
  return CallComponent(unit, kAudioUnitSetParameterSelect, &p);
}

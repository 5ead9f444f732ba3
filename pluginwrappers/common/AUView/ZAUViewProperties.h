// The custom properties through which the Audio Unit view reaches the Audio Unit it edits, and
// what each holds. All are in the global scope, element 0 (64005 takes its parameter id in the
// buffer). Sizes are the sizes of the real types on this platform; a property of another size is
// taken as absent. Strings and arrays the unit hands over are the reader's to release; a shared
// pointer the unit builds in the reader's (empty) holder carries one reference the reader owns.
//
//   64000 ZAUPROP_ELEMENTIDS     n 32-bit property ids, each a property holding one shared element
//   64001 ZAUPROP_ELEMENTNAMES   n CFStringRefs, the names of those elements, in the same order
//   64002 ZAUPROP_DOCUMENT       boost::shared_ptr<ZAudioDocument>: the unit's document
//   64003 ZAUPROP_PRESETTARGET   ZAUPresetTarget*: told after a forwarded preset load or recall
//   64004 ZAUPROP_PARAMETERIDS   n 32-bit parameter ids, the parameters the editor shows
//   64005 ZAUPROP_PARAMETERNAME  ZAUParameterName: the id in, the element name the editor binds out
//   each id of 64000             boost::shared_ptr<ZElement>
#pragma once

#include "audiounit/AudioUnit.h"

namespace tarvo {

enum : AudioUnitPropertyID {
  ZAUPROP_ELEMENTIDS = 64000,
  ZAUPROP_ELEMENTNAMES = 64001,
  ZAUPROP_DOCUMENT = 64002,
  ZAUPROP_PRESETTARGET = 64003,
  ZAUPROP_PARAMETERIDS = 64004,
  ZAUPROP_PARAMETERNAME = 64005,
};

struct ZAUParameterName {
  AudioUnitParameterID parameterID;  // filled by the reader
  CFStringRef name;                  // a new string, released by the reader
};

// The unit's object that hears of a preset load or compare-slot recall made through the view.
class ZAUPresetTarget {
 public:
  virtual ~ZAUPresetTarget() = default;
  virtual void PresetChanged() = 0;
};

// Reads a property of exactly the size of T into `out`: the size query and the read must both
// succeed and both give sizeof(T).
template <typename T>
bool ReadAUProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitElement element, T& out) {
  uint32_t size = 0;
  if (AudioUnitGetPropertyInfo(unit, id, kAudioUnitScope_Global, element, &size, nullptr) != noErr ||
      size != sizeof(T))
    return false;
  if (AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, element, &out, &size) != noErr) return false;
  return size == sizeof(T);
}

}  // namespace tarvo

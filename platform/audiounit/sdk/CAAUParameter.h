// The view base's record of one Audio Unit parameter: the parameter, its info as read when the
// record was made, its name and the count of its indexed values. A copy retains the strings it
// shares; each record releases its own.
//
// Thread rule: none of its own; a record is used by one thread at a time.
#pragma once

#include "audiounit/AudioUnit.h"
#include "corefoundation/CFArray.h"

class CAAUParameter : public AudioUnitParameter {
 public:
  CAAUParameter();
  // Reads ParameterInfo (all zero when that fails) and, for the indexed units, the value strings.
  CAAUParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element);
  CAAUParameter(const CAAUParameter& other);
  CAAUParameter& operator=(const CAAUParameter& other);
  ~CAAUParameter();

  const AudioUnitParameterInfo& ParamInfo() const { return mParamInfo; }
  // The info's CFString name when the flags say it has one, else one made from its C name; not
  // retained for the caller. Null only for a default-made record.
  CFStringRef GetName() const { return mParamName; }
  // For the Indexed unit the number of value strings, else maximum + 1 - minimum; the same
  // difference for the MIDI note and controller units; 0 for every other unit, and 0 when the
  // unit answered a count that is no whole number of values up to kMostIndexedValues.
  int GetNumIndexedParams() const { return mNumIndexedParams; }
  bool IsIndexedParam() const { return mNumIndexedParams != 0; }
  // The value strings of an Indexed parameter, or null; not retained for the caller.
  CFArrayRef GetNamedParams() const { return mNamedParams; }

  // A unit's numbers are outside input: every one is checked before it becomes an int.
  // The most values an indexed parameter may list; a unit that claims more lists none.
  static constexpr int kMostIndexedValues = 1 << 16;
  // maximum + 1 - minimum when both are finite and that is a count from 1 to kMostIndexedValues
  // (truncated toward zero, as the SDK counts); 0 otherwise (NaN, infinities, a reversed range).
  static int IndexedCount(double minimum, double maximum);
  // A parameter value as the index of a discrete value: truncated toward zero, limited to the int
  // range, NaN as 0.
  static int IndexOf(double value);

 private:
  void Retain();
  void Release();

  AudioUnitParameterInfo mParamInfo;
  CFStringRef mParamName;
  int mNumIndexedParams;
  CFArrayRef mNamedParams;
};

/*
 * Takes a snapshot of one parameter from its unit: the constructor asks for the info and, for
 * indexed units, the value strings, and the record later answers from what it stored. Each record
 * owns one reference to its name and one to its strings; Retain adds them for a copy and Release
 * gives them back. IndexedCount and IndexOf bring doubles into int range before any conversion.
 */
#include "CAAUParameter.h"

#include <climits>
#include <cmath>
#include <cstring>

CAAUParameter::CAAUParameter()
    : AudioUnitParameter{}, mParamInfo{}, mParamName(nullptr), mNumIndexedParams(0), mNamedParams(nullptr) {}

CAAUParameter::CAAUParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                             AudioUnitElement element)
    : AudioUnitParameter{unit, id, scope, element},
      mParamInfo{},
      mParamName(nullptr),
      mNumIndexedParams(0),
      mNamedParams(nullptr) {
  uint32_t size = sizeof mParamInfo;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, scope, id, &mParamInfo, &size) != noErr)
    std::memset(&mParamInfo, 0, sizeof mParamInfo);
  if ((mParamInfo.flags & kAudioUnitParameterFlag_HasCFNameString) && mParamInfo.cfNameString) {
    // The record needs its own reference, because Release gives one back whichever branch made the
    // name.
    mParamName = (CFStringRef)CFRetain(mParamInfo.cfNameString);
  } else {
    // The C name may fill its array with no terminator; the extra zero byte ends the string in
    // that case.
    char name[sizeof mParamInfo.name + 1] = {};
    std::memcpy(name, mParamInfo.name, sizeof mParamInfo.name);
    mParamName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
  }
  // The record keeps no string of the info beyond its own name reference.
  mParamInfo.cfNameString = nullptr;
  mParamInfo.unitName = nullptr;
  switch (mParamInfo.unit) {
    case kAudioUnitParameterUnit_Indexed: {
      CFArrayRef strings = nullptr;
      uint32_t stringsSize = sizeof strings;
      if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueStrings, scope, id, &strings,
                               &stringsSize) == noErr &&
          strings) {
        // No retain here: the record takes over the reference that came with the property, and
        // Release drops it.
        mNamedParams = strings;
        const CFIndex count = CFArrayGetCount(strings);
        // A list over the limit is still kept, but its count is 0, so IsIndexedParam answers false
        // for it.
        mNumIndexedParams = count >= 0 && count <= kMostIndexedValues ? int(count) : 0;
      } else {
        mNumIndexedParams = IndexedCount(mParamInfo.minValue, mParamInfo.maxValue);
      }
      break;
    }
    case kAudioUnitParameterUnit_MIDINoteNumber:
    case kAudioUnitParameterUnit_MIDIController:
      mNumIndexedParams = IndexedCount(mParamInfo.minValue, mParamInfo.maxValue);
      break;
    default:
      break;
  }
}

int CAAUParameter::IndexedCount(double minimum, double maximum) {
  // A range of 0 to 127 gives 128, 0 to 2.5 gives 3, and 5 to 1 gives -3, which becomes 0 below.
  const double count = std::trunc(maximum + 1.0 - minimum);  // NaN when either is NaN or both infinite
  // Both comparisons are false for NaN, so the cast sees only values that fit an int.
  return count >= 1.0 && count <= double(kMostIndexedValues) ? int(count) : 0;
}

int CAAUParameter::IndexOf(double value) {
  if (std::isnan(value)) return 0;
  // Converting a double outside the int range is undefined, so both ends are limited before the
  // cast.
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return int(value);
}

CAAUParameter::CAAUParameter(const CAAUParameter& other)
    : AudioUnitParameter(other),
      mParamInfo(other.mParamInfo),
      mParamName(other.mParamName),
      mNumIndexedParams(other.mNumIndexedParams),
      mNamedParams(other.mNamedParams) {
  Retain();
}

CAAUParameter& CAAUParameter::operator=(const CAAUParameter& other) {
  // Without this test, Release would drop and null the very strings that are about to be copied.
  if (this == &other) return *this;
  Release();
  AudioUnitParameter::operator=(other);
  mParamInfo = other.mParamInfo;
  mParamName = other.mParamName;
  mNumIndexedParams = other.mNumIndexedParams;
  mNamedParams = other.mNamedParams;
  Retain();
  return *this;
}

CAAUParameter::~CAAUParameter() { Release(); }

void CAAUParameter::Retain() {
  if (mParamName) CFRetain(mParamName);
  if (mNamedParams) CFRetain(mNamedParams);
}

void CAAUParameter::Release() {
  if (mParamName) CFRelease(mParamName);
  if (mNamedParams) CFRelease(mNamedParams);
  mParamName = nullptr;
  mNamedParams = nullptr;
}

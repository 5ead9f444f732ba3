#include "CAAUParameter.h"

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
    mParamName = (CFStringRef)CFRetain(mParamInfo.cfNameString);
  } else {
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
        mNamedParams = strings;
        mNumIndexedParams = (int)CFArrayGetCount(strings);
      } else {
        mNumIndexedParams = (int)(mParamInfo.maxValue + 1 - mParamInfo.minValue);
      }
      break;
    }
    case kAudioUnitParameterUnit_MIDINoteNumber:
    case kAudioUnitParameterUnit_MIDIController:
      mNumIndexedParams = (int)(mParamInfo.maxValue + 1 - mParamInfo.minValue);
      break;
    default:
      break;
  }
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

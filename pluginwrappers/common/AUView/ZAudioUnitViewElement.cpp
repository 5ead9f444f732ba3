#include "ZAudioUnitViewElement.h"

#include <algorithm>

#include "ZAudioUnitEditor.h"
#include "ZException.h"
#include "corefoundation/CFArray.h"

namespace tarvo {

ZAudioUnitViewElement::ZAudioUnitViewElement(const char* name, ZElementType type, ZLooper* looper,
                                             const CAAUParameter& parameter, ZAudioUnitEditor* editor)
    : ZElement(name, type, looper, 0), parameter(parameter), listener(nullptr), editor(editor) {
  AUListenerCreate(ParameterChanged, this, nullptr, nullptr, 0.0f, &listener);
  AUListenerAddParameter(listener, nullptr, &this->parameter);
}

ZAudioUnitViewElement::~ZAudioUnitViewElement() {
  if (listener) AUListenerDispose(listener);
}

void ZAudioUnitViewElement::ParameterChanged(void* refCon, void*, const AudioUnitParameter*, AudioUnitParameterValue) {
  static_cast<ZAudioUnitViewElement*>(refCon)->NotifyChanged(nullptr, false);
}

void ZAudioUnitViewElement::Require(ZElementType type, const char* message) const {
  if (GetType() != type) ZTHROW(-1, message);
}

AudioUnitParameterInfo ZAudioUnitViewElement::ReadInfo(const char* failure) const {
  AudioUnitParameterInfo info{};
  uint32_t size = sizeof info;
  if (AudioUnitGetProperty(parameter.mAudioUnit, kAudioUnitProperty_ParameterInfo, parameter.mScope,
                           parameter.mParameterID, &info, &size) != noErr)
    ZTHROW(-1, failure);
  return info;
}

float ZAudioUnitViewElement::LiveValue() const {
  AudioUnitParameterValue value = 0;
  if (AudioUnitGetParameter(parameter.mAudioUnit, parameter.mParameterID, parameter.mScope, parameter.mElement,
                            &value) != noErr)
    return 0;
  return value;
}

int ZAudioUnitViewElement::CountDiscreteValues() const {
  AudioUnitParameterInfo info = ReadInfo("CountDiscreteValues() GetPropertyInfo failed.");
  Require(ZDISCRETE, "CountDiscreteValues() called on a non discrete element.");
  return CAAUParameter::IndexedCount(info.minValue, info.maxValue);
}

boost::shared_ptr<ZString> ZAudioUnitViewElement::GetDiscreteString(int index) const {
  Require(ZDISCRETE, "GetDiscreteString() called on a non discrete element.");
  CFArrayRef strings = nullptr;
  uint32_t size = sizeof strings;
  if (AudioUnitGetProperty(parameter.mAudioUnit, kAudioUnitProperty_ParameterValueStrings, parameter.mScope,
                           parameter.mParameterID, &strings, &size) != noErr ||
      !strings)
    return boost::shared_ptr<ZString>();
  boost::shared_ptr<ZString> text;
  if (index >= 0 && index < CFArrayGetCount(strings))
    text.reset(new ZString((CFStringRef)CFArrayGetValueAtIndex(strings, index)));
  CFRelease(strings);
  return text;
}

void ZAudioUnitViewElement::SetDiscrete(int index, bool) {
  Require(ZDISCRETE, "SetDiscrete() called on a non discrete element.");
  BeginGesture();
  AUParameterSet(nullptr, nullptr, &parameter, float(index), 0);
  EndGesture();
}

int ZAudioUnitViewElement::GetDiscrete() const {
  Require(ZDISCRETE, "GetDiscrete() called on a non discrete element.");
  return CAAUParameter::IndexOf(LiveValue());
}

int ZAudioUnitViewElement::GetDiscreteDefault() const {
  AudioUnitParameterInfo info = ReadInfo("GetDiscreteDefault() GetPropertyInfo failed.");
  Require(ZDISCRETE, "GetDiscreteDefault() called on a non discrete element.");
  return CAAUParameter::IndexOf(info.defaultValue);
}

void ZAudioUnitViewElement::SetZFloat(float value, bool) {
  Require(ZFLOAT, "SetZFloat() called on a non float element.");
  const AudioUnitParameterInfo& made = parameter.ParamInfo();
  value = std::max(made.minValue, std::min(made.maxValue, value));
  AUParameterSet(nullptr, nullptr, &parameter, value, 0);
}

float ZAudioUnitViewElement::GetZFloat() const {
  Require(ZFLOAT, "GetZFloat() called on a non float element.");
  return LiveValue();
}

float ZAudioUnitViewElement::GetZFloatDefault() const {
  AudioUnitParameterInfo info = ReadInfo("GetZFloatDefault() GetPropertyInfo failed.");
  Require(ZFLOAT, "GetZFloatDefault() called on a non float element.");
  return info.defaultValue;
}

void ZAudioUnitViewElement::SetRange(float, float, bool) {
  ZTHROW(-1, "SetRange() called on a ZAudioUnitViewElement.");
}

float ZAudioUnitViewElement::Range() const {
  AudioUnitParameterInfo info = ReadInfo("Range() GetPropertyInfo failed.");
  Require(ZFLOAT, "Range() called on a non float element.");
  return info.maxValue - info.minValue;
}

float ZAudioUnitViewElement::Min() const {
  AudioUnitParameterInfo info = ReadInfo("Min() GetPropertyInfo failed.");
  Require(ZFLOAT, "Min() called on a non float element.");
  return info.minValue;
}

float ZAudioUnitViewElement::Max() const {
  AudioUnitParameterInfo info = ReadInfo("Max() GetPropertyInfo failed.");
  Require(ZFLOAT, "Max() called on a non float element.");
  return info.maxValue;
}

void ZAudioUnitViewElement::RefreshFromParameterInfo(boost::shared_ptr<ZElement>) {
  if (GetType() == ZDISCRETE)
    ZElement::NotifyListChanged(this);
  else if (GetType() == ZFLOAT)
    ZElement::NotifyUpdated(this);
}

void ZAudioUnitViewElement::BeginGesture() {
  if (editor) editor->TellListener(parameter, kEventControl_MouseDownInControl, nullptr);
}

void ZAudioUnitViewElement::EndGesture() {
  if (editor) editor->TellListener(parameter, kEventControl_MouseUpInControl, nullptr);
}

}  // namespace tarvo

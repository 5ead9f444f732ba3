#include "ZAudioUnitViewElement.h"

#include <algorithm>

#include "ZAudioUnitEditor.h"
#include "ZException.h"
#include "corefoundation/CFArray.h"

namespace tarvo {

ZAudioUnitViewElement::ZAudioUnitViewElement(const char* name, ZElementType type, ZLooper* looper,
                                             const CAAUParameter& parameter, ZAudioUnitEditor* editor)
    : ZParameterProxyElement(name, type, looper, *this), parameter(parameter), listener(nullptr), editor(editor) {
  AUListenerCreate(ParameterChanged, this, nullptr, nullptr, 0.0f, &listener);
  AUListenerAddParameter(listener, nullptr, &this->parameter);
}

ZAudioUnitViewElement::~ZAudioUnitViewElement() {
  if (listener) AUListenerDispose(listener);
}

void ZAudioUnitViewElement::ParameterChanged(void* refCon, void*, const AudioUnitParameter*, AudioUnitParameterValue) {
  static_cast<ZAudioUnitViewElement*>(refCon)->NotifyChanged(nullptr, false);
}

AudioUnitParameterInfo ZAudioUnitViewElement::ReadInfo(const char* failure) const {
  AudioUnitParameterInfo info{};
  uint32_t size = sizeof info;
  if (AudioUnitGetProperty(parameter.mAudioUnit, kAudioUnitProperty_ParameterInfo, parameter.mScope,
                           parameter.mParameterID, &info, &size) != noErr)
    ZTHROW(-1, failure);
  return info;
}

float ZAudioUnitViewElement::ReadValue() const {
  AudioUnitParameterValue value = 0;
  if (AudioUnitGetParameter(parameter.mAudioUnit, parameter.mParameterID, parameter.mScope, parameter.mElement,
                            &value) != noErr)
    return 0;
  return value;
}

void ZAudioUnitViewElement::WriteValue(float value) {
  const AudioUnitParameterInfo& made = parameter.ParamInfo();
  value = std::max(made.minValue, std::min(made.maxValue, value));
  AUParameterSet(nullptr, nullptr, &parameter, value, 0);
}

void ZAudioUnitViewElement::WriteIndex(int index) {
  BeginGesture();
  AUParameterSet(nullptr, nullptr, &parameter, float(index), 0);
  EndGesture();
}

int ZAudioUnitViewElement::CountValues() const {
  const AudioUnitParameterInfo info = ReadInfo("CountDiscreteValues() GetPropertyInfo failed.");
  return int(info.maxValue - info.minValue + 1.0f);
}

boost::shared_ptr<ZString> ZAudioUnitViewElement::ValueString(int index) const {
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

int ZAudioUnitViewElement::DiscreteDefault() const {
  return int(ReadInfo("GetDiscreteDefault() GetPropertyInfo failed.").defaultValue);
}

float ZAudioUnitViewElement::FloatDefault() const {
  return ReadInfo("GetZFloatDefault() GetPropertyInfo failed.").defaultValue;
}

float ZAudioUnitViewElement::Minimum() const { return ReadInfo("Min() GetPropertyInfo failed.").minValue; }

float ZAudioUnitViewElement::Maximum() const { return ReadInfo("Max() GetPropertyInfo failed.").maxValue; }

float ZAudioUnitViewElement::Span() const {
  const AudioUnitParameterInfo info = ReadInfo("Range() GetPropertyInfo failed.");
  return info.maxValue - info.minValue;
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

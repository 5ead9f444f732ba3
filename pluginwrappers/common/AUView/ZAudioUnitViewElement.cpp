/*
 * Presents one parameter of the edited unit as an element. Reads and writes go through a port that
 * keeps no value of its own: each call asks the unit or sets its parameter. Changes come back
 * through a parameter listener that tells the element's observers. Gesture calls bracket an edit
 * through the editor, and a change of parameter info is passed on as a list or an update notice,
 * depending on the element's type.
 */
#include "ZAudioUnitViewElement.h"

#include <algorithm>
#include <string>

#include "ZAudioUnitEditor.h"
#include "ZException.h"
#include "corefoundation/CFArray.h"

namespace tarvo {

namespace {

// The edited unit's parameter: its live value, and its info read afresh on every call.
class UnitParameterPort : public ZParameterPort {
 public:
  // Stores the pointer and nothing more: the port is made while the element's base is under
  // construction, before its parameter member exists.
  explicit UnitParameterPort(ZAudioUnitViewElement* element) : element(element) {}

  float ReadValue() const override {
    const CAAUParameter& parameter = element->GetParameter();
    AudioUnitParameterValue value = 0;
    // A failed read gives 0 without raising, unlike the info queries below.
    if (AudioUnitGetParameter(parameter.mAudioUnit, parameter.mParameterID, parameter.mScope, parameter.mElement,
                              &value) != noErr)
      return 0;
    return value;
  }
  // Limited to the range the parameter had when the element was made.
  void WriteValue(float value) override {
    const AudioUnitParameterInfo& made = element->GetParameter().ParamInfo();
    // With a range of 0 to 1, 1.5 becomes 1 and -2 becomes 0. In this argument order NaN ends at
    // the maximum.
    value = std::max(made.minValue, std::min(made.maxValue, value));
    // No sending listener is named, so this element's own listener is notified as well and its
    // observers hear of the write.
    AUParameterSet(nullptr, nullptr, &element->GetParameter(), value, 0);
  }
  void WriteIndex(int index) override {
    // The pair makes a single choice a complete gesture. The index goes out as the value itself,
    // without WriteValue's limits.
    element->BeginGesture();
    AUParameterSet(nullptr, nullptr, &element->GetParameter(), float(index), 0);
    element->EndGesture();
  }
  ZParameterLimits ReadLimits(const char* operation) const override {
    const AudioUnitParameterInfo info = ReadInfo(operation);
    return ZParameterLimits{info.minValue, info.maxValue, info.defaultValue};
  }
  // 0 for a range that counts no values or more than CAAUParameter::kMostIndexedValues (NaN,
  // infinities, reversed): a unit's absurd answer is range-checked before it is an int.
  int CountValues() const override {
    const AudioUnitParameterInfo info = ReadInfo("CountDiscreteValues()");
    return CAAUParameter::IndexedCount(info.minValue, info.maxValue);
  }
  boost::shared_ptr<ZString> ValueString(int index) const override {
    const CAAUParameter& parameter = element->GetParameter();
    CFArrayRef strings = nullptr;
    uint32_t size = sizeof strings;
    if (AudioUnitGetProperty(parameter.mAudioUnit, kAudioUnitProperty_ParameterValueStrings, parameter.mScope,
                             parameter.mParameterID, &strings, &size) != noErr ||
        !strings)
      return boost::shared_ptr<ZString>();
    boost::shared_ptr<ZString> text;
    // An index outside the unit's list gives an empty pointer, as does a unit without value
    // strings.
    if (index >= 0 && index < CFArrayGetCount(strings))
      text.reset(new ZString((CFStringRef)CFArrayGetValueAtIndex(strings, index)));
    // The array holds the strings, so it is released only after the text has been made.
    CFRelease(strings);
    return text;
  }

 private:
  // The info as the unit answers it now; raises -1 "<operation> GetPropertyInfo failed." when it
  // cannot be read.
  AudioUnitParameterInfo ReadInfo(const char* operation) const {
    const CAAUParameter& parameter = element->GetParameter();
    AudioUnitParameterInfo info{};
    uint32_t size = sizeof info;
    if (AudioUnitGetProperty(parameter.mAudioUnit, kAudioUnitProperty_ParameterInfo, parameter.mScope,
                             parameter.mParameterID, &info, &size) != noErr)
      ZTHROW(-1, std::string(operation) + " GetPropertyInfo failed.");
    return info;
  }

  ZAudioUnitViewElement* element;  // the element that owns the port
};

}  // namespace

ZAudioUnitViewElement::ZAudioUnitViewElement(const char* name, ZElementType type, ZLooper* looper,
                                             const CAAUParameter& parameter, ZAudioUnitEditor* editor)
    : ZParameterProxyElement(name, type, looper, std::unique_ptr<ZParameterPort>(new UnitParameterPort(this))),
      parameter(parameter),
      listener(nullptr),
      editor(editor) {
  AUListenerCreate(ParameterChanged, this, nullptr, nullptr, 0.0f, &listener);
  // The member is registered, not the constructor argument of the same name, which may be gone
  // once construction ends.
  AUListenerAddParameter(listener, nullptr, &this->parameter);
}

ZAudioUnitViewElement::~ZAudioUnitViewElement() {
  // Ends the callbacks, which carry a bare pointer to this element.
  if (listener) AUListenerDispose(listener);
}

void ZAudioUnitViewElement::ParameterChanged(void* refCon, void*, const AudioUnitParameter*, AudioUnitParameterValue) {
  static_cast<ZAudioUnitViewElement*>(refCon)->NotifyChanged(nullptr, false);
}

void ZAudioUnitViewElement::SetRange(float, float, bool) {
  ZTHROW(-1, "SetRange() called on a ZAudioUnitViewElement.");
}

void ZAudioUnitViewElement::RefreshFromParameterInfo(boost::shared_ptr<ZElement>) {
  // Types other than these two send nothing. The info held by the parameter is not renewed here,
  // so WriteValue keeps its old limits while ReadLimits answers with the new ones.
  if (GetType() == ZDISCRETE)
    ZElement::NotifyListChanged(this);
  else if (GetType() == ZFLOAT)
    ZElement::NotifyUpdated(this);
}

void ZAudioUnitViewElement::BeginGesture() {
  // Without an editor the gesture goes unreported, but the value is still written.
  if (editor) editor->TellListener(parameter, kEventControl_MouseDownInControl, nullptr);
}

void ZAudioUnitViewElement::EndGesture() {
  if (editor) editor->TellListener(parameter, kEventControl_MouseUpInControl, nullptr);
}

}  // namespace tarvo

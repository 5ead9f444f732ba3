// ZAudioUnitViewElement: in the Audio Unit view application, the element that stands for one
// parameter of the edited Audio Unit. It holds no value: reads ask the unit (the parameter value,
// or the parameter info read afresh on every call), writes set the parameter with AUParameterSet.
// Its own parameter listener turns every change of the parameter (the editor's, the host's
// automation, a preset the unit loaded) into an immediate "ZELEMENTCHANGED" to its observers.
//
// A discrete element's index is the parameter value itself; its count is maximum - minimum + 1.
// A discrete write is wrapped in a begin and an end gesture; a float write is a plain set limited
// to the range the parameter had when the element was made. Typed operations on the other type,
// and reads of an info the unit does not answer, raise ZException -1 and change nothing; SetRange
// always raises.
//
// Thread rule: the host's main thread. The listener callback runs on whatever thread announces
// the change and only queues messages on the observers' loopers.
#pragma once

#include <boost/shared_ptr.hpp>

#include "AUCarbonViewBase.h"
#include "ZElement.h"

namespace tarvo {

class ZAudioUnitEditor;

class ZAudioUnitViewElement : public ZElement {
 public:
  // `type` is ZDISCRETE or ZFLOAT; `editor` may be null (no gestures then).
  ZAudioUnitViewElement(const char* name, ZElementType type, ZLooper* looper, const CAAUParameter& parameter,
                        ZAudioUnitEditor* editor);
  // Disposes of the listener before the element goes.
  ~ZAudioUnitViewElement() override;

  // maximum - minimum + 1 of the parameter's info; 0 for a range that counts no values or more
  // than CAAUParameter::kMostIndexedValues (NaN, infinities, reversed).
  int CountDiscreteValues() const override;
  // A new string from the parameter's value strings; empty without them or outside them.
  boost::shared_ptr<ZString> GetDiscreteString(int index) const override;
  // Begin gesture, the parameter set to the index, end gesture; `silent` is not used.
  void SetDiscrete(int index, bool silent) override;
  // The live value and the info's default truncated toward zero, NaN as 0 and limited to the int
  // range (CAAUParameter::IndexOf): a unit's absurd answer is range-checked before it is an int.
  int GetDiscrete() const override;
  int GetDiscreteDefault() const override;
  // The value limited to the range the parameter had when the element was made; `silent` is not used.
  void SetZFloat(float value, bool silent) override;
  float GetZFloat() const override;  // the live value; 0 when the unit does not answer
  float GetZFloatDefault() const override;
  void SetRange(float min, float max, bool silent) override;
  float Range() const override;
  float Min() const override;
  float Max() const override;

  // The parameter info changed: a discrete element announces a new list, a float element an update.
  virtual void RefreshFromParameterInfo(boost::shared_ptr<ZElement> element);
  // Mouse-down and mouse-up of the edited parameter, through the editor to the host.
  virtual void BeginGesture();
  virtual void EndGesture();

  const CAAUParameter& GetParameter() const { return parameter; }

 private:
  void Require(ZElementType type, const char* message) const;
  // The parameter info as the unit answers it now; raises `failure` when it cannot be read.
  AudioUnitParameterInfo ReadInfo(const char* failure) const;
  float LiveValue() const;
  static void ParameterChanged(void* refCon, void* object, const AudioUnitParameter* parameter,
                               AudioUnitParameterValue value);

  CAAUParameter parameter;          // the info as it was when the element was made
  AUParameterListenerRef listener;  // owned
  ZAudioUnitEditor* editor;         // not owned; may be null
};

}  // namespace tarvo

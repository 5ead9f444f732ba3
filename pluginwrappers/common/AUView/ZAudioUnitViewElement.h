// ZAudioUnitViewElement: in the Audio Unit view application, the element that stands for one
// parameter of the edited Audio Unit. It holds no value: reads ask the unit (the parameter value,
// or the parameter info read afresh on every call), writes set the parameter with AUParameterSet.
// Its own parameter listener turns every change of the parameter (the editor's, the host's
// automation, a preset the unit loaded) into an immediate "ZELEMENTCHANGED" to its observers.
//
// A discrete element's index is the parameter value itself; its count is maximum - minimum + 1.
// A discrete write is wrapped in a begin and an end gesture; a float write is a plain set limited
// to the range the parameter had when the element was made. A limit the unit does not answer
// raises ZException -1 and changes nothing (ZParameterProxyElement has the typed rules).
//
// Thread rule: the host's main thread. The listener callback runs on whatever thread announces
// the change and only queues messages on the observers' loopers.
#pragma once

#include <boost/shared_ptr.hpp>

#include "AUCarbonViewBase.h"
#include "ZParameterProxyElement.h"

namespace tarvo {

class ZAudioUnitEditor;

class ZAudioUnitViewElement : public ZParameterProxyElement {
 public:
  // `type` is ZDISCRETE or ZFLOAT; `editor` may be null (no gestures then).
  ZAudioUnitViewElement(const char* name, ZElementType type, ZLooper* looper, const CAAUParameter& parameter,
                        ZAudioUnitEditor* editor);
  // Disposes of the listener before the element goes.
  ~ZAudioUnitViewElement() override;

  // The range is the unit's, never the view's to set: always raises ZException -1.
  void SetRange(float min, float max, bool silent) override;

  // The parameter info changed: a discrete element announces a new list, a float element an update.
  virtual void RefreshFromParameterInfo(boost::shared_ptr<ZElement> element);
  // Mouse-down and mouse-up of the edited parameter, through the editor to the host.
  virtual void BeginGesture();
  virtual void EndGesture();

  const CAAUParameter& GetParameter() const { return parameter; }

 private:
  static void ParameterChanged(void* refCon, void* object, const AudioUnitParameter* parameter,
                               AudioUnitParameterValue value);

  CAAUParameter parameter;          // the info as it was when the element was made
  AUParameterListenerRef listener;  // owned
  ZAudioUnitEditor* editor;         // not owned; may be null
};

}  // namespace tarvo

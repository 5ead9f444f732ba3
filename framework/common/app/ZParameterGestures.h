// ZParameterGestures: what an application inside a host is told of a user's gesture on an element
// (the drag of a control, from press to release), so that its host can group the automation of
// one gesture. The windows ask their application for it by a dynamic type test and tell it; an
// application that is not a plug-in has none, and the gesture goes nowhere.
//
// Thread rule: the application's thread.
#pragma once

namespace tarvo {

class ZElement;

class ZParameterGestures {
 public:
  virtual void BeginParameterGesture(ZElement* element) = 0;
  virtual void EndParameterGesture(ZElement* element) = 0;

 protected:
  ZParameterGestures() = default;
  ~ZParameterGestures() = default;  // never deleted through this interface
  ZParameterGestures(const ZParameterGestures&) = delete;
  ZParameterGestures& operator=(const ZParameterGestures&) = delete;
};

}  // namespace tarvo

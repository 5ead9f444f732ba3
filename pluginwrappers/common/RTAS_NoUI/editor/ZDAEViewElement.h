// ZDAEViewElement: in the view application, the proxy of one published element of the processing
// document. It has the wrapped element's name and type but holds no value: the host control of
// the parameter is the value. Reads ask the view application for the host's value, writes ask it
// to set the host control (ZPluginDAEView, hence ZRTASSetParameterFn); the host then changes the
// processing element and the proxy tells its observers. The list of values, the default, the
// range and the bounds are the wrapped element's. Labels, units and flags are a fresh element's.
//
// The proxy is attached to the wrapped element's looper (the processing application), so it must
// go before that application does.
//
// Typed operations on the other type raise ZException -1 with the ZElement texts; SetRange always
// raises ("SetRange() called on a ZDAEViewElement."): a proxy's range is the wrapped element's.
//
// Thread rule: the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZElement.h"

namespace tarvo {

class ZPluginDAEView;

class ZDAEViewElement : public ZElement {
 public:
  // `wrapped` must not be empty; `owner` may be null (the proxy then reads 0 and ignores writes).
  ZDAEViewElement(boost::shared_ptr<ZElement> wrapped, ZPluginDAEView* owner);
  ~ZDAEViewElement() override;

  int CountDiscreteValues() const override;
  boost::shared_ptr<ZString> GetDiscreteString(int index) const override;
  // The host control takes the index; `silent` is not used: the host's change notifies.
  void SetDiscrete(int index, bool silent) override;
  // The host control's index.
  int GetDiscrete() const override;
  int GetDiscreteDefault() const override;
  // The host control takes the value; `silent` is not used.
  void SetZFloat(float value, bool silent) override;
  // The host control's value.
  float GetZFloat() const override;
  float GetZFloatDefault() const override;
  void SetRange(float min, float max, bool silent) override;
  float Range() const override;
  float Min() const override;
  float Max() const override;

  boost::shared_ptr<ZElement> GetWrappedElement() const { return wrapped; }

 private:
  void Require(ZElementType type, const char* message) const;

  boost::shared_ptr<ZElement> wrapped;
  ZPluginDAEView* owner;  // not owned
};

}  // namespace tarvo

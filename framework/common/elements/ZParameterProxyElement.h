// ZParameterProxyElement: an element that stands for one parameter a host holds. It keeps no
// value: every typed read and write goes to its ZParameterPort, and the host's change notice
// (through the wrapper) tells the observers. Labels, units and flags are a fresh element's.
//
// The typed operations check the element's type as ZElement does and raise ZException -1 with the
// ZElement texts on the other type: value reads and writes check first, limit reads ask the port
// first (see ZParameterPort). The proxy's range is the host's: SetRange always raises -1, and each
// proxy class overrides it to name itself in the text.
//
// Ownership: the element owns its port.
//
// Thread rule: the thread of the element's looper (the host's main thread).
#pragma once

#include <memory>

#include "ZElement.h"
#include "ZParameterPort.h"

namespace tarvo {

class ZParameterProxyElement : public ZElement {
 public:
  // `type` is ZDISCRETE or ZFLOAT.
  ZParameterProxyElement(const char* name, ZElementType type, ZLooper* looper, std::unique_ptr<ZParameterPort> port);
  ~ZParameterProxyElement() override;

  int CountDiscreteValues() const override;
  boost::shared_ptr<ZString> GetDiscreteString(int index) const override;
  // The host takes the index; `silent` is not used: the host's change notifies.
  void SetDiscrete(int index, bool silent) override;
  // The live value and the default truncated toward zero, NaN as 0 and limited to the int range.
  int GetDiscrete() const override;
  int GetDiscreteDefault() const override;
  // The host takes the value; `silent` is not used.
  void SetZFloat(float value, bool silent) override;
  float GetZFloat() const override;  // the live value
  float GetZFloatDefault() const override;
  void SetRange(float min, float max, bool silent) override;
  float Range() const override;
  float Min() const override;
  float Max() const override;

 private:
  void RequireType(ZElementType type, const char* message) const;

  std::unique_ptr<ZParameterPort> port;
};

}  // namespace tarvo

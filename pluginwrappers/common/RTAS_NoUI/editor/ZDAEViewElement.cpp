#include "ZDAEViewElement.h"

#include "ZException.h"
#include "ZPluginDAEView.h"

namespace tarvo {

namespace {

// The host control of the parameter for the value, the wrapped element for everything else.
class HostControlPort : public ZParameterPort {
 public:
  HostControlPort(ZDAEViewElement* proxy, ZPluginDAEView* owner) : proxy(proxy), owner(owner) {}

  float ReadValue() const override { return owner ? owner->GetParameterValue(proxy) : 0.0f; }
  void WriteValue(float value) override {
    if (owner) owner->SetParameterValue(proxy, value);
  }
  void WriteIndex(int index) override { WriteValue(float(index)); }
  // A discrete element has no bounds of its own: its indexes run from 0.
  ZParameterLimits ReadLimits(const char*) const override {
    const boost::shared_ptr<ZElement> wrapped = proxy->GetWrappedElement();
    if (wrapped->GetType() == ZFLOAT)
      return ZParameterLimits{wrapped->Min(), wrapped->Max(), wrapped->GetZFloatDefault()};
    if (wrapped->GetType() == ZDISCRETE)
      return ZParameterLimits{0.0f, float(wrapped->CountDiscreteValues() - 1), float(wrapped->GetDiscreteDefault())};
    return ZParameterLimits{0.0f, 0.0f, 0.0f};
  }
  int CountValues() const override { return proxy->GetWrappedElement()->CountDiscreteValues(); }
  boost::shared_ptr<ZString> ValueString(int index) const override {
    return proxy->GetWrappedElement()->GetDiscreteString(index);
  }

 private:
  ZDAEViewElement* proxy;  // the element that owns the port
  ZPluginDAEView* owner;   // not owned; may be null
};

}  // namespace

ZDAEViewElement::ZDAEViewElement(boost::shared_ptr<ZElement> wrapped, ZPluginDAEView* owner)
    : ZParameterProxyElement(wrapped->GetName(), wrapped->GetType(), wrapped->GetLooper(),
                             std::unique_ptr<ZParameterPort>(new HostControlPort(this, owner))),
      wrapped(wrapped) {}

ZDAEViewElement::~ZDAEViewElement() {}

void ZDAEViewElement::SetRange(float, float, bool) { ZTHROW(-1, "SetRange() called on a ZDAEViewElement."); }

}  // namespace tarvo

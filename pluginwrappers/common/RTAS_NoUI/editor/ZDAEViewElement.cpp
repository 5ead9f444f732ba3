#include "ZDAEViewElement.h"

#include "ZPluginDAEView.h"

namespace tarvo {

ZDAEViewElement::ZDAEViewElement(boost::shared_ptr<ZElement> wrapped, ZPluginDAEView* owner)
    : ZParameterProxyElement(wrapped->GetName(), wrapped->GetType(), wrapped->GetLooper(), *this),
      wrapped(wrapped),
      owner(owner) {}

ZDAEViewElement::~ZDAEViewElement() {}

float ZDAEViewElement::ReadValue() const { return owner ? owner->GetParameterValue(this) : 0.0f; }

void ZDAEViewElement::WriteValue(float value) {
  if (owner) owner->SetParameterValue(this, value);
}

void ZDAEViewElement::WriteIndex(int index) { WriteValue(float(index)); }

int ZDAEViewElement::CountValues() const { return wrapped->CountDiscreteValues(); }

boost::shared_ptr<ZString> ZDAEViewElement::ValueString(int index) const { return wrapped->GetDiscreteString(index); }

int ZDAEViewElement::DiscreteDefault() const { return wrapped->GetDiscreteDefault(); }

float ZDAEViewElement::FloatDefault() const { return wrapped->GetZFloatDefault(); }

float ZDAEViewElement::Minimum() const { return wrapped->Min(); }

float ZDAEViewElement::Maximum() const { return wrapped->Max(); }

float ZDAEViewElement::Span() const { return wrapped->Range(); }

}  // namespace tarvo

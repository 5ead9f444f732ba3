#include "ZDAEViewElement.h"

#include "ZException.h"
#include "ZPluginDAEView.h"

namespace tarvo {

ZDAEViewElement::ZDAEViewElement(boost::shared_ptr<ZElement> wrapped, ZPluginDAEView* owner)
    : ZElement(wrapped->GetName(), wrapped->GetType(), wrapped->GetLooper(), 0), wrapped(wrapped), owner(owner) {}

ZDAEViewElement::~ZDAEViewElement() {}

void ZDAEViewElement::Require(ZElementType type, const char* message) const {
  if (GetType() != type) ZTHROW(-1, message);
}

int ZDAEViewElement::CountDiscreteValues() const {
  Require(ZDISCRETE, "CountDiscreteValues() called on a non discrete element.");
  return wrapped->CountDiscreteValues();
}

boost::shared_ptr<ZString> ZDAEViewElement::GetDiscreteString(int index) const {
  Require(ZDISCRETE, "GetDiscreteString() called on a non discrete element.");
  return wrapped->GetDiscreteString(index);
}

void ZDAEViewElement::SetDiscrete(int index, bool) {
  Require(ZDISCRETE, "SetDiscrete() called on a non discrete element.");
  if (owner) owner->SetParameterValue(this, float(index));
}

int ZDAEViewElement::GetDiscrete() const {
  Require(ZDISCRETE, "GetDiscrete() called on a non discrete element.");
  return owner ? int(owner->GetParameterValue(this)) : 0;
}

int ZDAEViewElement::GetDiscreteDefault() const {
  Require(ZDISCRETE, "GetDiscreteDefault() called on a non discrete element.");
  return wrapped->GetDiscreteDefault();
}

void ZDAEViewElement::SetZFloat(float value, bool) {
  Require(ZFLOAT, "SetZFloat() called on a non float element.");
  if (owner) owner->SetParameterValue(this, value);
}

float ZDAEViewElement::GetZFloat() const {
  Require(ZFLOAT, "GetZFloat() called on a non float element.");
  return owner ? owner->GetParameterValue(this) : 0.0f;
}

float ZDAEViewElement::GetZFloatDefault() const {
  Require(ZFLOAT, "GetZFloatDefault() called on a non float element.");
  return wrapped->GetZFloatDefault();
}

void ZDAEViewElement::SetRange(float, float, bool) { ZTHROW(-1, "SetRange() called on a ZDAEViewElement."); }

float ZDAEViewElement::Range() const {
  Require(ZFLOAT, "Range() called on a non float element.");
  return wrapped->Range();
}

float ZDAEViewElement::Min() const {
  Require(ZFLOAT, "Min() called on a non float element.");
  return wrapped->Min();
}

float ZDAEViewElement::Max() const {
  Require(ZFLOAT, "Max() called on a non float element.");
  return wrapped->Max();
}

}  // namespace tarvo

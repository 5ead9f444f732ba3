#include "ZParameterProxyElement.h"

#include "ZException.h"

namespace tarvo {

namespace {

const char kNotDiscrete[] = " called on a non discrete element.";
const char kNotFloat[] = " called on a non float element.";

}  // namespace

ZParameterProxyElement::ZParameterProxyElement(const char* name, ZElementType type, ZLooper* looper,
                                               ZParameterPort& port)
    : ZElement(name, type, looper, 0), port(port) {}

ZParameterProxyElement::~ZParameterProxyElement() {}

void ZParameterProxyElement::RequireType(ZElementType type, const char* operation) const {
  if (GetType() != type) ZTHROW(-1, std::string(operation) + (type == ZDISCRETE ? kNotDiscrete : kNotFloat));
}

int ZParameterProxyElement::CountDiscreteValues() const {
  const int count = port.CountValues();
  RequireType(ZDISCRETE, "CountDiscreteValues()");
  return count;
}

boost::shared_ptr<ZString> ZParameterProxyElement::GetDiscreteString(int index) const {
  RequireType(ZDISCRETE, "GetDiscreteString()");
  return port.ValueString(index);
}

void ZParameterProxyElement::SetDiscrete(int index, bool) {
  RequireType(ZDISCRETE, "SetDiscrete()");
  port.WriteIndex(index);
}

int ZParameterProxyElement::GetDiscrete() const {
  RequireType(ZDISCRETE, "GetDiscrete()");
  return int(port.ReadValue());
}

int ZParameterProxyElement::GetDiscreteDefault() const {
  const int value = port.DiscreteDefault();
  RequireType(ZDISCRETE, "GetDiscreteDefault()");
  return value;
}

void ZParameterProxyElement::SetZFloat(float value, bool) {
  RequireType(ZFLOAT, "SetZFloat()");
  port.WriteValue(value);
}

float ZParameterProxyElement::GetZFloat() const {
  RequireType(ZFLOAT, "GetZFloat()");
  return port.ReadValue();
}

float ZParameterProxyElement::GetZFloatDefault() const {
  const float value = port.FloatDefault();
  RequireType(ZFLOAT, "GetZFloatDefault()");
  return value;
}

void ZParameterProxyElement::SetRange(float, float, bool) { ZTHROW(-1, "SetRange() called on a parameter proxy."); }

float ZParameterProxyElement::Range() const {
  const float value = port.Span();
  RequireType(ZFLOAT, "Range()");
  return value;
}

float ZParameterProxyElement::Min() const {
  const float value = port.Minimum();
  RequireType(ZFLOAT, "Min()");
  return value;
}

float ZParameterProxyElement::Max() const {
  const float value = port.Maximum();
  RequireType(ZFLOAT, "Max()");
  return value;
}

}  // namespace tarvo

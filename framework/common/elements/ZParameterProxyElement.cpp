/*
 * Forwards an element's typed reads and writes to the port that reaches the host, so no value is
 * cached here. Value reads, writes and string lookups check the type before touching the port;
 * counts, defaults and bounds ask the port first and check afterwards. Discrete values that arrive
 * as floats pass through IndexOf.
 */
#include "ZParameterProxyElement.h"

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "ZException.h"

namespace tarvo {

namespace {

const char kNotDiscrete[] = " called on a non discrete element.";
const char kNotFloat[] = " called on a non float element.";

// A value from the other side as an index: truncated toward zero, NaN as 0 and limited to the int
// range, so that an absurd answer is range-checked before it is an int.
int IndexOf(float value) {
  // NaN fails both comparisons below and would reach the int conversion, which is undefined for
  // it.
  if (std::isnan(value)) return 0;
  // As a float INT_MAX rounds up to 2147483648, one past the int range, so the comparison must
  // include equality. 3e9 gives INT_MAX, while -2.7 passes both limits and becomes -2.
  if (value >= float(INT_MAX)) return INT_MAX;
  if (value <= float(INT_MIN)) return INT_MIN;
  return int(value);
}

}  // namespace

ZParameterProxyElement::ZParameterProxyElement(const char* name, ZElementType type, ZLooper* looper,
                                               std::unique_ptr<ZParameterPort> port)
    : ZElement(name, type, looper, 0), port(std::move(port)) {}

ZParameterProxyElement::~ZParameterProxyElement() {}

void ZParameterProxyElement::RequireType(ZElementType type, const char* operation) const {
  // Every type but ZDISCRETE selects the float text, so callers pass one of the two.
  if (GetType() != type) ZTHROW(-1, std::string(operation) + (type == ZDISCRETE ? kNotDiscrete : kNotFloat));
}

int ZParameterProxyElement::CountDiscreteValues() const {
  const int count = port->CountValues();
  RequireType(ZDISCRETE, "CountDiscreteValues()");
  return count;
}

boost::shared_ptr<ZString> ZParameterProxyElement::GetDiscreteString(int index) const {
  RequireType(ZDISCRETE, "GetDiscreteString()");
  return port->ValueString(index);
}

void ZParameterProxyElement::SetDiscrete(int index, bool) {
  RequireType(ZDISCRETE, "SetDiscrete()");
  port->WriteIndex(index);
}

int ZParameterProxyElement::GetDiscrete() const {
  RequireType(ZDISCRETE, "GetDiscrete()");
  return IndexOf(port->ReadValue());
}

int ZParameterProxyElement::GetDiscreteDefault() const {
  const ZParameterLimits limits = port->ReadLimits("GetDiscreteDefault()");
  RequireType(ZDISCRETE, "GetDiscreteDefault()");
  return IndexOf(limits.defaultValue);
}

void ZParameterProxyElement::SetZFloat(float value, bool) {
  RequireType(ZFLOAT, "SetZFloat()");
  port->WriteValue(value);
}

float ZParameterProxyElement::GetZFloat() const {
  RequireType(ZFLOAT, "GetZFloat()");
  return port->ReadValue();
}

float ZParameterProxyElement::GetZFloatDefault() const {
  const ZParameterLimits limits = port->ReadLimits("GetZFloatDefault()");
  RequireType(ZFLOAT, "GetZFloatDefault()");
  return limits.defaultValue;
}

// Raises for both element types, without a type check or a call to the port.
void ZParameterProxyElement::SetRange(float, float, bool) { ZTHROW(-1, "SetRange() called on a parameter proxy."); }

float ZParameterProxyElement::Range() const {
  const ZParameterLimits limits = port->ReadLimits("Range()");
  RequireType(ZFLOAT, "Range()");
  // Both bounds come from one ReadLimits answer, so they belong together: -12 and 12 give 24.
  return limits.maximum - limits.minimum;
}

float ZParameterProxyElement::Min() const {
  const ZParameterLimits limits = port->ReadLimits("Min()");
  RequireType(ZFLOAT, "Min()");
  return limits.minimum;
}

float ZParameterProxyElement::Max() const {
  const ZParameterLimits limits = port->ReadLimits("Max()");
  RequireType(ZFLOAT, "Max()");
  return limits.maximum;
}

}  // namespace tarvo

/*
 * Converts between the 32-bit control range and a plug-in's own values, either whole-number steps
 * or real numbers. The ends of the control range stand for minimum and maximum and are returned
 * directly, free of rounding. An empty or inverted range maps to its minimum.
 */
#include "protools/ControlValueMapping.h"

#include <cmath>

namespace {
// The width of the 32-bit control range: INT32_MAX - INT32_MIN.
constexpr double kControlSpan = 4294967295.0;
constexpr double kControlMinimum = -2147483648.0;

// t in 0..1 (already limited) onto the control range.
int32_t FromFraction(double t) {
  // Adding 0.5 before floor rounds to the nearest integer: t = 0.5 gives -0.5 + 0.5, which is
  // control value 0.
  double v = std::floor(kControlMinimum + t * kControlSpan + 0.5);
  if (v <= kControlMinimum) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

double ToFraction(int32_t value) { return (double(value) - kControlMinimum) / kControlSpan; }
}  // namespace

int32_t DiscreteToControlValue(int32_t index, int32_t minimum, int32_t maximum) {
  if (maximum <= minimum || index <= minimum) return INT32_MIN;
  if (index >= maximum) return INT32_MAX;
  // Index 1 of 0 to 4 is the fraction 0.25 and becomes -1073741824; ControlValueToDiscrete turns
  // that back into 1.
  return FromFraction((double(index) - minimum) / (double(maximum) - minimum));
}

int32_t ControlValueToDiscrete(int32_t value, int32_t minimum, int32_t maximum) {
  if (maximum <= minimum) return minimum;
  double index = std::floor(double(minimum) + ToFraction(value) * (double(maximum) - minimum) + 0.5);
  if (index <= minimum) return minimum;
  if (index >= maximum) return maximum;
  return int32_t(index);
}

int32_t LinearToControlValue(double value, double minimum, double maximum) {
  // Written as a negated comparison so that NaN limits are caught too; maximum <= minimum would be
  // false for them.
  if (!(maximum > minimum) || std::isnan(value) || value <= minimum) return INT32_MIN;
  if (value >= maximum) return INT32_MAX;
  return FromFraction((value - minimum) / (maximum - minimum));
}

double ControlValueToLinear(int32_t value, double minimum, double maximum) {
  if (!(maximum > minimum)) return minimum;
  if (value == INT32_MIN) return minimum;
  if (value == INT32_MAX) return maximum;
  return minimum + ToFraction(value) * (maximum - minimum);
}

// How the plug-in library puts a control's own value onto the host's 32-bit control range and
// back. Both mappings are linear: the range's minimum goes to INT32_MIN and its maximum to
// INT32_MAX, values outside the range are limited to it first, and the result is rounded to the
// nearest integer (halves upwards). Going back gives the value (or the nearest index) again.
//
// A range whose maximum is not above its minimum (one discrete value, or a float range of no
// width) maps everything to INT32_MIN and back to the minimum; a NaN value counts as the minimum.
// Nothing here divides by zero. Any thread.
#pragma once

#include <cstdint>

// An index of a discrete control with the indices minimum .. maximum.
int32_t DiscreteToControlValue(int32_t index, int32_t minimum, int32_t maximum);
int32_t ControlValueToDiscrete(int32_t value, int32_t minimum, int32_t maximum);

// A value of a continuous control that runs linearly from minimum to maximum.
int32_t LinearToControlValue(double value, double minimum, double maximum);
double ControlValueToLinear(int32_t value, double minimum, double maximum);

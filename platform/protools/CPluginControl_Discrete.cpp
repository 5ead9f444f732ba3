/*
 * Presents a range of whole numbers as a control whose stored value spans all 32 bits. Index,
 * native value and text are all derived through ControlValueMapping, so they agree for the same
 * control value.
 */
#include "protools/CPluginControl_Discrete.h"

#include <algorithm>
#include <cmath>

#include "protools/ControlValueMapping.h"
#include "protools/DAEPlugInInterface.h"

// A maximum below the minimum collapses the range to the minimum, and the default is clamped into
// the range. The clamp reads fMinimum and fMaximum, so those members must be declared ahead of
// fDefault.
CPluginControl_Discrete::CPluginControl_Discrete(OSType id, const char* names, int32_t minimum, int32_t maximum,
                                                 int32_t defaultIndex, bool automatable)
    : CPluginControl(id, names, automatable),
      fMinimum(minimum),
      fMaximum(std::max(minimum, maximum)),
      fDefault(std::min(std::max(defaultIndex, fMinimum), fMaximum)) {
  SetValue(GetDefaultValue());
}

int32_t CPluginControl_Discrete::GetDiscrete() const { return ControlValueToDiscrete(GetValue(), fMinimum, fMaximum); }

void CPluginControl_Discrete::SetDiscrete(int32_t index) { SetValue(DiscreteToControlValue(index, fMinimum, fMaximum)); }

int32_t CPluginControl_Discrete::GetKind() const { return kDAEControl_Discrete; }

// Subtracts in 64 bits, since the distance between two int32_t limits may not fit in 32.
int32_t CPluginControl_Discrete::GetStepCount() const { return int32_t(int64_t(fMaximum) - fMinimum + 1); }

int32_t CPluginControl_Discrete::GetDefaultValue() const { return DiscreteToControlValue(fDefault, fMinimum, fMaximum); }

double CPluginControl_Discrete::ToNative(int32_t value) const { return ControlValueToDiscrete(value, fMinimum, fMaximum); }

int32_t CPluginControl_Discrete::FromNative(double native) const {
  // NaN has no defined conversion to an integer, so it becomes the minimum.
  if (std::isnan(native)) return DiscreteToControlValue(fMinimum, fMinimum, fMaximum);
  // Rounds to the nearest index, so 2.5 becomes 3, and clamps while still a double, so a huge
  // input never reaches the integer cast.
  double index = std::min(std::max(std::floor(native + 0.5), double(fMinimum)), double(fMaximum));
  return DiscreteToControlValue(int32_t(index), fMinimum, fMaximum);
}

std::string CPluginControl_Discrete::GetValueString(int32_t value) const {
  return std::to_string(ControlValueToDiscrete(value, fMinimum, fMaximum));
}

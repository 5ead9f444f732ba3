// A control that takes one of the indices minimum .. maximum, spread evenly over the 32-bit range
// (DiscreteToControlValue). A maximum below the minimum counts as the minimum: such a control has
// one value.
#pragma once

#include "protools/CPluginControl.h"

class CPluginControl_Discrete : public CPluginControl {
 public:
  CPluginControl_Discrete(OSType id, const char* names, int32_t minimum, int32_t maximum, int32_t defaultIndex,
                          bool automatable);

  int32_t GetMinimum() const { return fMinimum; }
  int32_t GetMaximum() const { return fMaximum; }
  // The index the current value stands for, and setting the value to an index (limited to the
  // range). Any thread.
  int32_t GetDiscrete() const;
  void SetDiscrete(int32_t index);

  int32_t GetKind() const override;
  int32_t GetStepCount() const override;
  int32_t GetDefaultValue() const override;
  double GetMinimumNative() const override { return fMinimum; }
  double GetMaximumNative() const override { return fMaximum; }
  double GetStepNative() const override { return 1.0; }
  double GetDefaultNative() const override { return fDefault; }
  double ToNative(int32_t value) const override;
  int32_t FromNative(double native) const override;
  // The index in decimal.
  std::string GetValueString(int32_t value) const override;

 private:
  int32_t fMinimum;
  int32_t fMaximum;
  int32_t fDefault;
};

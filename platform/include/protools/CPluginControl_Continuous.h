// A control over a continuous range minimum .. maximum. How the range lies on the 32-bit values is
// the form's (ContinuousToControl and ControlToContinuous are each other's inverse); values are
// limited to the range.
#pragma once

#include "protools/CPluginControl.h"

class CPluginControl_Continuous : public CPluginControl {
 public:
  CPluginControl_Continuous(OSType id, const char* names, double minimum, double maximum, double defaultValue,
                            bool automatable);

  double GetMinimum() const { return fMinimum; }
  double GetMaximum() const { return fMaximum; }
  // The current value in the control's terms, and setting it. Any thread.
  double GetContinuous() const { return ControlToContinuous(GetValue()); }
  void SetContinuous(double value) { SetValue(ContinuousToControl(value)); }

  virtual int32_t ContinuousToControl(double value) const = 0;
  virtual double ControlToContinuous(int32_t value) const = 0;

  int32_t GetKind() const override;
  int32_t GetStepCount() const override { return 0; }
  int32_t GetDefaultValue() const override { return ContinuousToControl(fDefault); }
  double GetMinimumNative() const override { return fMinimum; }
  double GetMaximumNative() const override { return fMaximum; }
  double GetDefaultNative() const override { return fDefault; }
  double ToNative(int32_t value) const override { return ControlToContinuous(value); }
  int32_t FromNative(double native) const override { return ContinuousToControl(native); }

 private:
  double fMinimum;
  double fMaximum;
  double fDefault;
};

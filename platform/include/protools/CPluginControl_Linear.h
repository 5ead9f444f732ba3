// A continuous control whose range lies linearly on the 32-bit values (LinearToControlValue). It
// shows its value with as many decimals as its step has, scaled by the largest of its display
// prefixes that does not exceed the value ("12.5k"); below the first prefix the first one is used.
#pragma once

#include "protools/CPluginControl_Continuous.h"
#include "protools/DisplayPrefix.h"

class CPluginControl_Linear : public CPluginControl_Continuous {
 public:
  // firstPrefix .. pastLastPrefix: a range of the library's prefix table (DisplayPrefix.h); an
  // empty or null range shows plain numbers.
  CPluginControl_Linear(OSType id, const char* names, double minimum, double maximum, double step,
                        double defaultValue, bool automatable, const DisplayPrefix* firstPrefix,
                        const DisplayPrefix* pastLastPrefix);

  double GetStep() const { return fStep; }

  int32_t ContinuousToControl(double value) const override;
  double ControlToContinuous(int32_t value) const override;
  double GetStepNative() const override { return fStep; }
  std::string GetValueString(int32_t value) const override;

 private:
  double fStep;
  const DisplayPrefix* fFirstPrefix;
  const DisplayPrefix* fPastLastPrefix;
};

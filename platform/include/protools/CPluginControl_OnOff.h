// A two-state control (index 0 off, 1 on): off is INT32_MIN and on INT32_MAX. It shows "Off" and
// "On" unless two state names are given.
#pragma once

#include <string>

#include "protools/CPluginControl_Discrete.h"

class CPluginControl_OnOff : public CPluginControl_Discrete {
 public:
  // stateNames: null, or two names (off, on) that replace "Off" and "On".
  CPluginControl_OnOff(OSType id, const char* names, bool defaultOn, bool automatable,
                       const char* const* stateNames = nullptr);

  bool IsOn() const { return GetDiscrete() == 1; }

  int32_t GetKind() const override;
  std::string GetValueString(int32_t value) const override;

 private:
  std::string fOffName;
  std::string fOnName;
};

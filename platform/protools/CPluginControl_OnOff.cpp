/*
 * A discrete control with the steps 0 and 1, shown by name instead of number. A state table has
 * the off name first and the on name second; both entries are read, and a null one falls back to
 * the default word.
 */
#include "protools/CPluginControl_OnOff.h"

#include "protools/ControlValueMapping.h"
#include "protools/DAEPlugInInterface.h"

CPluginControl_OnOff::CPluginControl_OnOff(OSType id, const char* names, bool defaultOn, bool automatable,
                                           const char* const* stateNames)
    : CPluginControl_Discrete(id, names, 0, 1, defaultOn ? 1 : 0, automatable),
      fOffName(stateNames && stateNames[0] ? stateNames[0] : "Off"),
      fOnName(stateNames && stateNames[1] ? stateNames[1] : "On") {}

int32_t CPluginControl_OnOff::GetKind() const { return kDAEControl_OnOff; }

std::string CPluginControl_OnOff::GetValueString(int32_t value) const {
  return ControlValueToDiscrete(value, 0, 1) == 1 ? fOnName : fOffName;
}

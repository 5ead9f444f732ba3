/*
 * Base for controls over a range of real numbers. It stores limits and default as given and sets
 * no initial value; CPluginControl_Linear does that in its own constructor.
 */
#include "protools/CPluginControl_Continuous.h"

#include "protools/DAEPlugInInterface.h"

CPluginControl_Continuous::CPluginControl_Continuous(OSType id, const char* names, double minimum, double maximum,
                                                     double defaultValue, bool automatable)
    : CPluginControl(id, names, automatable), fMinimum(minimum), fMaximum(maximum), fDefault(defaultValue) {}

int32_t CPluginControl_Continuous::GetKind() const { return kDAEControl_Continuous; }

/*
 * A continuous control that maps its range in a straight line onto the control values and can show
 * them scaled with a prefix text.
 */
#include "protools/CPluginControl_Linear.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "protools/ControlValueMapping.h"

// The prefix table is referenced, not copied, so it must outlive the control. A missing or empty
// table leaves both pointers null.
CPluginControl_Linear::CPluginControl_Linear(OSType id, const char* names, double minimum, double maximum, double step,
                                             double defaultValue, bool automatable, const DisplayPrefix* firstPrefix,
                                             const DisplayPrefix* pastLastPrefix)
    : CPluginControl_Continuous(id, names, minimum, maximum, defaultValue, automatable),
      fStep(step),
      fFirstPrefix(firstPrefix && pastLastPrefix && firstPrefix < pastLastPrefix ? firstPrefix : nullptr),
      fPastLastPrefix(fFirstPrefix ? pastLastPrefix : nullptr) {
  SetValue(GetDefaultValue());
}

int32_t CPluginControl_Linear::ContinuousToControl(double value) const {
  return LinearToControlValue(value, GetMinimum(), GetMaximum());
}

double CPluginControl_Linear::ControlToContinuous(int32_t value) const {
  return ControlValueToLinear(value, GetMinimum(), GetMaximum());
}

std::string CPluginControl_Linear::GetValueString(int32_t value) const {
  double v = ControlToContinuous(value);
  const DisplayPrefix* prefix = fFirstPrefix;
  // The last entry whose factor does not exceed the magnitude wins, so factors should rise through
  // the table. With factors 1 and 1000, the value 2500 is divided down to 2.5. A magnitude below
  // all factors uses the first entry.
  for (const DisplayPrefix* p = fFirstPrefix; p && p != fPastLastPrefix; ++p)
    if (std::fabs(v) >= p->factor) prefix = p;
  double shown = prefix ? v / prefix->factor : v;
  // Decimals enough for the step: 0.1 shows one, 1 or more none; at most six.
  int decimals = 0;
  // The tiny subtraction stops rounding noise in the logarithm from adding a decimal. Step 0.01
  // gives 2, and step 0.05 gives ceil(1.301), also 2.
  if (fStep > 0.0 && fStep < 1.0) decimals = int(std::min(6.0, std::ceil(-std::log10(fStep) - 1e-9)));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%s", decimals, shown, prefix ? prefix->prefix : "");
  return text;
}

// CTemplateDiscreteControl: the kit's discrete control for a published discrete element, showing
// the element's value names ("Off", "On"; "A", "A#", ...) where the kit would show the bare index,
// so that a host's automation lane and its value entry speak the editor's words. The values and
// their mapping onto the 32-bit range are the kit's own.
#pragma once

#include <boost/weak_ptr.hpp>

#include "ZElement.h"
#include "protools/CPluginControl_Discrete.h"

class CTemplateDiscreteControl : public CPluginControl_Discrete {
 public:
  CTemplateDiscreteControl(const char* names, int32_t minimum, int32_t maximum, int32_t defaultIndex,
                           const boost::shared_ptr<tarvo::ZElement>& element);

  // The element's name for the index; the kit's decimal index when the element is gone or the
  // index names no value of its list. Host's main thread.
  std::string GetValueString(int32_t value) const override;

 private:
  boost::weak_ptr<tarvo::ZElement> fElement;
};

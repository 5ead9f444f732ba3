/*
 * Shows a discrete control's value as the element's own text, falling back to the base class's
 * string.
 */
#include "CTemplateDiscreteControl.h"

CTemplateDiscreteControl::CTemplateDiscreteControl(const char* names, int32_t minimum, int32_t maximum,
                                                   int32_t defaultIndex,
                                                   const boost::shared_ptr<tarvo::ZElement>& element)
    : CPluginControl_Discrete(0, names, minimum, maximum, defaultIndex, true), fElement(element) {}

std::string CTemplateDiscreteControl::GetValueString(int32_t value) const {
  // The lock keeps the element alive for this call only; the control does not own it.
  if (boost::shared_ptr<tarvo::ZElement> element = fElement.lock()) {
    const int32_t index = int32_t(ToNative(value));
    if (element->GetType() == tarvo::ZDISCRETE && index >= 0 && index < element->CountDiscreteValues()) {
      boost::shared_ptr<tarvo::ZString> name = element->GetDiscreteString(index);
      if (name && name->Length() > 0) return name->ToStdString();
    }
  }
  // Also reached when the element is not discrete or its name is empty.
  return CPluginControl_Discrete::GetValueString(value);
}

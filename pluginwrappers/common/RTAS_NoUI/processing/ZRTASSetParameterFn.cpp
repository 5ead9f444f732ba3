/*
 * Turns element values into host control values and hands them to the instance's ITemplateProcess.
 * Element changes and proxy writes both end in SetControl, which converts through ControlValueOf
 * and reports a ZException instead of letting it reach the caller. Gestures and reads go straight
 * to the process. Without a process, nothing is sent.
 */
#include "ZRTASSetParameterFn.h"

#include <cmath>

#include "ITemplateProcess.h"
#include "ZElement.h"
#include "ZException.h"
#include "protools/ControlValueMapping.h"

namespace tarvo {

ZRTASSetParameterFn::ZRTASSetParameterFn(ITemplateProcess* process) : process(process) {}

ZRTASSetParameterFn::~ZRTASSetParameterFn() {}

int32_t ZRTASSetParameterFn::ControlValueOf(ZElement& element, float value) {
  switch (element.GetType()) {
    case ZDISCRETE:
      // Truncation comes first: with 5 values, 2.7 becomes 2 on the range 0 to 4, and -0.5 becomes
      // 0.
      return DiscreteToControlValue(int32_t(std::trunc(value)), 0, element.CountDiscreteValues() - 1);
    case ZFLOAT:
      return LinearToControlValue(value, element.Min(), element.Max());
    default:
      ZTHROW(-1, "non-automatable element");
  }
}

// A value that is not finite sets nothing, as the elements ignore one.
void ZRTASSetParameterFn::SetControl(ZElement* element, int32_t index, float value) {
  if (!element || !std::isfinite(value)) return;
  try {
    const int32_t control = ControlValueOf(*element, value);
    if (process) process->SetControlValue(ControlOf(index), control);
  } catch (ZException& e) {
    e.Report();
  }
}

void ZRTASSetParameterFn::ParameterChanged(boost::shared_ptr<ZElement> element, int32_t index) {
  if (!element) return;
  try {
    // Any other type passes 0 on, so that ControlValueOf raises its exception and SetControl
    // reports it.
    const float value = element->GetType() == ZDISCRETE ? float(element->GetDiscrete())
                        : element->GetType() == ZFLOAT  ? element->GetZFloat()
                                                        : 0.0f;
    SetControl(element.get(), index, value);
  } catch (ZException& e) {
    e.Report();
  }
}

void ZRTASSetParameterFn::BeginGesture(int32_t index) {
  if (process) process->BeginControlGesture(ControlOf(index));
}

void ZRTASSetParameterFn::EndGesture(int32_t index) {
  if (process) process->EndControlGesture(ControlOf(index));
}

int32_t ZRTASSetParameterFn::SetParameterValue(boost::shared_ptr<ZElement> element, int32_t index, float value) {
  SetControl(element.get(), index, value);
  return 0;
}

int32_t ZRTASSetParameterFn::GetParameterValue(boost::shared_ptr<ZElement>, int32_t index, float* value) {
  // Without a process or a place for the value it answers 0 and writes nothing.
  return process && value ? process->GetControlValue(ControlOf(index), value) : 0;
}

}  // namespace tarvo

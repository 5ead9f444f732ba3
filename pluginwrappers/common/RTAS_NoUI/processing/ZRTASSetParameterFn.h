// ZRTASSetParameterFn: how the applications of a Pro Tools instance tell the host about their
// parameters. Parameter i is host control i + 2 (control 1 is the master bypass). Each instance
// installs one in its processing application, which reports the published elements' changes (a
// preset load, the product's own logic) so that the host records them, and one in its view
// application, whose proxies read and write the host controls and report the user's gestures.
//
// Values go onto the 32-bit control range with the kit's linear mappings: a discrete index over
// 0 .. values - 1, a float over the element's Min() .. Max(); the range's ends go to -2^31 and
// 2^31 - 1, values outside are limited to it. An element of another type raises ZException -1
// "non-automatable element", which is reported (ZException::Report) and changes no control.
//
// It refers to its instance without owning it: the instance outlives both applications.
//
// Thread rule: the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZSetParameterFn.h"

class ITemplateProcess;

namespace tarvo {

class ZRTASSetParameterFn : public ZSetParameterFn {
 public:
  explicit ZRTASSetParameterFn(ITemplateProcess* process);
  ~ZRTASSetParameterFn() override;

  // The host control takes the element's own value.
  void ParameterChanged(boost::shared_ptr<ZElement> element, int32_t index) override;
  // The host is told that the user touches or releases the control.
  void BeginGesture(int32_t index) override;
  void EndGesture(int32_t index) override;
  // The host control takes `value` (a discrete index is truncated toward zero); 0.
  int32_t SetParameterValue(boost::shared_ptr<ZElement> element, int32_t index, float value) override;
  // The host control's value, as a float or an index; the kit's answer.
  int32_t GetParameterValue(boost::shared_ptr<ZElement> element, int32_t index, float* value) override;

  // The control value of `value` for `element` (see the top of this file).
  static int32_t ControlValueOf(ZElement& element, float value);
  // The host control of a parameter.
  static int32_t ControlOf(int32_t index) { return index + 2; }

 private:
  void SetControl(ZElement* element, int32_t index, float value);

  ITemplateProcess* process;  // not owned; may be null
};

}  // namespace tarvo

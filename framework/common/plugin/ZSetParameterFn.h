// ZSetParameterFn: the callback through which a plug-in application (ZPlugin) tells its host about
// its published parameters. Parameters are numbered from 0 in publication order; an element
// published twice has two numbers and is reported under each.
//
// ZPlugin calls ParameterChanged, BeginGesture and EndGesture and ignores what they do. The value
// operations are for applications whose parameter values live in the host (a wrapper's view
// application); here they do nothing and answer 0.
//
// Thread rule: called on the thread that drives the plug-in's queue (the host's main thread).
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

namespace tarvo {

class ZElement;

class ZSetParameterFn {
 public:
  virtual ~ZSetParameterFn();

  // The published element's value changed (reported once per number it is published under).
  virtual void ParameterChanged(boost::shared_ptr<ZElement> element, int32_t index) = 0;
  // The user began or ended an edit of the parameter.
  virtual void BeginGesture(int32_t index) = 0;
  virtual void EndGesture(int32_t index) = 0;
  // Sets the host's value of the parameter; a status, 0 for success.
  virtual int32_t SetParameterValue(boost::shared_ptr<ZElement> element, int32_t index, float value);
  // Reads the host's value of the parameter into `value`; a status, 0 for success.
  virtual int32_t GetParameterValue(boost::shared_ptr<ZElement> element, int32_t index, float* value);
};

}  // namespace tarvo

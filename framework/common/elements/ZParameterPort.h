// ZParameterPort: the host's side of one parameter, as a parameter proxy element
// (ZParameterProxyElement) reads and writes it. The host holds the value; the port reads it live
// and hands writes to the host, which then announces the change to the proxy's observers.
//
// ReadLimits and CountValues may raise ZException -1 when the host cannot answer; the proxy checks
// its own type only after them, so a parameter the host cannot describe reports that first. The
// value reads and writes never raise.
//
// Thread rule: the thread of the proxy element's looper (the host's main thread).
#pragma once

#include <boost/shared_ptr.hpp>

namespace tarvo {

class ZString;

// A parameter's bounds and default in the parameter's own unit (an index for a discrete one).
struct ZParameterLimits {
  float minimum;
  float maximum;
  float defaultValue;
};

class ZParameterPort {
 public:
  virtual ~ZParameterPort() = default;

  virtual float ReadValue() const = 0;       // the live value; 0 when the host does not answer
  virtual void WriteValue(float value) = 0;  // a float parameter's new value
  virtual void WriteIndex(int index) = 0;    // a discrete parameter's new index
  // The limits as the host has them now; `operation` ("Min()", ...) names the caller in the
  // exception raised when they cannot be read.
  virtual ZParameterLimits ReadLimits(const char* operation) const = 0;
  virtual int CountValues() const = 0;  // a discrete parameter's number of values
  // A new string for a discrete value; empty when the host has none.
  virtual boost::shared_ptr<ZString> ValueString(int index) const = 0;
};

}  // namespace tarvo

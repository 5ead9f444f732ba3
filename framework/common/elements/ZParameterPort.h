// ZParameterPort: the host's side of one parameter, as a parameter proxy element
// (ZParameterProxyElement) reads and writes it. The host holds the value; the port reads it live
// and hands writes to the host, which then announces the change to the proxy's observers.
//
// The limit reads (CountValues, the defaults, Minimum, Maximum, Span) may raise ZException -1
// when the host cannot answer; the proxy checks its own type only after them, so a parameter the
// host cannot describe reports that first. The value reads and writes never raise.
//
// Thread rule: the thread of the proxy element's looper (the host's main thread).
#pragma once

#include <boost/shared_ptr.hpp>

namespace tarvo {

class ZString;

class ZParameterPort {
 public:
  virtual ~ZParameterPort() = default;

  virtual float ReadValue() const = 0;       // the live value; 0 when the host does not answer
  virtual void WriteValue(float value) = 0;  // a float parameter's new value
  virtual void WriteIndex(int index) = 0;    // a discrete parameter's new index

  virtual int CountValues() const = 0;  // a discrete parameter's number of values
  // A new string for a discrete value; empty when the host has none.
  virtual boost::shared_ptr<ZString> ValueString(int index) const = 0;
  virtual int DiscreteDefault() const = 0;
  virtual float FloatDefault() const = 0;
  virtual float Minimum() const = 0;
  virtual float Maximum() const = 0;
  virtual float Span() const = 0;  // Maximum - Minimum as the host reckons it
};

}  // namespace tarvo

// A failure of the host side itself: a bundle that cannot be found, loaded or entered. The plug-in's
// own answers are status codes (DAEPlugInInterface.h), never exceptions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarvo {
namespace protools {

class HostError : public std::runtime_error {
 public:
  // code: the plug-in library's status when the bundle gave one, else 0.
  explicit HostError(const std::string& message, int32_t code = 0) : std::runtime_error(message), fCode(code) {}
  int32_t Code() const { return fCode; }

 private:
  int32_t fCode;
};

}  // namespace protools
}  // namespace tarvo

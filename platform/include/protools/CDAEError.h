// The one exception type of the plug-in library. A process factory throws it to refuse an
// instance (kDAEErr_InstantiationFailed, -7054); the library catches it at its boundary and hands
// the code to the host.
#pragma once

#include <cstdint>
#include <exception>

class CDAEError : public std::exception {
 public:
  explicit CDAEError(int32_t code);
  int32_t GetErrorCode() const { return fCode; }
  // "DAE error " and the code.
  const char* what() const noexcept override { return fText; }

 private:
  int32_t fCode;
  char fText[32];
};

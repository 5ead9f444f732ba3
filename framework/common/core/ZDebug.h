// Debug hooks used in place of assertions, traces and status checks. In the released system
// they do nothing: a false condition does not stop the program and nothing is printed.
// Preconditions written with ZAssert are obligations of the caller.
#pragma once

#include <cstdint>

namespace tarvo {

inline void ZAssert(bool) {}
inline void ZTrace(const char*, ...) {}
inline void ZCheckStatus(int32_t) {}

}  // namespace tarvo

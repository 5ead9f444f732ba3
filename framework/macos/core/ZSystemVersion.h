// The system version checks. Two drawing paths differ before and from Mac OS X 10.4: cutting part
// of a cached image and invalidating a compositing window. The version is asked of Gestalt
// ('sysv', hexadecimal digits: 0x1049 is 10.4.9) once and kept; when Gestalt fails the system
// counts as 10.3.0 from then on.
//
// Thread rule: the drawing thread (the process-wide answers are a plain cached value).
#pragma once

#include <cstdint>

namespace tarvo {

class ZSystemVersion {
 public:
  ZSystemVersion();
  bool IsSystem104OrLater();
  bool IsSystemBefore104();

 private:
  int32_t Version();  // asks Gestalt on the first call only

  int32_t mVersion;  // 0 until asked
};

// The process's answers, from one shared ZSystemVersion.
bool IsSystem104OrLater();
bool IsSystemBefore104();

}  // namespace tarvo

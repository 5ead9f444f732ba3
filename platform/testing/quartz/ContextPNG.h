// Quartz stand-in, test control: a drawing context's surface written as a PNG file
// (quartz/CGContext.h), for tests and host programs that keep a picture of what was drawn.
//
// Thread rule: one context is used by one thread at a time.
#pragma once

#include <string>

#include "quartz/CGContext.h"

namespace quartz {

// Writes what the context's surface holds as a PNG file; false when it cannot.
bool WritePNG(CGContextRef c, const std::string& path);

}  // namespace quartz

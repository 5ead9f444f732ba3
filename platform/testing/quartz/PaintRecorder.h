// Quartz stand-in, test control: the painting calls a drawing context receives
// (quartz/CGContext.h), recorded while recording is on, so that tests check what was painted and
// along which path without reading pixels.
//
// Thread rule: one context is used by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "quartz/CGContext.h"

namespace quartz {

// One painting call as the context received it, when recording is on: the operation ("stroke",
// "fill", "eofill", "fillrect", "strokerect", "clip", "eoclip", "cliprect", "image", "shading",
// "text") and the path it painted, in user space at the moment of painting.
struct PaintRecord {
  std::string operation;
  std::vector<CGPath::Element> path;
};

// Records from now on (on) or stops and forgets (off).
void SetRecording(CGContextRef c, bool on);
std::vector<PaintRecord> Records(CGContextRef c);

}  // namespace quartz

// Quartz stand-in, inside the platform library: the colours of an axial shading
// (quartz/CGShading.h) as the context stand-in samples them to draw it. Not for the framework.
#pragma once

#include "quartz/CGShading.h"

namespace quartz {
// The shading's colour at input t (0 to 1) as red, green, blue, alpha: what drawing samples.
void EvaluateShading(CGShadingRef shading, CGFloat t, CGFloat rgba[4]);
}  // namespace quartz

// Benchmarks paint off-screen windows into a bitmap of their size as the host's update would.
#pragma once

#include "ZBitmap.h"
#include "ZRect.h"
#include "ZWindow.h"
#include "quartz/CGContext.h"

namespace tarvo::bench {

// The root view flips the origin itself, so the bitmap's own flip is undone for the pass.
inline void PaintWindowInto(ZWindow& window, ZBitmap& canvas, const ZRect& update) {
  CGContextRef quartz = canvas.GetCGContext();
  CGContextSaveGState(quartz);
  CGContextTranslateCTM(quartz, 0, -float(canvas.GetHeight()));
  window.DrawRect(update);
  CGContextRestoreGState(quartz);
}

}  // namespace tarvo::bench

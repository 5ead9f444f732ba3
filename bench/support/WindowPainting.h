// Benchmarks paint off-screen windows into a bitmap of their size as the host's update would.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "BenchApp.h"
#include "ZBitmap.h"
#include "ZRect.h"
#include "ZView.h"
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

// A window of its own application made from XML (an empty one of the size by default) and a
// canvas of its size. A benchmark's fixture derives from it, sets the window up and calls Attach;
// the views then draw into the canvas.
struct PaintedWindow {
  PaintedWindow(int width, int height)
      : PaintedWindow("<window name=\"bench\">\n<rect left=\"0\" top=\"0\" width=\"" + std::to_string(width) +
                          "\" height=\"" + std::to_string(height) + "\" />\n<subviews>\n</subviews>\n</window>\n",
                      width, height) {}
  PaintedWindow(const std::string& xml, int width, int height)
      : canvas(Canvas(width, height)), window(new ZWindow(Parse(xml), &app)) {}

  void Attach() {
    window->AttachViews();
    window->GetRootView()->SetDrawingContext(canvas);
  }
  // `update` in window coordinates.
  void Paint(const ZRect& update) { PaintWindowInto(*window, *canvas, update); }
  void PaintAll() {
    window->InvalidateAll();
    Paint(ZRect(0, 0, canvas->GetWidth(), canvas->GetHeight()));
  }

  BenchApp app;
  boost::shared_ptr<ZBitmap> canvas;
  boost::shared_ptr<ZWindow> window;
};

}  // namespace tarvo::bench

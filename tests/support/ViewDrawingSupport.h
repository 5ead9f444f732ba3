// Painting view trees without a platform window: into a bitmap for pixels, or into a context that
// records the calls a view makes, for the tests of view drawing and of the views built on it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "DrawingSupport.h"
#include "ViewSupport.h"
#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZShape.h"
#include "ZView.h"
#include "ZWindow.h"

namespace tarvo {
namespace test {

inline std::string RectText(const ZRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

inline std::string ColorText(const ZColor& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
         std::to_string(c.alpha);
}

// A drawing context without a Quartz context that records the calls the views make on it.
class RecordingContext : public ZDrawingContext {
 public:
  using ZDrawingContext::DrawBitmap;
  void FlipOrigin() override { Note("FlipOrigin"); }
  void Translate(const ZPoint& by) override { Note("Translate " + std::to_string(by.x) + "," + std::to_string(by.y)); }
  void ClipToRect(const ZRect& r) override { Note("Clip " + RectText(r)); }
  void FillRect(const ZRect& r) override { Note("FillRect " + RectText(r)); }
  void SetFillColor(const ZColor& c) override {
    ZDrawingContext::SetFillColor(c);
    Note("Fill colour " + ColorText(c));
  }
  OSStatus SetForeColor(const ZColor& c) override {
    Note("Pen colour " + ColorText(c));
    return ZDrawingContext::SetForeColor(c);
  }
  void SetLineWidth(int32_t width) override { Note("Line width " + std::to_string(width)); }
  void BeginPath() override { Note("BeginPath"); }
  void StrokePath() override { Note("StrokePath"); }
  void FillPath() override { Note("FillPath"); }
  void AddArc(const ZPoint& c, int32_t radius, int32_t start, int32_t sweep) override {
    Note("Arc " + std::to_string(c.x) + "," + std::to_string(c.y) + " r" + std::to_string(radius) + " from " +
         std::to_string(start) + " by " + std::to_string(sweep));
  }
  void DrawBitmap(const ZBitmap& b, int32_t x, int32_t y, float) override {
    Note("Bitmap " + std::to_string(b.GetWidth()) + "x" + std::to_string(b.GetHeight()) + " at " + std::to_string(x) +
         "," + std::to_string(y));
  }
  void DrawBitmapPart(const ZBitmap&, const ZRect& source, const ZRect& destination, float) override {
    Note("BitmapPart " + RectText(source) + " to " + RectText(destination));
  }

  // The records that begin with `prefix`, in order.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> kept;
    for (const std::string& line : calls)
      if (line.compare(0, prefix.size(), prefix) == 0) kept.push_back(line);
    return kept;
  }

  std::vector<std::string> calls;

 private:
  void Note(const std::string& what) { calls.push_back(what); }
};

// A view that records its painting in the application's log as "<name> <what> <rect>", with an
// optional opaque area.
class PaintedView : public ZView {
 public:
  PaintedView(const char* name, const ZRect& frame, ViewApp* app) : ZView(name, frame, app, 0), app(app) {}
  void DrawTree(const ZRect& update) override {
    Note("visit");
    ZView::DrawTree(update);
  }
  void Draw(const ZRect& r) override { Note("Draw " + RectText(r)); }
  void DrawBackground(const ZRect& r) override {
    Note("Background " + RectText(r));
    ZView::DrawBackground(r);
  }
  void DrawOverlay(const ZRect& r) override { Note("Overlay " + RectText(r)); }
  ZShape GetOpaqueShape() override { return opaque ? ZShape(GetBounds()) : ZShape(); }

  bool opaque = false;

 private:
  void Note(const std::string& what) { app->log.push_back(std::string(GetName()) + " " + what); }
  ViewApp* app;
};

inline boost::shared_ptr<PaintedView> MakePainted(ViewApp& app, const char* name, const ZRect& frame,
                                                  bool drawBackground = true) {
  boost::shared_ptr<PaintedView> view(new PaintedView(name, frame, &app));
  view->SetDrawBackground(drawBackground);
  return view;
}

// Hands the window's tree `context` and has the window paint `update` (window coordinates).
inline void PaintWith(ZWindow& window, const boost::shared_ptr<ZDrawingContext>& context, const ZRect& update) {
  window.GetRootView()->SetDrawingContext(context);
  window.DrawRect(update);
}

// The same into a bitmap. The root view flips the origin itself, so the bitmap's own flip is undone
// for the pass.
inline void PaintInto(ZWindow& window, const boost::shared_ptr<ZBitmap>& canvas, const ZRect& update) {
  window.GetRootView()->SetDrawingContext(canvas);
  CGContextRef quartz = canvas->GetCGContext();
  CGContextSaveGState(quartz);
  CGContextTranslateCTM(quartz, 0, -float(canvas->GetHeight()));
  window.DrawRect(update);
  CGContextRestoreGState(quartz);
}

inline boost::shared_ptr<ZBitmap> MakeCanvas(int width, int height) {
  return boost::shared_ptr<ZBitmap>(new ZBitmap(width, height, static_cast<ZDrawingContext*>(nullptr), true, false));
}

// A bitmap of one colour.
inline boost::shared_ptr<ZBitmap> SolidBitmap(int width, int height, const ZColor& colour) {
  boost::shared_ptr<ZBitmap> bitmap = MakeCanvas(width, height);
  bitmap->SetFillColor(colour);
  bitmap->FillRect(ZRect(0, 0, width, height));
  return bitmap;
}

// A fixture whose canvases are written out as PNG files when its test fails.
class ViewPaintingTest : public DrawingTest {
 protected:
  // A transparent bitmap that lives as long as the fixture.
  boost::shared_ptr<ZBitmap> WatchedCanvas(int width, int height, const std::string& tag) {
    kept.push_back(MakeCanvas(width, height));
    Watch(kept.back()->GetCGContext(), tag);
    return kept.back();
  }

 private:
  std::vector<boost::shared_ptr<ZBitmap>> kept;
};

}  // namespace test
}  // namespace tarvo

// ZPainter: what a view draws with during one pass: the window's drawing context and a pen
// (colour and width), a brush (colour) and a font. ZView makes one from its own pen, brush and
// font properties at the start of each pass and hands it to DrawBackground, Draw, its draw hooks
// and DrawOverlay in turn, so a setting changed while drawing lasts for the rest of that pass and
// never reaches the view's properties or the next pass.
//
// Each drawing call sets what it uses (pen, brush, font) on the shared context first, so nothing
// depends on what the view drawn before left there. Coordinates are the view's bounds coordinates
// as the pass has set up the context's transform. The context is not owned and must outlive the
// painter.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZColor.h"
#include "ZPoint.h"
#include "ZRect.h"
#include "ZString.h"

namespace tarvo {

class ZBitmap;
class ZDrawingContext;
class ZFont;
class ZPath;

class ZPainter {
 public:
  ZPainter(ZDrawingContext& context, ZColor penColor, int32_t penWidth, ZColor brushColor,
           boost::shared_ptr<ZFont> font);

  ZDrawingContext& GetContext() const { return *context; }

  // --- Settings for the rest of the pass.
  ZColor GetPenColor() const { return penColor; }
  void SetPenColor(ZColor color) { penColor = color; }
  int32_t GetPenWidth() const { return penWidth; }
  void SetPenWidth(int32_t width) { penWidth = width; }
  ZColor GetBrushColor() const { return brushColor; }
  void SetBrushColor(ZColor color) { brushColor = color; }
  boost::shared_ptr<ZFont> GetFont() const { return font; }
  void SetFont(boost::shared_ptr<ZFont> newFont) { font = newFont; }

  // --- Text in the font; measuring leaves the font set on the context.
  int32_t MeasureTextWidth(const ZString& text);
  int32_t MeasureTextHeight(const ZString& text);
  void DrawText(const ZString& text, const ZRect& rect, int32_t alignment, bool wrap);  // pen colour
  void SetTextTruncation(bool truncate);

  // --- Lines, rectangles and bitmaps.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // pen
  void DrawLine(ZPoint a, ZPoint b);                              // pen
  void FrameRect(const ZRect& rect);                              // pen
  void FillRect(const ZRect& rect);                               // brush
  void InvertRect(const ZRect& rect);                             // raises ZException -2
  void DrawBitmap(ZBitmap* bitmap, int32_t x, int32_t y);
  void DrawBitmapAtPoint(ZBitmap* bitmap, ZPoint point);
  void DrawBitmapAtPoint(const boost::shared_ptr<ZBitmap>& bitmap, ZPoint point);
  void DrawBitmapRect(ZBitmap* bitmap, const ZRect& source, const ZRect& destination);

  // --- Paths.
  void BeginPath();
  void PathMoveTo(ZPoint point);
  void PathLineTo(ZPoint to);  // from the current point
  void AddPath(const ZPath& path);
  // Degrees, clockwise on the screen from the +x axis, as ZDrawingContext::AddArc.
  void AddArc(ZPoint centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees);
  void ClosePath();
  void StrokePath();  // pen
  void FillPath();    // brush, even-odd

  // --- Context state that lasts until the pass restores it.
  void Translate(ZPoint by);
  void RotateAbout(ZPoint centre, float degrees);
  void SetAntialias(bool on);
  void SetLineCap(bool round);  // round caps, else butt

 private:
  void ApplyPen();
  void ApplyBrush();

  ZDrawingContext* context;  // not owned
  ZColor penColor;
  int32_t penWidth;  // pixels
  ZColor brushColor;
  boost::shared_ptr<ZFont> font;
};

}  // namespace tarvo

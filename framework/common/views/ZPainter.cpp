/*
 * Forwards drawing calls to the context, pushing the held pen, brush or font just before a call
 * that needs it. Bitmaps, inversion and path building go straight through with no setting applied.
 * Transform, antialiasing, line cap and truncation are not held here but change the context at
 * once. A path is built on the context between BeginPath and the StrokePath or FillPath that
 * paints it.
 */
#include "ZPainter.h"

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZFont.h"
#include "ZPath.h"

namespace tarvo {

ZPainter::ZPainter(ZDrawingContext& context, ZColor penColor, int32_t penWidth, ZColor brushColor,
                   boost::shared_ptr<ZFont> font)
    : context(&context), penColor(penColor), penWidth(penWidth), brushColor(brushColor), font(font) {}

void ZPainter::ApplyPen() {
  context->SetForeColor(penColor);
  context->SetLineWidth(penWidth);
}

void ZPainter::ApplyBrush() { context->SetFillColor(brushColor); }

// Sets the same font that DrawText uses, so a measured size matches the text drawn afterwards
// unless SetFont comes in between.
int32_t ZPainter::MeasureTextWidth(const ZString& text) {
  context->SetFont(font);
  return context->GetTextWidth(text);
}

int32_t ZPainter::MeasureTextHeight(const ZString& text) {
  context->SetFont(font);
  return context->GetTextHeight(text);
}

void ZPainter::DrawText(const ZString& text, const ZRect& rect, int32_t alignment, bool wrap) {
  context->SetFont(font);
  // Text takes its colour from the pen, not the brush.
  ApplyPen();
  context->DrawText(text, rect, false, alignment, wrap);
}

void ZPainter::SetTextTruncation(bool truncate) { context->SetTruncateText(truncate); }

void ZPainter::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ApplyPen();
  context->DrawLine(x1, y1, x2, y2);
}

void ZPainter::DrawLine(ZPoint a, ZPoint b) {
  ApplyPen();
  context->DrawLine(a, b);
}

void ZPainter::FrameRect(const ZRect& rect) {
  ApplyPen();
  context->FrameRect(rect);
}

void ZPainter::FillRect(const ZRect& rect) {
  ApplyBrush();
  context->FillRect(rect);
}

void ZPainter::InvertRect(const ZRect& rect) { context->InvertRect(rect); }

// The bitmap is dereferenced here, so it must not be null; the same holds for the other bitmap
// calls, including an empty shared pointer.
void ZPainter::DrawBitmap(ZBitmap* bitmap, int32_t x, int32_t y) { context->DrawBitmap(*bitmap, x, y, 1.0f); }

void ZPainter::DrawBitmapAtPoint(ZBitmap* bitmap, ZPoint point) { context->DrawBitmap(*bitmap, point, 1.0f); }

void ZPainter::DrawBitmapAtPoint(const boost::shared_ptr<ZBitmap>& bitmap, ZPoint point) {
  DrawBitmapAtPoint(bitmap.get(), point);
}

void ZPainter::DrawBitmapRect(ZBitmap* bitmap, const ZRect& source, const ZRect& destination) {
  context->DrawBitmapPart(*bitmap, source, destination, 1.0f);
}

void ZPainter::BeginPath() { context->BeginPath(); }
void ZPainter::PathMoveTo(ZPoint point) { context->MoveTo(point); }
// The default point only fills the context's first parameter; the line starts at the current
// point, so a PathMoveTo or an earlier segment has to come first.
void ZPainter::PathLineTo(ZPoint to) { context->LineTo(ZPoint(), to); }
void ZPainter::AddPath(const ZPath& path) { context->AddPath(path); }

void ZPainter::AddArc(ZPoint centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees) {
  context->AddArc(centre, radius, startDegrees, sweepDegrees);
}

void ZPainter::ClosePath() { context->ClosePath(); }

// The pen is applied now, not while segments are added, so the colour and width held at this call
// govern the whole path.
void ZPainter::StrokePath() {
  ApplyPen();
  context->StrokePath();
}

void ZPainter::FillPath() {
  ApplyBrush();
  context->FillPath();
}

void ZPainter::Translate(ZPoint by) { context->Translate(by); }
void ZPainter::RotateAbout(ZPoint centre, float degrees) { context->RotateAbout(centre, degrees); }
void ZPainter::SetAntialias(bool on) { context->SetAntialias(on); }
void ZPainter::SetLineCap(bool round) { context->SetLineCap(round, false); }

}  // namespace tarvo

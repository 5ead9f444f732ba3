// The drawing side of ZView: painting the tree for one update rectangle, the background and frame
// decorations, and the drawing operations that go to the shared drawing context with the view's
// own pen, brush and font.
#include <algorithm>

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZShader.h"
#include "ZShadingFunction.h"
#include "ZShape.h"
#include "ZView.h"
#include "ZViewDrawHook.h"
#include "ZWindow.h"

namespace tarvo {

namespace {

const ZColor kDebugRed = {255, 0, 0, 255};

bool Touches(const ZRect& a, const ZRect& b) {
  return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

// The common part; an inverted result (the two do not overlap) collapses to no area at its
// left-top corner.
ZRect Intersection(const ZRect& a, const ZRect& b) {
  ZRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

ZRect Moved(const ZRect& r, int32_t dx, int32_t dy) { return ZRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }

bool IsNull(const ZRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

// --- The tree

void ZView::DrawTree(const ZRect& update) {
  if (!visible || IsNull(update) || IsNull(frame) || !Touches(update, frame)) return;
  boost::shared_ptr<ZDrawingContext> context = drawingContext;  // held for the whole pass
  if (!context) return;

  const ZRect clip =
      Intersection(Moved(Intersection(update, frame), bounds.left - frame.left, bounds.top - frame.top), bounds);
  ZShape region = clip.Width() > 0 && clip.Height() > 0 ? ZShape(clip) : ZShape();
  if (parent) SubtractOpaqueSubviews(region);

  // Both saves are restored when the scope ends, also when a view's drawing raises, so the
  // caller's transform and clip survive the failure.
  ZPainter painter = MakePainter(*context);
  ZDrawingContext::SavedState outer(context.get());
  if (!parent) context->FlipOrigin();
  context->Translate(ZPoint(frame.left - bounds.left, frame.top - bounds.top));
  {
    ZDrawingContext::SavedState clipped(context.get());
    context->ClipToRect(clip);
    if (!region.IsEmpty()) {
      const ZRect dirty = region.GetBounds();
      if (drawBackground) DrawBackground(painter, dirty);
      if (needsRedraw) {
        Draw(painter, dirty);
        needsRedraw = false;
      }
    }
    // Subviews paint even where this view had nothing left to paint. A copy: a view's drawing may
    // change the list.
    const std::vector<boost::shared_ptr<ZView>> children = subviews;
    for (auto& view : children) view->DrawTree(clip);
  }
  const std::vector<boost::shared_ptr<ZViewDrawHook>> hooks = drawHooks;
  for (auto& hook : hooks) hook->Draw(*this, painter, clip);
  DrawOverlay(painter, clip);
}

void ZView::DrawFromMessage(boost::shared_ptr<ZMessage> message) { DrawTree(message->Require<ZRect>("DrawRect")); }

void ZView::SubtractOpaqueSubviews(ZShape& region) {
  for (auto& view : subviews) {
    ZShape opaque = view->GetOpaqueShape();
    opaque.Offset(view->frame.left, view->frame.top);
    region.Subtract(opaque);
  }
}

// --- Background and frame

void ZView::DrawBackground(ZPainter& painter, const ZRect& rect) {
  if (shaderName.Length() > 0 && !backgroundBitmap) {
    const int32_t w = frame.Width(), h = frame.Height();
    // Kept before the function is looked up: an unknown name raises once, and later paints copy
    // the bitmap as it is instead of asking again.
    backgroundBitmap.reset(new ZBitmap(w, h, drawingContext, true, false));
    boost::shared_ptr<ZShadingFunction> function = ZShadingFunction::CreateByName(shaderName);
    ZShader shader(ZPoint(0, h / 2), ZPoint(w, h / 2), function);
    backgroundBitmap->DrawShading(shader);
  }
  if (backgroundBitmap) {
    DrawBackgroundBitmap();
    // A bitmap is the whole background: only the outline style is drawn over it.
    if (frameStyle != kFrameOutline) return;
  }
  DrawFrame(painter, rect);
}

// A bitmap without pixels (a picture found nowhere) has nothing to draw in any style; the tile
// counts also divide by its size.
void ZView::DrawBackgroundBitmap() {
  ZBitmap* bitmap = backgroundBitmap.get();
  const int32_t bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
  if (bw <= 0 || bh <= 0) return;
  const ZRect source(0, 0, bw, bh);
  ZDrawingContext& context = *drawingContext;
  switch (backgroundStyle) {
    case kBackgroundOrigin:
      if (needsRedraw)
        context.DrawBitmap(*bitmap, ZPoint(0, 0), 1.0f);
      else
        DrawBackgroundUnderDirtySubviews(this, this, 0, 0, bitmap);
      break;
    case kBackgroundCenter: {
      const int32_t x = bounds.Width() / 2 - bw / 2, y = bounds.Height() / 2 - bh / 2;
      context.DrawBitmapPart(*bitmap, source, ZRect(x, y, x + bw, y + bh), 1.0f);
      break;
    }
    case kBackgroundStretch:
      context.DrawBitmapPart(*bitmap, source, bounds, 1.0f);
      break;
    case kBackgroundStretchWidth:
      context.DrawBitmapPart(*bitmap, source, ZRect(0, 0, bounds.Width(), bh), 1.0f);
      break;
    case kBackgroundStretchHeight:
      context.DrawBitmapPart(*bitmap, source, ZRect(0, 0, bw, bounds.Height()), 1.0f);
      break;
    case kBackgroundTile:
      for (int32_t j = 0; j <= frame.Height() / bh; ++j)
        for (int32_t i = 0; i <= frame.Width() / bw; ++i)
          context.DrawBitmapPart(*bitmap, source, ZRect(i * bw, j * bh, i * bw + bw, j * bh + bh), 1.0f);
      break;
    default:
      break;
  }
}

void ZView::OutlineBounds() {
  drawingContext->BeginPath();
  drawingContext->MoveTo(ZPoint(bounds.left, bounds.top));
  drawingContext->LineTo(ZPoint(bounds.left, bounds.top), ZPoint(bounds.right, bounds.top));
  drawingContext->LineTo(ZPoint(bounds.right, bounds.top), ZPoint(bounds.right, bounds.bottom));
  drawingContext->LineTo(ZPoint(bounds.right, bounds.bottom), ZPoint(bounds.left, bounds.bottom));
  drawingContext->LineTo(ZPoint(bounds.left, bounds.bottom), ZPoint(bounds.left, bounds.top));
}

// Four quarter arcs inside the bounds inset by half the frame width; the radius shrinks to half
// the inner height, then to half the inner width, when the corners would overlap.
void ZView::RoundedOutline() {
  const int32_t hw = frameWidth / 2;
  const ZRect inset(bounds.left + hw, bounds.top + hw, bounds.right - hw, bounds.bottom - hw);
  const int32_t innerWidth = bounds.Width() - 2 * hw, innerHeight = bounds.Height() - 2 * hw;
  int32_t r = frameRadius;
  if (2 * r > innerHeight) r = innerHeight / 2;
  if (innerWidth < 2 * r) r = innerWidth / 2;
  drawingContext->BeginPath();
  drawingContext->AddArc(ZPoint(inset.left + r, inset.top + r), r, 180, 90);
  drawingContext->AddArc(ZPoint(inset.right - r, inset.top + r), r, 270, 90);
  drawingContext->AddArc(ZPoint(inset.right - r, inset.bottom - r), r, 0, 90);
  drawingContext->AddArc(ZPoint(inset.left + r, inset.bottom - r), r, 90, 90);
  drawingContext->ClosePath();
}

void ZView::DrawFrame(ZPainter& painter, const ZRect& rect) {
  const ZColor pen = painter.GetPenColor(), brush = painter.GetBrushColor();
  switch (frameStyle) {
    case kFrameOff:
      painter.SetBrushColor(backgroundColor);
      painter.FillRect(rect);
      painter.SetBrushColor(brush);
      break;
    case kFrameRect:
      OutlineBounds();
      painter.SetBrushColor(frameFillColor);
      painter.FillPath();
      OutlineBounds();
      painter.SetPenWidth(frameWidth);
      painter.SetPenColor(frameStrokeColor);
      painter.StrokePath();
      painter.BeginPath();
      break;
    case kFrameRounded:
      painter.SetAntialias(true);
      RoundedOutline();
      painter.SetBrushColor(frameFillColor);
      painter.FillPath();
      RoundedOutline();
      painter.SetPenWidth(frameWidth);
      painter.SetPenColor(frameStrokeColor);
      painter.StrokePath();
      painter.BeginPath();
      painter.SetAntialias(false);
      break;
    case kFrameDebug:
      OutlineBounds();
      painter.SetPenWidth(1);
      painter.SetPenColor(kDebugRed);
      painter.StrokePath();
      painter.BeginPath();
      break;
    case kFrameOutline:
      OutlineBounds();
      painter.SetPenWidth(frameWidth);
      painter.SetPenColor(frameStrokeColor);
      painter.StrokePath();
      painter.BeginPath();
      painter.SetPenColor(pen);
      break;
    default:
      break;
  }
}

void ZView::DrawBackgroundUnderDirtySubviews(ZView* painter, ZView* view, int32_t dx, int32_t dy, ZBitmap* bitmap) {
  for (auto& child : view->subviews) {
    if (child->needsRedraw && child->visible && !child->drawBackground) {
      ZDrawingContext& context = *painter->drawingContext;
      ZDrawingContext::SavedState saved(&context);
      context.ClipToRect(Moved(child->frame, dx, dy));
      context.DrawBitmap(*bitmap, 0, 0, 1.0f);
    } else {
      DrawBackgroundUnderDirtySubviews(painter, child.get(), dx + child->frame.left, dy + child->frame.top, bitmap);
    }
  }
}

void ZView::SetAnimated(bool on) {
  if (window && on != animated) {
    if (on)
      window->AddAnimatedView(this);
    else
      window->RemoveAnimatedView(this);
  }
  animated = on;
}

// --- Drawing operations

ZPainter ZView::MakePainter(ZDrawingContext& context) const {
  return ZPainter(context, penColor, penWidth, brushColor, font);
}

int32_t ZView::MeasureTextWidth(const ZString& text) {
  boost::shared_ptr<ZDrawingContext> context = drawingContext;
  return context ? MakePainter(*context).MeasureTextWidth(text) : 0;
}

int32_t ZView::MeasureTextHeight(const ZString& text) {
  boost::shared_ptr<ZDrawingContext> context = drawingContext;
  return context ? MakePainter(*context).MeasureTextHeight(text) : 0;
}

}  // namespace tarvo

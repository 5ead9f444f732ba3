// ZDrawingContext: the one drawing surface of the framework. Every view and control draws through
// it; a window owns one over its QuickDraw port, and ZBitmap derives from it to draw offscreen.
// It wraps a Quartz context and an ATSUI text style.
//
// Coordinates: callers give view coordinates (integer pixels, y down); every y is negated on the
// way to Quartz (y up), and FlipOrigin shifts the origin so that the negated coordinates land on
// the surface. A rectangle reaches Quartz as origin (left, -bottom) and size (width, height).
// Colours are bytes; Quartz gets byte / 255.
//
// Life of a pass over a port: BeginCGContext, FlipOrigin, drawing, EndCGContext. Outside that span
// a port's context has no Quartz context and drawing does nothing. Colours, font, the truncation
// flag and the recorded scale last across passes; transform, clip and path last for one.
//
// Text: each text call lays its text out afresh in the context's style (the font of SetFont, 12
// points of the system font until then) and discards the layout.
//
// Thread rule: the thread that runs the window's events; one context is never used by two threads.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZColor.h"
#include "ZFont.h"
#include "ZPath.h"
#include "ZPoint.h"
#include "ZRect.h"
#include "ZShader.h"
#include "ZString.h"
#include "carbon/QuickDraw.h"
#include "quartz/ATSUnicode.h"
#include "quartz/CGContext.h"

namespace tarvo {

class ZBitmap;

// Text alignment codes of DrawText and MeasureWrappedText; any other code is flush left.
enum ZTextAlignment : int32_t { kZTextCentre = 0, kZTextLeft = 1, kZTextRight = 2, kZTextCentred = 3 };

class ZDrawingContext {
 public:
  ZDrawingContext();
  explicit ZDrawingContext(CGrafPtr port);
  virtual ~ZDrawingContext();
  ZDrawingContext(const ZDrawingContext&) = delete;
  ZDrawingContext& operator=(const ZDrawingContext&) = delete;

  virtual void DrawLine(const ZPoint& a, const ZPoint& b);  // a new path from a to b, stroked
  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void StrokePath();
  virtual void FillPath();  // even-odd
  virtual void DrawShading(const ZShader& shader);  // over the current clip
  virtual void MoveTo(const ZPoint& p);
  virtual void LineTo(const ZPoint& unused, const ZPoint& p);  // from the current point to p
  // Degrees, clockwise on the screen from the +x axis; the arc runs clockwise through the sweep.
  virtual void AddArc(const ZPoint& centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees);
  virtual void AddPath(const ZPath& path);
  virtual void AddPath(const boost::shared_ptr<ZPath>& path);
  virtual void ClosePath();
  virtual void BeginPath();
  virtual void FrameRect(const ZRect& r);  // a new path: the rectangle, stroked
  virtual void FillRect(const ZRect& r);   // right and bottom edges excluded
  virtual void InvertRect(const ZRect& r);  // raises ZException -2: not implemented
  virtual void CrossRect(const ZRect& r);  // both diagonals
  // One line at the rectangle's top (baseline one ascent below it), or lines broken to the
  // rectangle's width when wrapping; nothing stops at the rectangle's bottom. With the truncation
  // flag the text is first cut at its end, with an ellipsis, to fit the rectangle's width in the
  // context's own font. The flag is not used.
  virtual void DrawText(const ZString& text, const ZRect& r, bool unused, int32_t alignment, bool wrap);
  virtual void DrawBitmap(const ZBitmap& bitmap, const ZPoint& at, float alpha);
  virtual void DrawBitmap(const ZBitmap& bitmap, int32_t x, int32_t y, float alpha);  // upright, top-left at (x, y)
  // The source (bitmap pixels, rows from the top) scaled onto the destination (view coordinates).
  // Only the part of the source inside the bitmap is drawn, onto the matching part of the
  // destination; a source wholly outside draws nothing.
  virtual void DrawBitmapPart(const ZBitmap& bitmap, const ZRect& source, const ZRect& destination, float alpha);
  virtual void Translate(const ZPoint& by);
  // A positive angle (degrees) turns the drawing clockwise on the screen about the point.
  virtual void RotateAbout(const ZPoint& centre, float degrees);
  virtual void Scale(float sx, float sy);  // recorded: line widths are divided by the larger
  virtual void ResetTransform();           // the identity, without the FlipOrigin shift too
  virtual void SetContextFlag(bool flag);  // no effect
  virtual void SetAntialias(bool on);
  virtual void SetLineWidth(int32_t width);
  virtual void SetLineCap(bool round, bool roundToo);  // round caps when either is set
  virtual ZColor GetForeColor() const;
  virtual OSStatus SetForeColor(const ZColor& colour);  // stroke and text colour
  virtual ZColor GetFillColor() const;
  virtual void SetFillColor(const ZColor& colour);
  virtual boost::shared_ptr<ZFont> GetFont() const;  // null until SetFont
  virtual OSStatus SetFont(const boost::shared_ptr<ZFont>& font);
  virtual int32_t GetTextWidth(const ZString& text);   // ink width; 0 for a null text
  virtual int32_t GetTextHeight(const ZString& text);  // ink height; 0 for a null text
  // The rectangle with its bottom moved to top + lines × line height, the text broken into lines
  // of the rectangle's width; the alignment does not change it.
  virtual ZRect MeasureWrappedText(const ZString& text, const ZRect& r, int32_t alignment);
  virtual void SetTruncateText(bool truncate);
  virtual void ClipToRect(const ZRect& r);
  virtual void ClipToPath(const ZPath& path);  // appends the path, then clips (non-zero winding)
  virtual void ClipToRectShiftedUp(const ZRect& r);  // the rectangle one unit higher
  virtual void BeginCGContext();
  virtual OSStatus EndCGContext();
  virtual CGrafPtr GetPort() const;
  virtual ZRect GetBounds() const;  // the port's bounds; (0, 0, 0, 0) without a port
  virtual void FlipOrigin();        // translates by the height of GetBounds
  virtual bool ReservedQuery();     // false
  virtual void ReservedHook();
  virtual void SetZDC();            // raises ZException -2: not implemented

  CGContextRef GetCGContext() const { return mContext; }
  ATSUStyle GetTextStyle() const { return mTextStyle; }

  // Saves the context's graphics state (transform, clip, alpha, line settings) for a scope and
  // restores it at the scope's end, also when a draw call in the scope raises. The context keeps
  // its own colours, font and Scale factors: the guard does not bring those back. A null context
  // saves nothing.
  class SavedState {
   public:
    explicit SavedState(ZDrawingContext* context);
    ~SavedState();
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

   private:
    bool active;          // false for a null context
    CGContextRef quartz;  // the context's Quartz context when the state was saved
  };

 protected:
  // Called before every painting operation (lines, paths, rectangles, text, shadings, bitmaps):
  // a bitmap lets go of the image of its pixels, which are about to change.
  virtual void WillPaint() {}

  CGContextRef mContext;  // owned reference; null outside a pass over a port

 private:
  void Init();
  static OSStatus CreateStyle(SInt16 fontNumber, Style styleBits, int16_t size, ATSUStyle* style);
  ZString TruncatedToWidth(const ZString& text, int32_t width);

  CGrafPtr mPort;  // not owned; null for a bitmap
  ZColor mForeColor;
  ZColor mFillColor;
  boost::shared_ptr<ZFont> mFont;
  bool mTruncateText;
  float mScaleX, mScaleY;  // of the last Scale
  ATSUStyle mTextStyle;    // owned; null when it could not be made
};

// Holds a shared reference to a drawing context for view text measuring.
struct ZDrawingContextHolder {
  explicit ZDrawingContextHolder(const boost::shared_ptr<ZDrawingContext>& context) : context(context) {}
  boost::shared_ptr<ZDrawingContext> context;
};

}  // namespace tarvo

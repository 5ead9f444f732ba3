/*
 * Turns view-coordinate drawing calls into Quartz calls and lays text out with ATSUI. Callers' y
 * values are negated as they pass through, by QuartzRect for most rectangles and inline elsewhere.
 * Painting methods announce themselves through WillPaint before they touch the surface, so a
 * derived class can react first. Text goes from ZString to a UTF-16 copy, then into a short-lived
 * TextLayout built on the shared mTextStyle, which SetFont and SetForeColor modify in place. With
 * a port, BeginCGContext supplies mContext and EndCGContext takes it away again, so drawing
 * belongs between the two.
 */
#include "ZDrawingContext.h"

#include <cmath>
#include <vector>

#include "ZBitmap.h"
#include "ZException.h"
#include "ZSystemVersion.h"

namespace tarvo {

namespace {

constexpr Fract kFlushCentred = 0x20000000;
constexpr Fract kFlushRight = 0x40000000;
constexpr uint32_t kIgnoreLeading = kATSLineIgnoreFontLeading;
constexpr UniChar kEllipsis = 0x2026;

Fract FlushFactor(int32_t alignment) {
  switch (alignment) {
    case kZTextCentre:
    case kZTextCentred:
      return kFlushCentred;
    case kZTextRight:
      return kFlushRight;
    default:
      return 0;
  }
}

// The bottom edge becomes the origin because it has the smallest y once negated. Left 10, top 20,
// right 110, bottom 50 gives origin (10, -50) and size 100 by 30.
CGRect QuartzRect(const ZRect& r) {
  return CGRectMake(float(r.left), -float(r.bottom), float(r.right - r.left), float(r.bottom - r.top));
}

// A null text gives an empty vector. GetUniChars hands over an array that is freed here, after its
// units have been copied.
std::vector<UniChar> CharactersOf(const ZString& text) {
  std::vector<UniChar> chars;
  if (text.IsNull()) return chars;
  UniChar* units = text.GetUniChars();
  chars.assign(units, units + uint16_t(text.Length()));
  delete[] units;
  return chars;
}

// One ATSUI layout over a copy of the text in one style, disposed of with the object.
class TextLayout {
 public:
  // The length is taken before the NUL is appended, so the terminator never counts as text. The
  // append also has to come before data() is read, since it may move the buffer.
  TextLayout(std::vector<UniChar> text, ATSUStyle style) : mText(std::move(text)), mLayout(nullptr) {
    const UniCharCount length = UniCharCount(mText.size());
    mText.push_back(0);
    ATSUStyle styles[1] = {style};
    const UniCharCount runs[1] = {length};
    // Without a style no layout is made and mLayout stays null, which the destructor checks for.
    if (style) ATSUCreateTextLayoutWithTextPtr(mText.data(), 0, length, length, 1, runs, styles, &mLayout);
  }
  ~TextLayout() {
    if (mLayout) ATSUDisposeTextLayout(mLayout);
  }
  // A copy would dispose of the same layout twice, and its layout would still point into the other
  // object's buffer.
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  ATSUTextLayout Get() const { return mLayout; }
  // Leaves out the terminating NUL that the constructor added.
  UniCharCount Length() const { return UniCharCount(mText.size() - 1); }

  // The Quartz context, the line width and the flush factor, as drawing and wrapping set them.
  void SetLineControls(CGContextRef context, int32_t width, int32_t alignment) {
    // Fixed is 16.16, so a width of 200 becomes 0x00C80000.
    Fixed lineWidth = Long2Fix(width);
    Fract flush = FlushFactor(alignment);
    // The three arrays run in parallel: a tag, its size and the address of its value share one
    // index. Without the Quartz context tag, ATSUI would draw through the current QuickDraw port
    // instead.
    ATSUAttributeTag tags[3] = {kATSUCGContextTag, kATSULineWidthTag, kATSULineFlushFactorTag};
    ByteCount sizes[3] = {sizeof(CGContextRef), sizeof(Fixed), sizeof(Fract)};
    ATSUAttributeValuePtr values[3] = {&context, &lineWidth, &flush};
    ATSUSetLayoutControls(mLayout, 3, tags, sizes, values);
  }

  // The soft breaks of the text broken to the width, with the text's length as a last entry.
  std::vector<UniCharArrayOffset> BreakLines(int32_t width) {
    ItemCount count = 0;
    ATSUBatchBreakLines(mLayout, 0, Length(), Long2Fix(width), nullptr);
    // The first call, with no buffer, asks just for the number of breaks; the second one fills the
    // array.
    ATSUGetSoftLineBreaks(mLayout, 0, Length(), 0, nullptr, &count);
    // One entry more than the breaks is reserved for the end of the text. A text of 30 units
    // broken at 12 and 23 gives {12, 23, 30}, and a text that fits on one line gives its length
    // alone, so the result is never empty.
    std::vector<UniCharArrayOffset> breaks(count + 1);
    ATSUGetSoftLineBreaks(mLayout, 0, Length(), count, breaks.data(), &count);
    breaks.resize(count + 1);
    breaks[count] = Length();
    return breaks;
  }

  // Typographic measures in Fixed, independent of the line width and flush factor. They are zeroed
  // first, so a failed measurement reads as 0.
  void Bounds(ATSUTextMeasurement* advance, ATSUTextMeasurement* ascent, ATSUTextMeasurement* descent) {
    ATSUTextMeasurement before = 0;
    *advance = *ascent = *descent = 0;
    ATSUGetUnjustifiedBounds(mLayout, 0, Length(), &before, advance, ascent, descent);
  }

  // The box around the drawn glyphs, in whole pixels relative to an origin of (0, 0). It stays
  // empty if the measurement fails.
  Rect Ink() {
    Rect ink{0, 0, 0, 0};
    ATSUMeasureTextImage(mLayout, 0, Length(), 0, 0, &ink);
    return ink;
  }

 private:
  // ATSUI keeps a pointer to this buffer and not a copy, so it must not change or move while the
  // layout lives.
  std::vector<UniChar> mText;  // NUL-terminated
  ATSUTextLayout mLayout;
};

}  // namespace

// Without a port BeginCGContext does nothing, so a derived class has to set mContext itself.
ZDrawingContext::ZDrawingContext() : mContext(nullptr), mPort(nullptr) { Init(); }

ZDrawingContext::ZDrawingContext(CGrafPtr port) : mContext(nullptr), mPort(port) { Init(); }

// Colours are recorded in the members here without being sent to Quartz, because there is no
// context yet.
void ZDrawingContext::Init() {
  mForeColor = ZColor{0, 0, 0, 255};
  mFillColor = ZColor{0, 0, 0, 255};
  mTruncateText = false;
  mScaleX = mScaleY = 1.0f;
  mTextStyle = nullptr;
  unsigned char name[256];
  SInt16 fontNumber = 0;
  // If the name cannot be converted or the font is not installed, the number stays 0, which stands
  // for the system font.
  if (ZString("Lucida Grande").GetPascalString(name)) GetFNum(name, &fontNumber);
  if (CreateStyle(fontNumber, 0, 12, &mTextStyle) != noErr) mTextStyle = nullptr;
}

ZDrawingContext::~ZDrawingContext() {
  if (mTextStyle) ATSUDisposeStyle(mTextStyle);
  if (mContext) CGContextRelease(mContext);
}

// Writes the result to style just on success, and the caller then owns it. On failure the caller's
// variable is untouched.
OSStatus ZDrawingContext::CreateStyle(SInt16 fontNumber, Style styleBits, int16_t size, ATSUStyle* style) {
  ATSUFontID font = 0;
  OSStatus status = ATSUFONDtoFontID(fontNumber, styleBits, &font);
  if (status != noErr) return status;
  ATSUStyle made = nullptr;
  status = ATSUCreateStyle(&made);
  if (status != noErr) return status;
  // Point sizes are 16.16 too: 12 becomes 0x000C0000.
  Fixed points = FixRatio(size, 1);
  uint16_t vertical = 0;
  // These are QuickDraw's style bits: 1 bold, 2 italic, 4 underline, 0x20 condensed, 0x40
  // extended. Outline (8) and shadow (0x10) are not carried over.
  Boolean isBold = (styleBits & 0x01) != 0, isItalic = (styleBits & 0x02) != 0;
  Boolean isUnderlined = (styleBits & 0x04) != 0, isCondensed = (styleBits & 0x20) != 0;
  Boolean isExtended = (styleBits & 0x40) != 0;
  RGBColor black{0, 0, 0};
  ATSUAttributeTag tags[9] = {kATSUFontTag,       kATSUSizeTag,        kATSUVerticalCharacterTag,
                              kATSUQDBoldfaceTag, kATSUQDItalicTag,    kATSUQDUnderlineTag,
                              kATSUQDCondensedTag, kATSUQDExtendedTag, kATSUColorTag};
  // Sizes in bytes, in the order of the tags. An entry added to one array has to be added at the
  // same place in the other two, and the count passed below raised.
  ByteCount sizes[9] = {4, 4, 2, 1, 1, 1, 1, 1, sizeof(RGBColor)};
  ATSUAttributeValuePtr values[9] = {&font,        &points,      &vertical,    &isBold, &isItalic,
                                     &isUnderlined, &isCondensed, &isExtended, &black};
  status = ATSUSetAttributes(made, 9, tags, sizes, values);
  if (status != noErr) {
    // The half-made style has not reached the caller yet, so it must be released here.
    ATSUDisposeStyle(made);
    return status;
  }
  *style = made;
  return noErr;
}

void ZDrawingContext::DrawLine(const ZPoint& a, const ZPoint& b) {
  WillPaint();
  // Starting a new path drops whatever path was being built, so a line drawn between BeginPath and
  // StrokePath loses the earlier segments.
  CGContextBeginPath(mContext);
  CGContextMoveToPoint(mContext, float(a.x), -float(a.y));
  CGContextAddLineToPoint(mContext, float(b.x), -float(b.y));
  CGContextStrokePath(mContext);
}

void ZDrawingContext::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawLine(ZPoint(x1, y1), ZPoint(x2, y2));
}

// Stroking uses the path up, as filling does. To do both, build the path again in between.
void ZDrawingContext::StrokePath() {
  WillPaint();
  CGContextStrokePath(mContext);
}

void ZDrawingContext::FillPath() {
  WillPaint();
  CGContextEOFillPath(mContext);
}

void ZDrawingContext::DrawShading(const ZShader& shader) {
  WillPaint();
  CGContextDrawShading(mContext, shader.GetCGShading());
}

void ZDrawingContext::MoveTo(const ZPoint& p) { CGContextMoveToPoint(mContext, float(p.x), -float(p.y)); }

void ZDrawingContext::LineTo(const ZPoint&, const ZPoint& p) {
  // Quartz starts from its own current point, so a MoveTo or an earlier segment must come first.
  CGContextAddLineToPoint(mContext, float(p.x), -float(p.y));
}

// Negating y mirrors the angles as well, so both are negated and the direction flag is clockwise
// as seen with y up. A start of 0 with a sweep of 90 runs from the right of the centre to the
// point straight below it on the screen.
void ZDrawingContext::AddArc(const ZPoint& centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees) {
  const float start = float(startDegrees * (M_PI / 180));
  const float end = float(double(start) + sweepDegrees * (M_PI / 180));
  CGContextAddArc(mContext, float(centre.x), -float(centre.y), float(radius), -start, -end, 1);
}

void ZDrawingContext::AddPath(const ZPath& path) { CGContextAddPath(mContext, path.GetCGPath()); }

void ZDrawingContext::AddPath(const boost::shared_ptr<ZPath>& path) {
  if (path) AddPath(*path);
}

void ZDrawingContext::ClosePath() { CGContextClosePath(mContext); }

void ZDrawingContext::BeginPath() { CGContextBeginPath(mContext); }

void ZDrawingContext::FrameRect(const ZRect& r) {
  WillPaint();
  CGContextBeginPath(mContext);
  CGContextStrokeRect(mContext, QuartzRect(r));
}

void ZDrawingContext::FillRect(const ZRect& r) {
  WillPaint();
  CGContextFillRect(mContext, QuartzRect(r));
}

void ZDrawingContext::InvertRect(const ZRect&) { ZTHROW(-2, "Implement Me! ZDrawingContenxt::InvertRect()"); }

void ZDrawingContext::CrossRect(const ZRect& r) {
  DrawLine(ZPoint(r.left, r.top), ZPoint(r.right, r.bottom));
  DrawLine(ZPoint(r.right, r.top), ZPoint(r.left, r.bottom));
}

// Finds the cut by binary search over the number of units kept, laying out each candidate with its
// ellipsis. This relies on a longer head not being narrower than a shorter one.
ZString ZDrawingContext::TruncatedToWidth(const ZString& text, int32_t width) {
  const std::vector<UniChar> chars = CharactersOf(text);
  // Measures the advance width, spaces included, and not the ink width that GetTextWidth reports.
  auto advanceOf = [this](std::vector<UniChar> units) {
    TextLayout layout(std::move(units), mTextStyle);
    ATSUTextMeasurement advance, ascent, descent;
    layout.Bounds(&advance, &ascent, &descent);
    return Fix2X(advance);
  };
  if (chars.empty() || advanceOf(chars) <= width) return text;
  // The longest head that fits with the ellipsis after it (its trailing spaces dropped).
  auto withEllipsis = [&chars](size_t keep) {
    while (keep > 0 && chars[keep - 1] == ' ') --keep;
    std::vector<UniChar> units(chars.begin(), chars.begin() + long(keep));
    units.push_back(kEllipsis);
    return units;
  };
  // The whole text is already known to be too wide, so the search starts one unit shorter.
  size_t low = 0, high = chars.size() - 1;  // heads that fit lie at or below `high`
  // When even the lone ellipsis is too wide the result is an empty string. Passing this test also
  // establishes that `low` = 0 fits, which the loop depends on.
  if (advanceOf(withEllipsis(0)) > width) return ZString("");
  while (low < high) {
    // Rounding up guarantees progress: with low 5 and high 6 it tries 6, where rounding down would
    // try 5 forever. For 10 units of which 6 fit, it tries 5 (fits), 7 (too wide) and 6 (fits),
    // and ends at 6.
    const size_t mid = (low + high + 1) / 2;
    if (advanceOf(withEllipsis(mid)) <= width)
      low = mid;
    else
      high = mid - 1;
  }
  const std::vector<UniChar> units = withEllipsis(low);
  CFStringRef made = CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), CFIndex(units.size()));
  ZString truncated(made);
  CFRelease(made);
  return truncated;
}

void ZDrawingContext::DrawText(const ZString& text, const ZRect& r, bool, int32_t alignment, bool wrap) {
  WillPaint();
  const int32_t width = r.right - r.left;
  // Cutting comes before wrapping, so with both in effect the wrapping works on text already
  // shortened to one line's width.
  const ZString shown = mTruncateText ? TruncatedToWidth(text, width) : text;
  SetAntialias(true);
  TextLayout layout(CharactersOf(shown), mTextStyle);
  layout.SetLineControls(mContext, width, alignment);
  std::vector<UniCharArrayOffset> breaks;
  // An empty list means no wrapping, since BreakLines returns at least one entry.
  if (wrap) breaks = layout.BreakLines(width);
  ATSUTextMeasurement advance, ascent, descent;
  layout.Bounds(&advance, &ascent, &descent);
  const Fixed x = FixRatio(int16_t(r.left), 1);
  // Quartz's y points up, so moving down the screen subtracts: a top of 40 and an ascent of 11 put
  // the baseline at -51.
  Fixed y = FixRatio(int16_t(-r.top), 1) - ascent;  // first baseline one ascent below the top
  if (breaks.empty()) {
    ATSUDrawText(layout.Get(), 0, layout.Length(), x, y);
  } else {
    UniCharArrayOffset start = 0;
    // Each entry is the end of one line and the start of the next, so {12, 23, 30} draws units 0
    // to 12, 12 to 23 and 23 to 30.
    for (UniCharArrayOffset end : breaks) {
      ATSUDrawText(layout.Get(), start, UniCharCount(end - start), x, y);
      // The line height is ascent plus descent of the whole text, without leading. With 11 and 3
      // the baselines are -51, -65 and -79.
      y -= descent + ascent;
      start = end;
    }
  }
  // Antialiasing is off after any text call, whatever it was before. A caller who wants smooth
  // shapes has to switch it on again afterwards.
  SetAntialias(false);
}

void ZDrawingContext::DrawBitmap(const ZBitmap& bitmap, const ZPoint& at, float alpha) {
  DrawBitmap(bitmap, at.x, at.y, alpha);
}

// The Quartz context is remembered so that the restore goes to the one that was saved, even if the
// drawing context's own pointer changes within the scope.
ZDrawingContext::SavedState::SavedState(ZDrawingContext* context)
    : active(context != nullptr), quartz(context ? context->GetCGContext() : nullptr) {
  if (active) CGContextSaveGState(quartz);
}

ZDrawingContext::SavedState::~SavedState() {
  if (active) CGContextRestoreGState(quartz);
}

void ZDrawingContext::DrawBitmap(const ZBitmap& bitmap, int32_t x, int32_t y, float alpha) {
  // The bitmap's image: its cached one, or the one of its pixels kept while they are unchanged.
  // Taken before this context lets its own image go: the bitmap may be this one.
  CGImageRef image = CGImageRetain(bitmap.GetImage());
  WillPaint();
  // Keeps the alpha set below from lasting beyond this image.
  SavedState state(this);
  CGContextSetAlpha(mContext, alpha);
  if (image) {
    // A bitmap of 32 by 16 at (5, 10) covers the Quartz rectangle with origin (5, -26) and size 32
    // by 16.
    const CGRect to =
        CGRectMake(float(x), -float(y + bitmap.GetHeight()), float(bitmap.GetWidth()), float(bitmap.GetHeight()));
    CGContextDrawImage(mContext, to, image);
  }
  CGImageRelease(image);
}

void ZDrawingContext::DrawBitmapPart(const ZBitmap& bitmap, const ZRect& source, const ZRect& destination,
                                     float alpha) {
  // Only the source's part inside the bitmap exists to be drawn; the destination shrinks with it.
  const ZRect cut(std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, bitmap.GetWidth()),
                  std::min(source.bottom, bitmap.GetHeight()));
  // Besides empty cuts this keeps out empty sources, whose width and height are divisors below.
  if (!bitmap.GetPixels() || cut.Width() <= 0 || cut.Height() <= 0 || source.Width() <= 0 || source.Height() <= 0)
    return;
  // The scale comes from the uncut source, so clipping does not stretch the picture. A source of
  // left -10, right 30 onto a destination of left 0, right 80 has scale 2; cut at 0, it lands at
  // left 20 with width 60.
  const double sx = double(destination.Width()) / source.Width();
  const double sy = double(destination.Height()) / source.Height();
  const double left = destination.left + (cut.left - source.left) * sx;
  const double top = destination.top + (cut.top - source.top) * sy;
  const double width = cut.Width() * sx, height = cut.Height() * sy;
  const CGRect to = CGRectMake(float(left), -float(top + height), float(width), float(height));

  CGImageRef image = nullptr;
  CGDataProviderRef provider = nullptr;
  // The part is cut from the bitmap's image (its cached one, or the one of its pixels), so it
  // shares the pixels that image has made ready; cut before this context lets its own image go,
  // as the bitmap may be this one.
  if (IsSystem104OrLater() && bitmap.GetImage()) {
    image = CGImageCreateWithImageInRect(bitmap.GetImage(),
                                         CGRectMake(float(cut.left), float(cut.top), float(cut.Width()), float(cut.Height())));
  } else {
    // Either branch yields a reference of our own, the cached image's space by retaining it, so
    // the single release below balances both.
    CGColorSpaceRef space = bitmap.GetCachedImage() ? CGColorSpaceRetain(CGImageGetColorSpace(bitmap.GetCachedImage()))
                                                    : CGColorSpaceCreateDeviceRGB();
    const uint32_t offset = uint32_t(cut.left) * bitmap.GetBitsPerPixel() / 8;
    // Byte position of the cut's first pixel. With 32 bits per pixel and 256 bytes per row, left 3
    // and top 2 give 2 * 256 + 12 = 524.
    const size_t start = size_t(cut.top) * bitmap.GetRowBytes() + offset;
    // The data begins part-way into a row but ends at a row's end, hence the subtraction. For 4
    // rows that is 1024 - 12 = 1012, ending at byte 1536, the end of the sixth row.
    const size_t length = size_t(cut.Height()) * bitmap.GetRowBytes() - offset;
    // With no release callback the provider borrows the pixels, so the bitmap must keep them until
    // the drawing is done.
    provider = CGDataProviderCreateWithData(nullptr, bitmap.GetPixels() + start, length, nullptr);
    // The bitmap's full row size stays the stride, which makes each row skip the pixels outside
    // the cut.
    image = CGImageCreate(size_t(cut.Width()), size_t(cut.Height()), bitmap.GetBitsPerComponent(),
                          bitmap.GetBitsPerPixel(), bitmap.GetRowBytes(), space, bitmap.GetBitmapInfo(), provider,
                          nullptr, true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
  }
  WillPaint();
  {
    SavedState state(this);
    CGContextSetAlpha(mContext, alpha);
    if (image) CGContextDrawImage(mContext, to, image);
  }
  // Both releases accept null: the provider is null when the cut came from an existing image.
  CGImageRelease(image);
  CGDataProviderRelease(provider);
}

void ZDrawingContext::Translate(const ZPoint& by) { CGContextTranslateCTM(mContext, float(by.x), -float(by.y)); }

void ZDrawingContext::RotateAbout(const ZPoint& centre, float degrees) {
  CGAffineTransform t = CGAffineTransformIdentity;
  // Each step applies before the ones already in the transform, so points are first moved by minus
  // the centre, then rotated, then moved back. The angle is negated because y points up.
  t = CGAffineTransformTranslate(t, float(centre.x), -float(centre.y));
  t = CGAffineTransformRotate(t, float(degrees * (M_PI / -180)));
  t = CGAffineTransformTranslate(t, -float(centre.x), float(centre.y));
  CGContextConcatCTM(mContext, t);
}

void ZDrawingContext::Scale(float sx, float sy) {
  // SetLineWidth reads these factors, so scale first and set the width afterwards; a width already
  // set is not recomputed.
  mScaleX = sx;
  mScaleY = sy;
  CGContextScaleCTM(mContext, sx, sy);
}

void ZDrawingContext::ResetTransform() {
  mScaleX = mScaleY = 1.0f;
  // Quartz has no call to set the matrix outright, so multiplying by its inverse brings it back to
  // the identity.
  CGContextConcatCTM(mContext, CGAffineTransformInvert(CGContextGetCTM(mContext)));
}

void ZDrawingContext::SetContextFlag(bool) {}

void ZDrawingContext::SetAntialias(bool on) { CGContextSetShouldAntialias(mContext, on); }

void ZDrawingContext::SetLineWidth(int32_t width) {
  // Cancels the scaling of the larger axis: width 3 under a scale of (2, 1.5) is set as 1.5 and
  // comes out as 3 along x.
  CGContextSetLineWidth(mContext, float(width) / std::max(mScaleX, mScaleY));
}

void ZDrawingContext::SetLineCap(bool round, bool roundToo) {
  CGContextSetLineCap(mContext, round || roundToo ? kCGLineCapRound : kCGLineCapButt);
}

ZColor ZDrawingContext::GetForeColor() const { return mForeColor; }

// The colour goes to two places, Quartz for strokes and the ATSUI style for text. The returned
// status concerns the style alone.
OSStatus ZDrawingContext::SetForeColor(const ZColor& colour) {
  mForeColor = colour;
  const float r = colour.red / 255.0f, g = colour.green / 255.0f, b = colour.blue / 255.0f, a = colour.alpha / 255.0f;
  CGContextSetRGBStrokeColor(mContext, r, g, b, a);
  // Multiplying by 257 spreads a byte over the full 16 bits, so 255 becomes 65535. RGBColor has no
  // alpha, which the second attribute carries.
  RGBColor deep{uint16_t(colour.red * 257), uint16_t(colour.green * 257), uint16_t(colour.blue * 257)};
  ATSURGBAlphaColor rgba{r, g, b, a};
  ATSUAttributeTag tags[2] = {kATSUColorTag, kATSURGBAlphaColorTag};
  ByteCount sizes[2] = {sizeof(RGBColor), sizeof(ATSURGBAlphaColor)};
  ATSUAttributeValuePtr values[2] = {&deep, &rgba};
  return ATSUSetAttributes(mTextStyle, 2, tags, sizes, values);
}

ZColor ZDrawingContext::GetFillColor() const { return mFillColor; }

void ZDrawingContext::SetFillColor(const ZColor& colour) {
  mFillColor = colour;
  CGContextSetRGBFillColor(mContext, colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                           colour.alpha / 255.0f);
}

boost::shared_ptr<ZFont> ZDrawingContext::GetFont() const { return mFont; }

OSStatus ZDrawingContext::SetFont(const boost::shared_ptr<ZFont>& font) {
  mFont = font;
  // A null font is recorded, but the style is left alone, so text goes on in the previous font
  // while GetFont returns null.
  if (!font) return paramErr;
  unsigned char name[256] = {0};
  SInt16 fontNumber = 0;
  if (font->GetTypeface().GetPascalString(name)) GetFNum(name, &fontNumber);
  ATSUFontID fontId = 0;
  // The plain face is looked up here, and boldness is applied through the style attribute instead.
  ATSUFONDtoFontID(fontNumber, 0, &fontId);
  Fixed points = FixRatio(int16_t(font->GetHeight()), 1);
  Boolean isBold = font->IsBold();
  ATSUAttributeTag tags[3] = {kATSUFontTag, kATSUSizeTag, kATSUQDBoldfaceTag};
  ByteCount sizes[3] = {sizeof(ATSUFontID), sizeof(Fixed), sizeof(Boolean)};
  ATSUAttributeValuePtr values[3] = {&fontId, &points, &isBold};
  // Attributes not listed keep their values, so the text colour survives a change of font.
  return ATSUSetAttributes(mTextStyle, 3, tags, sizes, values);
}

int32_t ZDrawingContext::GetTextWidth(const ZString& text) {
  if (text.IsNull()) return 0;
  TextLayout layout(CharactersOf(text), mTextStyle);
  CGContextRef context = mContext;
  ATSUAttributeTag tag = kATSUCGContextTag;
  ByteCount size = sizeof(CGContextRef);
  ATSUAttributeValuePtr value = &context;
  ATSUSetLayoutControls(layout.Get(), 1, &tag, &size, &value);
  // Ink leaves out trailing spaces and side bearings, so the result can differ from the advance
  // that truncation uses.
  const Rect ink = layout.Ink();
  return ink.right - ink.left;
}

int32_t ZDrawingContext::GetTextHeight(const ZString& text) {
  if (text.IsNull()) return 0;
  TextLayout layout(CharactersOf(text), mTextStyle);
  uint32_t options = kIgnoreLeading;
  ATSUAttributeTag tag = kATSULineLayoutOptionsTag;
  ByteCount size = sizeof(options);
  ATSUAttributeValuePtr value = &options;
  ATSUSetLayoutControls(layout.Get(), 1, &tag, &size, &value);
  const Rect ink = layout.Ink();
  return ink.bottom - ink.top;
}

ZRect ZDrawingContext::MeasureWrappedText(const ZString& text, const ZRect& r, int32_t alignment) {
  ZRect measured = r;
  TextLayout layout(CharactersOf(text), mTextStyle);
  layout.SetLineControls(mContext, r.right - r.left, alignment);
  const std::vector<UniCharArrayOffset> breaks = layout.BreakLines(r.right - r.left);
  ATSUTextMeasurement advance, ascent, descent;
  layout.Bounds(&advance, &ascent, &descent);
  // Three lines with ascent 11 and descent 3 under a top of 40 give a bottom of 82. An empty text
  // counts as one line.
  measured.bottom = r.top + int32_t(breaks.size()) * Fix2Long(ascent + descent);
  return measured;
}

// DrawText alone acts on this flag; the measuring methods work on the uncut text.
void ZDrawingContext::SetTruncateText(bool truncate) { mTruncateText = truncate; }

// Quartz clips can only shrink, each intersecting the last, so wrap the call in a SavedState to
// get the wider area back.
void ZDrawingContext::ClipToRect(const ZRect& r) { CGContextClipToRect(mContext, QuartzRect(r)); }

void ZDrawingContext::ClipToPath(const ZPath& path) {
  CGContextAddPath(mContext, path.GetCGPath());
  CGContextClip(mContext);
}

void ZDrawingContext::ClipToRectShiftedUp(const ZRect& r) {
  CGContextClipToRect(mContext,
                      CGRectMake(float(r.left), 1.0f - float(r.bottom), float(r.right - r.left), float(r.bottom - r.top)));
}

void ZDrawingContext::BeginCGContext() {
  if (!mPort) return;
  // The sync lines the new context's origin up with the port's own, which SetOrigin may have
  // moved.
  if (QDBeginCGContext(mPort, &mContext) == noErr) SyncCGContextOriginWithPort(mContext, mPort);
}

OSStatus ZDrawingContext::EndCGContext() {
  // Without a port there is no pass to end: a bitmap keeps its context.
  if (!mPort) return paramErr;
  CGContextSynchronize(mContext);
  const OSStatus status = QDEndCGContext(mPort, &mContext);
  // QDEndCGContext gives the reference back, so the pointer is cleared to stop the destructor
  // releasing it again.
  mContext = nullptr;
  return status;
}

CGrafPtr ZDrawingContext::GetPort() const { return mPort; }

ZRect ZDrawingContext::GetBounds() const {
  if (!mPort) return ZRect();
  Rect bounds;
  GetPortBounds(mPort, &bounds);
  return ZRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void ZDrawingContext::FlipOrigin() {
  const ZRect bounds = GetBounds();
  // For a port 300 high, view y 0 lands at 300, the top, and view y 300 at 0, the bottom.
  // Translations add up, so call this once per pass.
  CGContextTranslateCTM(mContext, 0, float(bounds.bottom - bounds.top));
}

bool ZDrawingContext::ReservedQuery() { return false; }

void ZDrawingContext::ReservedHook() {}

void ZDrawingContext::SetZDC() { ZTHROW(-2, "Implement ZDrawingContext::SetZDC"); }

}  // namespace tarvo

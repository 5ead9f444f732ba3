// Text stand-in: the ATSUI subset (styles, text layouts, line breaking, measuring and drawing)
// on FreeType faces drawn through Cairo.
//
// Fonts: a QuickDraw family number stands for a family name. "Lucida Grande" (the system font,
// also family 0 and any unknown name) is drawn with DejaVu Sans, or Liberation Sans where that is
// missing; "Arial" with Liberation Sans, which has its metrics. A font file activated for the
// process (carbon::ActiveFonts) is found by its family name. An ATSUI font ID is the family number
// with the bold bit: bold draws the family's bold file, or an emboldened regular face.
//
// Metrics are unhinted and fractional, as ATSUI measures: ascent and descent are the font's, ink
// bounds are the glyphs' outlines. Lines break greedily: after the last space that keeps the line
// within its width, or inside a word that alone is wider; a line feed or carriage return always
// ends its line. Each layout has one style (the first run's).
//
// Thread rule: any thread; one style or layout is used by one thread at a time.
#pragma once

#include <cstdint>

#include "carbon/CarbonTypes.h"
#include "carbon/Files.h"
#include "quartz/CGContext.h"

typedef int32_t Fixed;  // 16.16
typedef int32_t Fract;  // 2.30
typedef Fixed ATSUTextMeasurement;
typedef uint32_t ATSUFontID;
typedef uint32_t ATSUAttributeTag;
typedef void* ATSUAttributeValuePtr;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;
typedef unsigned long UniCharArrayOffset;
typedef uint8_t Style;  // QuickDraw style bits: 0x01 bold, 0x02 italic, 0x04 underline, ...
typedef const unsigned char* ConstStr255Param;
typedef struct OpaqueATSUStyle* ATSUStyle;
typedef struct OpaqueATSUTextLayout* ATSUTextLayout;


enum : ATSUAttributeTag {
  // Layout controls.
  kATSULineWidthTag = 1,          // Fixed
  kATSULineFlushFactorTag = 5,    // Fract: 0 flush left, 0.5 centred, 1 flush right
  kATSULineLayoutOptionsTag = 7,  // UInt32
  kATSUCGContextTag = 32767,      // CGContextRef
  // Style attributes.
  kATSUQDBoldfaceTag = 256,       // Boolean
  kATSUQDItalicTag = 257,
  kATSUQDUnderlineTag = 258,
  kATSUQDCondensedTag = 259,
  kATSUQDExtendedTag = 260,
  kATSUFontTag = 261,             // ATSUFontID
  kATSUSizeTag = 262,             // Fixed points, above 0
  kATSUColorTag = 263,            // RGBColor
  kATSUVerticalCharacterTag = 265,  // UInt16; only 0 (horizontal)
  kATSURGBAlphaColorTag = 288,    // ATSURGBAlphaColor
};

enum : uint32_t { kATSLineIgnoreFontLeading = 0x400 };

enum : OSStatus {
  kATSUInvalidStyleErr = -8791,
  kATSUInvalidTextLayoutErr = -8792,
  kATSUInvalidAttributeValueErr = -8794,
  kATSUInvalidAttributeSizeErr = -8795,
  kATSUInvalidAttributeTagErr = -8796,
  kATSUInvalidFontErr = -8797,
  kATSUNoFontScalerAvailableErr = -8808,
};

struct ATSURGBAlphaColor {
  float red, green, blue, alpha;  // 0 to 1
};

inline Fixed FixRatio(int16_t numerator, int16_t denominator) {
  return denominator == 0 ? (numerator < 0 ? INT32_MIN : INT32_MAX)
                          : Fixed(int64_t(numerator) * 65536 / denominator);
}
inline Fixed Long2Fix(int32_t x) { return Fixed(uint32_t(x) << 16); }
// Rounds to the nearest integer, halves away from zero.
inline int32_t Fix2Long(Fixed x) { return x >= 0 ? (x + 0x8000) >> 16 : -((-x + 0x8000) >> 16); }
inline Fixed X2Fix(double x) { return Fixed(x * 65536.0 + (x < 0 ? -0.5 : 0.5)); }
inline double Fix2X(Fixed x) { return x / 65536.0; }

// The family number of a font name (a length-prefixed Mac OS Roman string); 0, the system font,
// for a name nobody knows.
void GetFNum(ConstStr255Param name, SInt16* familyID);
OSStatus ATSUFONDtoFontID(SInt16 family, Style style, ATSUFontID* font);

// A new style: the system font at 12 points, plain, black.
OSStatus ATSUCreateStyle(ATSUStyle* style);
OSStatus ATSUDisposeStyle(ATSUStyle style);
// Sets the attributes in order; one with a bad tag, size or value is skipped and its status
// answered after the others are set.
OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[], const ByteCount sizes[],
                           const ATSUAttributeValuePtr values[]);

// A layout over a copy of text[offset, offset + length) of a text of totalLength units.
OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset, UniCharCount length,
                                         UniCharCount totalLength, ItemCount numberOfRuns,
                                         const UniCharCount runLengths[], ATSUStyle styles[], ATSUTextLayout* layout);
OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout);
OSStatus ATSUSetLayoutControls(ATSUTextLayout layout, ItemCount count, const ATSUAttributeTag tags[],
                               const ByteCount sizes[], const ATSUAttributeValuePtr values[]);

// Breaks [start, start + length) into lines of at most lineWidth (the layout's line width when
// 0) and keeps the soft breaks; count may be null.
OSStatus ATSUBatchBreakLines(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length, Fixed lineWidth,
                             ItemCount* count);
// The soft breaks inside [start, start + length): the offsets where lines after the first begin.
// With maxCount 0 and a null array only the count is answered.
OSStatus ATSUGetSoftLineBreaks(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length,
                               ItemCount maxCount, UniCharArrayOffset breaks[], ItemCount* count);
// Before 0, after the advance of the text, ascent and descent of the font (positive).
OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length,
                                  ATSUTextMeasurement* before, ATSUTextMeasurement* after,
                                  ATSUTextMeasurement* ascent, ATSUTextMeasurement* descent);
// The inked pixels of the text with its baseline origin at (x, y), in QuickDraw coordinates (y
// down), rounded out to whole pixels; all zero for a text without ink.
OSStatus ATSUMeasureTextImage(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length,
                              ATSUTextMeasurement x, ATSUTextMeasurement y, Rect* inkBounds);
// Draws [start, start + length) as one line, its baseline origin at (x, y) in the user space of the
// layout's Quartz context, moved along the line width by the flush factor. Nothing without a
// context.
OSStatus ATSUDrawText(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length, ATSUTextMeasurement x,
                      ATSUTextMeasurement y);

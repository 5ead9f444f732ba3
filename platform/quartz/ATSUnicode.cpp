/*
 * Implements a part of the ATSUI text calls on FreeType and Cairo. A style holds font, size,
 * weight and colour along with a scaled font made from them; a layout holds its own copy of the
 * UTF-16 text, a borrowed style and the line settings. Breaking, measuring and drawing all take
 * their glyphs and advances from the layout's Shape, so they agree on widths. Font files and faces
 * come from a process-wide cache whose lock its users must hold. Font IDs, made from family
 * numbers, tie styles to the cache.
 */
#include "quartz/ATSUnicode.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "carbon/ATSFont.h"
#include "carbon/ActiveFonts.h"
#include "quartz/FontFileRecorder.h"
#include "quartz/QuartzCairo.h"

namespace {

struct Family {
  std::string name;
  std::string regular;  // font file paths (an activated font's key: FontCache::Activated); bold may be empty
  std::string bold;
};

// Family numbers: 1 and 2 are built in; an activated file is 1000 + its container.
constexpr SInt16 kSystemFamily = 1;
constexpr SInt16 kArialFamily = 2;
constexpr SInt16 kActivatedBase = 1000;

// Every look-up or opening of a font file, for quartz::FontFileRecorder.
std::atomic<uint64_t> fontFileTouches{0};

bool Exists(const std::string& path) {
  // Counted before the test, so looking for a file that does not exist is recorded too.
  ++fontFileTouches;
  return access(path.c_str(), R_OK) == 0;
}

// The first folder that has the file wins, and an empty result means none has it. Folder and name
// are joined as they are, so each folder must end in a slash.
std::string FontFile(const char* name) {
  for (const char* folder : carbon::kSystemFontFolders)
    if (Exists(std::string(folder) + name)) return std::string(folder) + name;
  return std::string();
}

// Process-wide FreeType library, families, faces and Cairo faces, each found or opened once and
// kept as long as the process: drawing text never goes to the file system for a font it has used.
class FontCache {
 public:
  // A function-local static is built on first use, and C++ makes that initialization happen once
  // even when threads race for it.
  static FontCache& Get() {
    static FontCache cache;
    return cache;
  }

  // Guards the maps below. The methods do not take it themselves, so the caller must hold it
  // around each call; a method that locked it again would deadlock, as std::mutex is not
  // recursive.
  std::mutex lock;

  // The files of a built-in family, looked for on its first use.
  const Family& BuiltIn(SInt16 number) {
    // The result is remembered even when no file was found, so an absent font is not searched for
    // again.
    auto found = builtIns_.find(number);
    if (found != builtIns_.end()) return found->second;
    Family family;
    if (number == kArialFamily) {
      family = Family{"Arial", FontFile("LiberationSans-Regular.ttf"), FontFile("LiberationSans-Bold.ttf")};
    } else {
      // The system family prefers DejaVu Sans and falls back to Liberation Sans, but keeps the
      // name Lucida Grande in both cases.
      std::string regular = FontFile("DejaVuSans.ttf");
      family = !regular.empty() ? Family{"Lucida Grande", regular, FontFile("DejaVuSans-Bold.ttf")}
                                : Family{"Lucida Grande", FontFile("LiberationSans-Regular.ttf"),
                                         FontFile("LiberationSans-Bold.ttf")};
    }
    // The reference stays valid while other families are added, because a std::map does not move
    // its elements.
    return builtIns_[number] = family;
  }

  // The key an activated font is known by, in place of a file's path: its container, which no
  // other activation has. Its face is made from the bytes read when it was activated.
  std::string Activated(const carbon::ActiveFont& font) {
    // The leading newline keeps these keys apart from file paths: container 5 becomes "\n5".
    const std::string key = "\n" + std::to_string(font.container);
    // emplace leaves an existing entry alone, so a face already built on the held bytes does not
    // lose them when the font is looked up again.
    activated_.emplace(key, font.bytes);
    return key;
  }

  // The family name of a font file, or empty when FreeType cannot read it.
  std::string FamilyNameOf(const std::string& path) {
    auto found = familyNames_.find(path);
    if (found != familyNames_.end()) return found->second;
    std::string name;
    // FreeType may leave family_name null, and a null must not reach the string. An unreadable
    // font is remembered with an empty name.
    if (FT_Face face = OpenFace(path)) name = face->family_name ? face->family_name : "";
    familyNames_[path] = name;
    return name;
  }

  bool FamilyOf(SInt16 number, Family* family) {
    // Every number below 1000 other than Arial's is answered with the system family, so family 7
    // gives the same files as family 1. It fails only when no regular file was found.
    if (number < kActivatedBase) {
      *family = BuiltIn(number == kArialFamily ? kArialFamily : kSystemFamily);
      return !family->regular.empty();
    }
    for (const carbon::ActiveFont& f : carbon::ActiveFonts::List()) {
      // The number is matched against the activated list each time: 1003 stands for container 3,
      // and it fails once that container is no longer listed.
      if (kActivatedBase + SInt16(f.container) != number) continue;
      // No bold file is known for an activated font, so a bold style has to embolden the regular
      // face. This succeeds even if FreeType cannot read the bytes; Face then returns null.
      const std::string key = Activated(f);
      *family = Family{FamilyNameOf(key), key, std::string()};
      return true;
    }
    return false;
  }

  // A Cairo face for the file; emboldened when asked. Null when the file cannot be read.
  cairo_font_face_t* Face(const std::string& path, bool embolden) {
    // Emboldening is a setting on the Cairo face itself, so the plain and the bold form need
    // separate entries. Both share one FreeType face.
    const std::string key = path + (embolden ? "\n+bold" : "");
    auto found = cairoFaces_.find(key);
    if (found != cairoFaces_.end()) return found->second;
    FT_Face face = OpenFace(path);
    cairo_font_face_t* cairoFace = nullptr;
    if (face) {
      // Cairo does not take ownership of the FreeType face, which must live as long as the Cairo
      // face. The cache never frees either one.
      cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
      if (embolden) cairo_ft_font_face_set_synthesize(cairoFace, CAIRO_FT_SYNTHESIZE_BOLD);
    }
    // A null is stored as well, so a file that failed once is not opened again.
    cairoFaces_[key] = cairoFace;
    return cairoFace;
  }

 private:
  FontCache() { FT_Init_FreeType(&library_); }

  FT_Face OpenFace(const std::string& path) {
    auto found = faces_.find(path);
    if (found != faces_.end()) return found->second;
    FT_Face face = nullptr;
    const auto bytes = activated_.find(path);
    // Activated keys are looked up first; anything else is taken as a file path.
    if (bytes != activated_.end()) {
      const std::string& held = *bytes->second;
      // FreeType reads from this memory for the life of the face and makes no copy, so activated_
      // must go on holding the bytes.
      if (!library_ || FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(held.data()),
                                          FT_Long(held.size()), 0, &face) != 0)
        face = nullptr;
    } else {
      // Only real file openings are counted; a face made from memory leaves the counter alone.
      ++fontFileTouches;
      if (!library_ || FT_New_Face(library_, path.c_str(), 0, &face) != 0) face = nullptr;
    }
    faces_[path] = face;
    return face;
  }

  FT_Library library_ = nullptr;
  std::map<SInt16, Family> builtIns_;
  std::map<std::string, FT_Face> faces_;
  // The bytes of each activated font, by its key: kept as long as its face, the process's.
  std::map<std::string, std::shared_ptr<const std::string>> activated_;
  std::map<std::string, std::string> familyNames_;
  std::map<std::string, cairo_font_face_t*> cairoFaces_;
};

// inkAdvance lets ATSUDrawText place a line by its visible part. With characters 6 wide, "ab" and
// two spaces have an advance of 24 but an inkAdvance of 12.
struct GlyphRun {
  std::vector<cairo_glyph_t> glyphs;  // x from the line's origin, y 0
  double advance = 0;                 // of the whole run
  double inkAdvance = 0;              // without trailing spaces and line ends
};

// 0x00A0 is the no-break space and 0x3000 the ideographic space.
bool IsSpace(UniChar c) { return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000; }
// 0x2028 is the Unicode line separator. Characters matched here end a line in ATSUBatchBreakLines
// and produce no glyph in Shape.
bool IsLineEnd(UniChar c) { return c == '\n' || c == '\r' || c == 0x2028; }

}  // namespace

// A font ID is the family number shifted left by one, with bold in the lowest bit: the system
// family is 2, bold Arial is 5. Code that changes font, size or bold must call Forget afterwards,
// or Scaled goes on returning the font made for the old values.
struct OpaqueATSUStyle {
  ATSUFontID font = ATSUFontID(kSystemFamily) << 1;
  double size = 12;
  bool bold = false;
  double rgba[4] = {0, 0, 0, 1};
  cairo_scaled_font_t* scaled = nullptr;  // for the font, size and bold above; made when first needed

  ~OpaqueATSUStyle() { Forget(); }
  void Forget() {
    if (scaled) cairo_scaled_font_destroy(scaled);
    // Cleared so that the next Scaled builds a new font and the destructor does not release the
    // old one twice.
    scaled = nullptr;
  }

  // The face and scaled font of this style (y down, size points per em); null when no face.
  cairo_scaled_font_t* Scaled() {
    if (scaled) return scaled;
    FontCache& cache = FontCache::Get();
    // The lock covers the shared cache only; the style's own fields have no lock.
    std::lock_guard<std::mutex> guard(cache.lock);
    Family family;
    if (!cache.FamilyOf(SInt16(font >> 1), &family)) return nullptr;
    // Bold can come from the style attribute or from the font ID; either is enough.
    const bool wantBold = bold || (font & 1);
    // A real bold file is used as it is; without one the regular face is emboldened.
    cairo_font_face_t* face = wantBold && !family.bold.empty() ? cache.Face(family.bold, false)
                                                               : cache.Face(family.regular, wantBold);
    if (!face) return nullptr;
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    // The scaled font is made without any device transform, so its measurements are in the same
    // units as the size.
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    // With metric hinting on, Cairo would round advances to whole pixels; off, they stay
    // fractional and add up exactly along the line.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    scaled = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    // Cairo reports failure through an object in an error state, not a null pointer, so the status
    // is checked and such an object dropped. The caller then gets null.
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) Forget();
    return scaled;
  }
};

// The style is borrowed and must outlive its use through the layout. Offsets count UTF-16 units
// from the start of the copied text.
struct OpaqueATSUTextLayout {
  std::vector<UniChar> text;
  ATSUStyle style = nullptr;  // not owned
  Fixed lineWidth = 0;
  bool hasLineWidth = false;
  Fract flush = 0;
  uint32_t options = 0;
  CGContextRef context = nullptr;  // not retained, as ATSUI does not
  std::vector<UniCharArrayOffset> breaks;

  // Glyphs of text[start, end) laid out along one line from x = 0.
  GlyphRun Shape(size_t start, size_t end) {
    GlyphRun run;
    cairo_scaled_font_t* font = style ? style->Scaled() : nullptr;
    // The end is clamped to the text, and an empty range or a style without a face gives an empty
    // run.
    end = std::min(end, text.size());
    if (!font || start >= end) return run;
    // Each successful lock needs the matching unlock below, so the loop must not return early.
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    if (!face) return run;
    double x = 0;
    for (size_t i = start; i < end; ++i) {
      uint32_t code = text[i];
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. A pair cut by the end of the range is not joined.
      if (code >= 0xD800 && code < 0xDC00 && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      if (IsLineEnd(UniChar(code))) continue;
      // FreeType gives glyph 0, the font's missing-character glyph, for a code the font does not
      // map.
      cairo_glyph_t glyph{FT_Get_Char_Index(face, code), x, 0};
      cairo_text_extents_t extents;
      cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
      // Each glyph moves the line on by its own advance only; no kerning is applied.
      x += extents.x_advance;
      run.glyphs.push_back(glyph);
      // Moved up to x only after a visible character, so trailing spaces do not count while spaces
      // between words do.
      if (!IsSpace(UniChar(code))) run.inkAdvance = x;
    }
    cairo_ft_scaled_font_unlock_face(font);
    run.advance = x;
    return run;
  }

  double Advance(size_t at) { return Shape(at, at + 1).advance; }
};

namespace {

// Applies one attribute and returns an error without changing the style if its size or value is
// wrong. The caller, ATSUSetAttributes, drops the scaled font afterwards where needed.
OSStatus SetStyleAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount size, const void* value) {
  auto sized = [size](ByteCount expected) { return size == expected; };
  switch (tag) {
    case kATSUFontTag: {
      if (!sized(4)) return kATSUInvalidAttributeSizeErr;
      ATSUFontID font;
      // The value comes as an untyped pointer, so it is copied out byte by byte and need not be
      // aligned.
      std::memcpy(&font, value, 4);
      Family family;
      FontCache& cache = FontCache::Get();
      std::lock_guard<std::mutex> guard(cache.lock);
      // The family is looked up before the ID is stored, so an unknown font leaves the style with
      // the one it had.
      if (!cache.FamilyOf(SInt16(font >> 1), &family)) return kATSUInvalidFontErr;
      style->font = font;
      return noErr;
    }
    case kATSUSizeTag: {
      if (!sized(4)) return kATSUInvalidAttributeSizeErr;
      Fixed points;
      std::memcpy(&points, value, 4);
      // Sizes are 16.16 fixed point, 0x000C0000 being 12 points. Zero and negative sizes are
      // refused.
      if (points <= 0) return kATSUInvalidAttributeValueErr;
      style->size = Fix2X(points);
      return noErr;
    }
    case kATSUQDBoldfaceTag:
      if (!sized(1)) return kATSUInvalidAttributeSizeErr;
      style->bold = *static_cast<const uint8_t*>(value) != 0;
      return noErr;
    case kATSUQDItalicTag:
    case kATSUQDUnderlineTag:
    case kATSUQDCondensedTag:
    case kATSUQDExtendedTag:
      return sized(1) ? OSStatus(noErr) : OSStatus(kATSUInvalidAttributeSizeErr);  // accepted; drawn plain
    case kATSUVerticalCharacterTag:
      return sized(2) ? OSStatus(noErr) : OSStatus(kATSUInvalidAttributeSizeErr);
    case kATSUColorTag: {
      if (!sized(sizeof(RGBColor))) return kATSUInvalidAttributeSizeErr;
      RGBColor c;
      std::memcpy(&c, value, sizeof c);
      style->rgba[0] = c.red / 65535.0, style->rgba[1] = c.green / 65535.0, style->rgba[2] = c.blue / 65535.0;
      // This colour type has no alpha, so setting it makes the style opaque again even after an
      // earlier alpha colour.
      style->rgba[3] = 1;
      return noErr;
    }
    case kATSURGBAlphaColorTag: {
      if (!sized(sizeof(ATSURGBAlphaColor))) return kATSUInvalidAttributeSizeErr;
      ATSURGBAlphaColor c;
      std::memcpy(&c, value, sizeof c);
      // These components are already fractions and need no scaling, unlike the 16-bit ones above.
      style->rgba[0] = c.red, style->rgba[1] = c.green, style->rgba[2] = c.blue, style->rgba[3] = c.alpha;
      return noErr;
    }
    default:
      return kATSUInvalidAttributeTagErr;
  }
}

bool InRange(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length) {
  // Comparing with what remains after start avoids adding start and length, which could wrap. With
  // 10 characters, start 8 and length 3, the test is 3 <= 2 and fails; start 10 with length 0
  // passes.
  return layout && start <= layout->text.size() && length <= layout->text.size() - start;
}

}  // namespace

void GetFNum(ConstStr255Param name, SInt16* familyID) {
  if (!familyID) return;
  *familyID = 0;
  if (!name) return;
  // The name is a Pascal string: its first byte is the length and the characters follow. A name
  // that matches nothing leaves the family number at 0.
  const std::string wanted(reinterpret_cast<const char*>(name + 1), name[0]);
  if (wanted == "Lucida Grande") {
    *familyID = kSystemFamily;
    return;
  }
  if (wanted == "Arial") {
    *familyID = kArialFamily;
    return;
  }
  FontCache& cache = FontCache::Get();
  std::lock_guard<std::mutex> guard(cache.lock);
  for (const carbon::ActiveFont& f : carbon::ActiveFonts::List()) {
    // Activated registers the font's bytes under its key first, so the name is read from memory.
    // The first listed font with the wanted name wins.
    if (cache.FamilyNameOf(cache.Activated(f)) == wanted) {
      *familyID = SInt16(kActivatedBase + SInt16(f.container));
      return;
    }
  }
}

OSStatus ATSUFONDtoFontID(SInt16 family, Style style, ATSUFontID* font) {
  if (!font) return paramErr;
  // Family 0 stands for the system font, as in QuickDraw.
  const SInt16 number = family == 0 ? kSystemFamily : family;
  Family found;
  FontCache& cache = FontCache::Get();
  std::lock_guard<std::mutex> guard(cache.lock);
  // Only the bold bit of the style goes into the ID, so Arial with bold gives 2 << 1 | 1 = 5. The
  // cast to 16 unsigned bits keeps a negative number from spreading into the upper bits.
  if (!cache.FamilyOf(number, &found)) return kATSUInvalidFontErr;
  *font = ATSUFontID(uint16_t(number)) << 1 | (style & 0x01);
  return noErr;
}

OSStatus ATSUCreateStyle(ATSUStyle* style) {
  if (!style) return paramErr;
  *style = new OpaqueATSUStyle;
  return noErr;
}

OSStatus ATSUDisposeStyle(ATSUStyle style) {
  if (!style) return kATSUInvalidStyleErr;
  // The destructor also releases the scaled font. A layout that still points to this style must
  // not be used for measuring or drawing any more.
  delete style;
  return noErr;
}

OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[], const ByteCount sizes[],
                           const ATSUAttributeValuePtr values[]) {
  if (!style) return kATSUInvalidStyleErr;
  if (count > 0 && (!tags || !sizes || !values)) return paramErr;
  // Kept for comparison after the loop, because an attribute may be set to the value it already
  // had.
  const ATSUFontID font = style->font;
  const double size = style->size;
  const bool bold = style->bold;
  OSStatus status = noErr;
  for (ItemCount i = 0; i < count; ++i) {
    // A failing attribute does not stop the ones after it; all are tried and the first error is
    // returned.
    const OSStatus one = values[i] ? SetStyleAttribute(style, tags[i], sizes[i], values[i]) : paramErr;
    if (one != noErr && status == noErr) status = one;
  }
  // The scaled font depends on the font, the size and the weight; a colour leaves it as it is.
  if (style->font != font || style->size != size || style->bold != bold) style->Forget();
  return status;
}

OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset, UniCharCount length,
                                         UniCharCount totalLength, ItemCount numberOfRuns, const UniCharCount[],
                                         ATSUStyle styles[], ATSUTextLayout* layout) {
  if (!layout || (length > 0 && !text) || offset + length > totalLength) return paramErr;
  auto* made = new OpaqueATSUTextLayout;
  // The layout keeps its own copy, so the caller's buffer is not needed afterwards. The character
  // at offset becomes the layout's offset 0.
  if (length > 0) made->text.assign(text + offset, text + offset + length);
  // One style serves the whole text: the first of the list, whatever the number of runs.
  made->style = numberOfRuns > 0 && styles ? styles[0] : nullptr;
  *layout = made;
  return noErr;
}

OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  // The style and the graphics context are not owned and stay as they are.
  delete layout;
  return noErr;
}

OSStatus ATSUSetLayoutControls(ATSUTextLayout layout, ItemCount count, const ATSUAttributeTag tags[],
                               const ByteCount sizes[], const ATSUAttributeValuePtr values[]) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  if (count > 0 && (!tags || !sizes || !values)) return paramErr;
  OSStatus status = noErr;
  // As with style attributes, each control is tried and the first error is returned. A known tag
  // with the wrong size is reported as an invalid tag.
  for (ItemCount i = 0; i < count; ++i) {
    OSStatus one = noErr;
    if (!values[i]) {
      one = paramErr;
    } else if (tags[i] == kATSULineWidthTag && sizes[i] == 4) {
      std::memcpy(&layout->lineWidth, values[i], 4);
      layout->hasLineWidth = true;
    } else if (tags[i] == kATSULineFlushFactorTag && sizes[i] == 4) {
      std::memcpy(&layout->flush, values[i], 4);
    } else if (tags[i] == kATSULineLayoutOptionsTag && sizes[i] == 4) {
      std::memcpy(&layout->options, values[i], 4);
    } else if (tags[i] == kATSUCGContextTag && sizes[i] == sizeof(CGContextRef)) {
      std::memcpy(&layout->context, values[i], sizeof(CGContextRef));
    } else {
      one = kATSUInvalidAttributeTagErr;
    }
    if (one != noErr && status == noErr) status = one;
  }
  return status;
}

// Breaks a range into lines greedily and stores the breaks in the layout. With characters 10 wide
// and a width of 35, "ab cde" reaches 30 after the space; "c" would make 40, so the line breaks at
// offset 3 and "cde" fits on the next one.
OSStatus ATSUBatchBreakLines(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length, Fixed lineWidth,
                             ItemCount* count) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  if (!InRange(layout, start, length)) return paramErr;
  // A positive width in the call wins over the one set on the layout.
  const double width = Fix2X(lineWidth > 0 ? lineWidth : layout->lineWidth);
  const size_t end = start + length;
  std::vector<UniCharArrayOffset> breaks;
  size_t pos = start;
  while (pos < end) {
    size_t lineEnd = end;
    size_t afterSpace = pos;  // where the line may end after its last space; pos when none
    double x = 0;
    for (size_t i = pos; i < end; ++i) {
      const UniChar c = layout->text[i];
      if (IsLineEnd(c)) {
        // The line-end character belongs to the line it closes, so the next line starts after it.
        lineEnd = i + 1;
        break;
      }
      const double advance = layout->Advance(i);
      if (IsSpace(c)) {
        // Spaces may hang past the line's end.
        x += advance;
        afterSpace = i + 1;
        continue;
      }
      // Requiring i > pos gives each line at least one character, even one wider than the line;
      // otherwise pos would stand still and the loop would not end.
      if (x + advance > width && i > pos) {
        // Without a space in the line the break falls inside the word: "abcde" in the same width
        // breaks at offset 3.
        lineEnd = afterSpace > pos ? afterSpace : i;
        break;
      }
      x += advance;
    }
    // The end of the range is not stored as a break, even when the text ends in a line-end
    // character.
    if (lineEnd >= end) break;
    breaks.push_back(lineEnd);
    pos = lineEnd;
  }
  // Breaks outside the range are kept.
  std::vector<UniCharArrayOffset> kept;
  for (UniCharArrayOffset b : layout->breaks)
    if (b <= start || b >= end) kept.push_back(b);
  kept.insert(kept.end(), breaks.begin(), breaks.end());
  // The new breaks were appended behind the kept ones, and ATSUGetSoftLineBreaks hands them out in
  // stored order.
  std::sort(kept.begin(), kept.end());
  layout->breaks = kept;
  // Counts only the breaks found by this call, not those kept from other ranges.
  if (count) *count = breaks.size();
  return noErr;
}

OSStatus ATSUGetSoftLineBreaks(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length,
                               ItemCount maxCount, UniCharArrayOffset breaks[], ItemCount* count) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  if (!InRange(layout, start, length)) return paramErr;
  ItemCount n = 0;
  for (UniCharArrayOffset b : layout->breaks) {
    // Only breaks strictly inside the range are reported; one at its start or end is left out.
    if (b <= start || b >= start + length) continue;
    if (breaks && n < maxCount) breaks[n] = b;
    ++n;
  }
  // Without an array, or with room for none, the count is the full number, so a caller can ask
  // first and then allocate. Otherwise it is the number stored.
  if (count) *count = breaks && maxCount > 0 ? std::min(n, maxCount) : n;
  return noErr;
}

OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length,
                                  ATSUTextMeasurement* before, ATSUTextMeasurement* after,
                                  ATSUTextMeasurement* ascent, ATSUTextMeasurement* descent) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  if (!InRange(layout, start, length)) return paramErr;
  cairo_scaled_font_t* font = layout->style ? layout->style->Scaled() : nullptr;
  if (!font) return kATSUNoFontScalerAvailableErr;
  cairo_font_extents_t extents;
  // Ascent and descent come from the font as a whole and do not depend on the characters in the
  // range.
  cairo_scaled_font_extents(font, &extents);
  if (before) *before = 0;
  // The full advance, trailing spaces included.
  if (after) *after = X2Fix(layout->Shape(start, start + length).advance);
  if (ascent) *ascent = X2Fix(extents.ascent);
  if (descent) *descent = X2Fix(extents.descent);
  return noErr;
}

OSStatus ATSUMeasureTextImage(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length,
                              ATSUTextMeasurement x, ATSUTextMeasurement y, Rect* inkBounds) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  if (!inkBounds || !InRange(layout, start, length)) return paramErr;
  *inkBounds = Rect{0, 0, 0, 0};
  const GlyphRun run = layout->Shape(start, start + length);
  cairo_scaled_font_t* font = layout->style ? layout->style->Scaled() : nullptr;
  // Text without glyphs, or with nothing visible such as blanks, succeeds with an empty rectangle.
  if (!font || run.glyphs.empty()) return noErr;
  cairo_text_extents_t ink;
  cairo_scaled_font_glyph_extents(font, run.glyphs.data(), int(run.glyphs.size()), &ink);
  if (ink.width <= 0 || ink.height <= 0) return noErr;
  const double ox = Fix2X(x), oy = Fix2X(y);
  // Rounded outwards so that partly covered pixels are inside: a left edge of 3.2 becomes 3 and a
  // right edge of 10.1 becomes 11. Here y runs down, so a baseline at 20 with a y bearing of -9
  // gives a top of 11.
  inkBounds->left = int16_t(std::floor(ox + ink.x_bearing));
  inkBounds->top = int16_t(std::floor(oy + ink.y_bearing));
  inkBounds->right = int16_t(std::ceil(ox + ink.x_bearing + ink.width));
  inkBounds->bottom = int16_t(std::ceil(oy + ink.y_bearing + ink.height));
  return noErr;
}

OSStatus ATSUDrawText(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length, ATSUTextMeasurement x,
                      ATSUTextMeasurement y) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  if (!InRange(layout, start, length)) return paramErr;
  cairo_t* cr = quartz::CairoOf(layout->context);
  cairo_scaled_font_t* font = layout->style ? layout->style->Scaled() : nullptr;
  // With no context or no usable font nothing is drawn, and the call still succeeds.
  if (!cr || !font) return noErr;
  GlyphRun run = layout->Shape(start, start + length);
  if (run.glyphs.empty()) return noErr;
  // With a line width of 200, ink of 80 and a flush factor of 0x20000000, which is one half, the
  // start moves right by (200 - 80) * 0.5 = 60.
  double originX = Fix2X(x);
  // The line's ink sits along the line width by the flush factor (2.30 fixed point).
  if (layout->hasLineWidth) originX += (Fix2X(layout->lineWidth) - run.inkAdvance) * (layout->flush / 1073741824.0);
  const double originY = Fix2X(y);
  // The glyphs' ink in user space (y up), for the pixels the drawing may touch.
  cairo_text_extents_t ink;
  cairo_scaled_font_glyph_extents(font, run.glyphs.data(), int(run.glyphs.size()), &ink);
  // Cairo's extents run down and user space runs up, so the y values are negated. With a baseline
  // at 100, a y bearing of -9 and a height of 12, the ink lies between 97 and 109.
  const quartz::DeviceBox box = quartz::BoxOfUserExtents(layout->context, originX + ink.x_bearing,
                                                         originY - ink.y_bearing - ink.height,
                                                         originX + ink.x_bearing + ink.width, originY - ink.y_bearing);
  quartz::Record(layout->context, "text");
  // EndPaint must follow with the same box, so nothing between the two may return early.
  quartz::BeginPaint(layout->context, box);
  cairo_save(cr);
  // Glyphs are laid out y down from the baseline; Quartz user space has y up.
  cairo_translate(cr, originX, originY);
  // Turns the y axis over around the baseline; without it the glyphs would come out upside down.
  cairo_scale(cr, 1, -1);
  cairo_set_font_face(cr, cairo_scaled_font_get_font_face(font));
  cairo_set_font_size(cr, layout->style->size);
  cairo_font_options_t* options = cairo_font_options_create();
  // The drawing uses the face, size and hinting options of the measured font, so the glyphs land
  // where Shape placed them.
  cairo_scaled_font_get_font_options(font, options);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  const double* rgba = layout->style->rgba;
  // The style's own alpha is multiplied by the context's, so a half-transparent colour in a
  // half-transparent context is drawn at a quarter.
  cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3] * quartz::GlobalAlpha(layout->context));
  cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
  cairo_restore(cr);
  quartz::EndPaint(layout->context, box);
  return noErr;
}

namespace quartz {

uint64_t FontFileRecorder::Count() { return fontFileTouches.load(); }

// Restarts the count but leaves the font cache filled, so fonts already in use add nothing to the
// new count.
void FontFileRecorder::Reset() { fontFileTouches.store(0); }

}  // namespace quartz

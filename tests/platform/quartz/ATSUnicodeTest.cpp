// The text stand-in: which faces names reach, their metrics, greedy line breaking, ink bounds
// against the pixels drawn, a new style's defaults and fonts found once.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "carbon/ATSFont.h"
#include "quartz/ATSUnicode.h"
#include "quartz/FontFileRecorder.h"

namespace {

std::vector<unsigned char> Pascal(const std::string& s) {
  std::vector<unsigned char> p(s.size() + 1);
  p[0] = static_cast<unsigned char>(s.size());
  std::memcpy(p.data() + 1, s.data(), s.size());
  return p;
}

SInt16 FamilyOf(const std::string& name) {
  SInt16 family = -1;
  GetFNum(Pascal(name).data(), &family);
  return family;
}

std::vector<UniChar> Units(const std::string& ascii) { return std::vector<UniChar>(ascii.begin(), ascii.end()); }

// A style of one family and size, and layouts over texts in it.
class Styled {
 public:
  Styled(const std::string& family, double points) {
    ATSUCreateStyle(&style);
    ATSUFontID font = 0;
    EXPECT_EQ(ATSUFONDtoFontID(FamilyOf(family), 0, &font), noErr) << family;
    Fixed size = X2Fix(points);
    ATSUAttributeTag tags[2] = {kATSUFontTag, kATSUSizeTag};
    ByteCount sizes[2] = {sizeof font, sizeof size};
    ATSUAttributeValuePtr values[2] = {&font, &size};
    EXPECT_EQ(ATSUSetAttributes(style, 2, tags, sizes, values), noErr);
  }
  ~Styled() {
    for (ATSUTextLayout l : layouts) ATSUDisposeTextLayout(l);
    ATSUDisposeStyle(style);
  }
  ATSUTextLayout Layout(const std::string& text) {
    texts.push_back(Units(text));
    ATSUTextLayout layout = nullptr;
    const UniCharCount length = UniCharCount(text.size());
    ATSUCreateTextLayoutWithTextPtr(texts.back().data(), 0, length, length, 1, &length, &style, &layout);
    layouts.push_back(layout);
    return layout;
  }
  double Advance(const std::string& text) {
    ATSUTextMeasurement before, after, ascent, descent;
    ATSUGetUnjustifiedBounds(Layout(text), 0, UniCharCount(text.size()), &before, &after, &ascent, &descent);
    return Fix2X(after);
  }
  std::vector<UniCharArrayOffset> Breaks(const std::string& text, double width) {
    ATSUTextLayout layout = Layout(text);
    ItemCount count = 0;
    EXPECT_EQ(ATSUBatchBreakLines(layout, 0, UniCharCount(text.size()), X2Fix(width), &count), noErr);
    std::vector<UniCharArrayOffset> breaks(count);
    ATSUGetSoftLineBreaks(layout, 0, UniCharCount(text.size()), count, breaks.data(), &count);
    return breaks;
  }

  ATSUStyle style = nullptr;
  std::vector<std::vector<UniChar>> texts;
  std::vector<ATSUTextLayout> layouts;
};

TEST(FontNames, ArialAndTheSystemFontAreBuiltInAndUnknownNamesGiveTheSystemFont) {
  EXPECT_GT(FamilyOf("Arial"), 0);
  EXPECT_GT(FamilyOf("Lucida Grande"), 0);
  EXPECT_NE(FamilyOf("Arial"), FamilyOf("Lucida Grande"));
  EXPECT_EQ(FamilyOf("No Such Face"), 0);
  ATSUFontID plain = 0, heavy = 0;
  EXPECT_EQ(ATSUFONDtoFontID(0, 0, &plain), noErr);
  EXPECT_EQ(ATSUFONDtoFontID(0, 0x01, &heavy), noErr);
  EXPECT_NE(plain, heavy);
  EXPECT_EQ(ATSUFONDtoFontID(31000, 0, &plain), kATSUInvalidFontErr);
}

TEST(FontNames, ArialIsDrawnWithAFaceOfItsOwnMetrics) {
  // Units per em 2048: ascent 1854, descent 434, "H" advances 1479.
  Styled arial("Arial", 20);
  ATSUTextMeasurement before, after, ascent, descent;
  ATSUGetUnjustifiedBounds(arial.Layout("H"), 0, 1, &before, &after, &ascent, &descent);
  EXPECT_NEAR(Fix2X(ascent), 20 * 1854 / 2048.0, 0.01);
  EXPECT_NEAR(Fix2X(descent), 20 * 434 / 2048.0, 0.01);
  EXPECT_NEAR(Fix2X(after), 20 * 1479 / 2048.0, 0.01);
}

TEST(FontNames, AFontFileActivatedForTheProcessIsFoundByItsFamilyName) {
  const char* path = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
  FSRef ref;
  FSSpec spec{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr), noErr);
  FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
  EXPECT_EQ(FamilyOf("Liberation Serif"), 0);
  ATSFontContainerRef container = 0;
  ASSERT_EQ(ATSFontActivateFromFileSpecification(&spec, kATSFontContextLocal, kATSFontFormatUnspecified, nullptr,
                                                 kATSOptionFlagsDefault, &container),
            noErr);
  const SInt16 serif = FamilyOf("Liberation Serif");
  EXPECT_GT(serif, 0);
  EXPECT_NE(serif, FamilyOf("Arial"));
  {
    Styled face("Liberation Serif", 12), arial("Arial", 12);
    EXPECT_GT(face.Advance("mmmm"), 0);
    EXPECT_NE(face.Advance("mmmm"), arial.Advance("mmmm"));
  }
  ATSFontDeactivate(container, nullptr, kATSOptionFlagsDefault);
  EXPECT_EQ(FamilyOf("Liberation Serif"), 0);
}

TEST(LineBreaking, BreaksGreedilyAfterSpacesInsideLongWordsAndAtLineEnds) {
  Styled arial("Arial", 12);
  const double word = arial.Advance("word"), space = arial.Advance(" ");
  struct Row {
    std::string text;
    double width;
    std::vector<UniCharArrayOffset> breaks;
  } rows[] = {
      {"word word word", 3 * word + 2 * space + 1, {}},
      {"word word word", 2 * word + space + 1, {10}},     // the trailing space hangs
      {"word word word", word + 1, {5, 10}},
      {"word word word", 2 * word + 0.5 * space, {5, 10}},
      {"wordwordword", word + 1, {4, 8}},                  // a word wider than the line is cut
      {"word\nword", 1000, {5}},
      {"", 10, {}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(arial.Breaks(row.text, row.width), row.breaks) << "\"" << row.text << "\" in " << row.width;
}

TEST(TextImage, InkBoundsSitAroundTheBaselineOriginInQuickDrawCoordinates) {
  Styled arial("Arial", 20);
  Rect ink{};
  EXPECT_EQ(ATSUMeasureTextImage(arial.Layout("H"), 0, 1, X2Fix(100), X2Fix(50), &ink), noErr);
  // A capital stands on the baseline (y 50) and rises about 0.72 em above it.
  EXPECT_EQ(ink.bottom, 50);
  EXPECT_NEAR(ink.top, 50 - 14.3, 1.01);
  EXPECT_GE(ink.left, 100);
  EXPECT_LT(ink.right, 100 + 15);
  EXPECT_EQ(ATSUMeasureTextImage(arial.Layout("   "), 0, 3, 0, 0, &ink), noErr);
  EXPECT_EQ(ink.right - ink.left, 0);
}

// A bitmap context of its own zeroed buffer, premultiplied RGBA, rows from the top.
struct Canvas {
  Canvas(int width, int height) : width(width), height(height), pixels(size_t(width) * height * 4, 0) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    context = CGBitmapContextCreate(pixels.data(), size_t(width), size_t(height), 8, size_t(width) * 4, rgb,
                                    kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(rgb);
  }
  ~Canvas() { CGContextRelease(context); }
  uint8_t Alpha(int x, int y) const { return pixels[(size_t(y) * width + x) * 4 + 3]; }
  // Makes this canvas the one the layout draws into.
  OSStatus Receive(ATSUTextLayout layout) {
    ATSUAttributeTag tag = kATSUCGContextTag;
    ByteCount size = sizeof context;
    ATSUAttributeValuePtr value = &context;
    return ATSUSetLayoutControls(layout, 1, &tag, &size, &value);
  }

  int width, height;
  std::vector<uint8_t> pixels;
  CGContextRef context;
};

// The ink rectangle ATSUMeasureTextImage answers is where drawing puts paint: every painted pixel
// lies inside it and paint reaches each of its edges' pixel rows and columns.
TEST(TextImage, InkBoundsAreThePixelsTheDrawnTextPaints) {
  struct Row {
    const char* family;
    double points;
    const char* text;
  } rows[] = {{"Arial", 20, "Hg"}, {"Arial", 9, "INPUT PITCH"}, {"Lucida Grande", 12, "Upper (E4 - D#7)"},
              {"Lucida Grande", 30, "j."}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.family) + " " + row.text);
    Styled styled(row.family, row.points);
    Canvas canvas(200, 60);
    const std::string text = row.text;
    ATSUTextLayout layout = styled.Layout(text);
    ASSERT_EQ(canvas.Receive(layout), noErr);
    // Baseline origin at QuickDraw (10, 40): Quartz y = height - 40 on this context.
    ASSERT_EQ(ATSUDrawText(layout, 0, UniCharCount(text.size()), X2Fix(10), X2Fix(canvas.height - 40)), noErr);
    Rect ink{};
    ASSERT_EQ(ATSUMeasureTextImage(layout, 0, UniCharCount(text.size()), X2Fix(10), X2Fix(40), &ink), noErr);
    int left = canvas.width, top = canvas.height, right = 0, bottom = 0;
    for (int y = 0; y < canvas.height; ++y)
      for (int x = 0; x < canvas.width; ++x)
        if (canvas.Alpha(x, y) > 0) {
          left = std::min(left, x), right = std::max(right, x + 1);
          top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
    ASSERT_LT(left, right) << "nothing drawn";
    EXPECT_GE(left, ink.left);
    EXPECT_LE(right, ink.right);
    EXPECT_GE(top, ink.top);
    EXPECT_LE(bottom, ink.bottom);
    // Rounded out to whole pixels, the rectangle is at most the faintest antialiased pixel bigger.
    EXPECT_LE(left - ink.left, 1);
    EXPECT_LE(ink.right - right, 1);
    EXPECT_LE(top - ink.top, 1);
    EXPECT_LE(ink.bottom - bottom, 1);
  }
}

// A new style is the system font at 12 points, plain and black, as the drawing context assumes
// when it makes its text style.
TEST(TextStyles, ANewStyleIsTheSystemFontAtTwelvePointsInBlack) {
  ATSUStyle fresh = nullptr;
  ASSERT_EQ(ATSUCreateStyle(&fresh), noErr);
  Styled system("Lucida Grande", 12);
  std::vector<UniChar> text = Units("Hg");
  ATSUTextLayout layout = nullptr;
  UniCharCount length = 2;
  ATSUCreateTextLayoutWithTextPtr(text.data(), 0, 2, 2, 1, &length, &fresh, &layout);
  ATSUTextMeasurement before, after, ascent, descent;
  ASSERT_EQ(ATSUGetUnjustifiedBounds(layout, 0, 2, &before, &after, &ascent, &descent), noErr);
  ATSUTextLayout reference = system.Layout("Hg");
  ATSUTextMeasurement before12, after12, ascent12, descent12;
  ATSUGetUnjustifiedBounds(reference, 0, 2, &before12, &after12, &ascent12, &descent12);
  EXPECT_EQ(after, after12);
  EXPECT_EQ(ascent, ascent12);
  EXPECT_EQ(descent, descent12);
  Canvas canvas(40, 20);
  canvas.Receive(layout);
  ATSUDrawText(layout, 0, 2, X2Fix(2), X2Fix(6));
  bool black = false;
  for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
    if (canvas.pixels[i + 3] == 0) continue;
    EXPECT_EQ(canvas.pixels[i] | canvas.pixels[i + 1] | canvas.pixels[i + 2], 0) << "black text";
    black = true;
  }
  EXPECT_TRUE(black);
  ATSUDisposeTextLayout(layout);
  ATSUDisposeStyle(fresh);
}

// Fonts and their faces are found once and kept: after a first use, making styles, switching
// their font, size, weight and colour, measuring and drawing go to no font file. Before, every
// font look-up probed the font folders again (six files each) and every colour change made the
// scaled font anew, looking its files up once more.
TEST(TextStyles, FontsAreFoundOnceAndNoFontFileIsTouchedAgain) {
  auto use = [] {
    for (const char* family : {"Arial", "Lucida Grande", "No Such Face"}) {
      for (double points : {9.0, 12.0}) {
        Styled styled(family, points);
        Boolean bold = 1;
        RGBColor red{65535, 0, 0};
        ATSUAttributeTag tags[2] = {kATSUQDBoldfaceTag, kATSUColorTag};
        ByteCount sizes[2] = {1, sizeof red};
        ATSUAttributeValuePtr values[2] = {&bold, &red};
        styled.Advance("Range");
        ATSUSetAttributes(styled.style, 2, tags, sizes, values);
        Canvas canvas(60, 20);
        ATSUTextLayout layout = styled.Layout("Range");
        canvas.Receive(layout);
        ATSUDrawText(layout, 0, 5, X2Fix(1), X2Fix(5));
        styled.Breaks("Range Range", 20);
      }
    }
  };
  use();  // the first use may find and open files
  quartz::FontFileRecorder::Reset();
  use();
  use();
  EXPECT_EQ(quartz::FontFileRecorder::Count(), 0u);
}

TEST(TextStyles, AttributesWithABadSizeOrValueAreSkippedAndReported) {
  ATSUStyle style = nullptr;
  ATSUCreateStyle(&style);
  Fixed negative = Long2Fix(-1);
  Boolean yes = 1;
  ATSUAttributeTag tags[2] = {kATSUSizeTag, kATSUQDBoldfaceTag};
  ByteCount sizes[2] = {sizeof negative, sizeof yes};
  ATSUAttributeValuePtr values[2] = {&negative, &yes};
  EXPECT_EQ(ATSUSetAttributes(style, 2, tags, sizes, values), kATSUInvalidAttributeValueErr);
  sizes[1] = 4;
  EXPECT_EQ(ATSUSetAttributes(style, 2, tags, sizes, values), kATSUInvalidAttributeValueErr);
  EXPECT_EQ(ATSUSetAttributes(nullptr, 2, tags, sizes, values), kATSUInvalidStyleErr);
  ATSUDisposeStyle(style);
}

}  // namespace

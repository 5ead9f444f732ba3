// The artwork: every picture a resource names is drawn by the generator, and a drawn picture
// reaches the screen upright through the bundles and ZBitmap.
#include <dirent.h>

#include <boost/shared_ptr.hpp>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Artwork.h"
#include "DrawingSupport.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "corefoundation/CFBundle.h"

using tarvo::ZApp;
using tarvo::ZBitmap;
using tarvo::ZString;
using tarvo::test::Pixel;
using tarvo::test::PixelAt;
using tarvo::test::TempFolder;
using tarvo::test::TestBundle;

namespace {

// The picture names an XML text refers to: `bitmap` elements by `id`, `bgbitmap` and
// `backgrndbitmap` elements by `resource`, and any "menubitmap" attribute.
std::set<std::string> PictureNames(const std::string& xml) {
  std::set<std::string> names;
  auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // The next search starts one past this '<', not where the tag's scan stopped, so a tag whose
  // attributes break off does not hide the tags after it.
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    size_t i = at + 1;
    const size_t nameStart = i;
    while (i < xml.size() && isName(xml[i])) ++i;
    const std::string element = xml.substr(nameStart, i - nameStart);
    // Closing tags, declarations and XML comments have '/', '?' or '!' after the '<', which leaves
    // the name empty.
    if (element.empty()) continue;
    // Attributes up to the end of the tag: name = "value", separated by white space.
    while (i < xml.size() && xml[i] != '>') {
      while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
      const size_t attributeStart = i;
      while (i < xml.size() && isName(xml[i])) ++i;
      const std::string attribute = xml.substr(attributeStart, i - attributeStart);
      // A character no name can hold, such as the slash before a closing bracket, is stepped over
      // alone; without that step the loop would stand still on it.
      if (attribute.empty()) {
        ++i;
        continue;
      }
      while (i < xml.size() && (std::isspace(static_cast<unsigned char>(xml[i])) || xml[i] == '=')) ++i;
      // Only a value in double quotes is read. The loop still moves on otherwise, because the
      // attribute's name has already advanced i.
      if (i >= xml.size() || xml[i] != '"') continue;
      const size_t close = xml.find('"', i + 1);
      // No closing quote: the rest of this tag is given up, and the names found before it stay.
      if (close == std::string::npos) break;
      const std::string value = xml.substr(i + 1, close - i - 1);
      // Going on after the closing quote keeps a '>' inside a value from ending the tag.
      i = close + 1;
      // Element and attribute must match: on a bitmap, type="on" is dropped and id="KnobOn.png" is
      // kept, while an id on a view is no picture. menubitmap counts on whatever element carries
      // it.
      if ((element == "bitmap" && attribute == "id") ||
          ((element == "bgbitmap" || element == "backgrndbitmap") && attribute == "resource") ||
          attribute == "menubitmap")
        names.insert(value);
    }
  }
  return names;
}

// A set folds repeated names into one, so this answers only whether a name is drawn; repeats are
// caught by the uniqueness test below.
std::set<std::string> Drawn() {
  std::set<std::string> names;
  for (const tarvo::artwork::Picture& p : tarvo::artwork::Pictures()) names.insert(p.name);
  return names;
}

TEST(PictureNames, AreFoundInEveryKindOfReference) {
  struct Row {
    const char* xml;
    std::set<std::string> names;
  } rows[] = {
      {"<bitmap type=\"on\" id=\"KnobOn.png\"/>", {"KnobOn.png"}},
      {"<bgbitmap resource=\"Panel.png\" style=\"3\">", {"Panel.png"}},
      {"<backgrndbitmap style=\"1\" resource=\"Back.png\"></backgrndbitmap>", {"Back.png"}},
      {"<menuitem name=\"Open\" menubitmap=\"Open.png\"/>", {"Open.png"}},
      {"<view id=\"NotAPicture.png\"/><bitmap type=\"off\"/>", {}},
      {"<bitmap\n  type=\"off\"\n  id=\"A.png\"/><bitmap id=\"B.png\">", {"A.png", "B.png"}},
  };
  for (const Row& row : rows) EXPECT_EQ(PictureNames(row.xml), row.names) << row.xml;
}

TEST(Artwork, EveryPictureAResourceNamesIsDrawn) {
  const std::string folder = std::string(TARVO_SOURCE_DIR) + "/resources";
  DIR* dir = opendir(folder.c_str());
  ASSERT_NE(dir, nullptr);
  const std::set<std::string> drawn = Drawn();
  int files = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The length check must come first: for "." the subtraction would wrap round and substr would
    // throw.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".xml") continue;
    ++files;
    for (const std::string& picture : PictureNames(TempFolder::Read(folder + "/" + name)))
      EXPECT_TRUE(drawn.count(picture)) << name << " names \"" << picture << "\", which the artwork does not draw";
  }
  closedir(dir);
  // If no XML file was found, the loop checked nothing; this keeps such a run from passing.
  EXPECT_GT(files, 0);
}

TEST(Artwork, EveryPictureHasAUniquePNGNameAndItsSizeAndIsNotBlank) {
  std::set<std::string> seen;
  for (const tarvo::artwork::Picture& p : tarvo::artwork::Pictures()) {
    const std::string name = p.name;
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".png") << name;
    cairo_surface_t* s = tarvo::artwork::Render(p);
    EXPECT_EQ(cairo_image_surface_get_width(s), p.width) << name;
    EXPECT_EQ(cairo_image_surface_get_height(s), p.height) << name;
    // Counts the pixels that are not fully transparent: with the lowest byte first, the byte at
    // offset 3 of a pixel is its alpha. Rows lie stride bytes apart, which may be more than width
    // * 4.
    int inked = 0;
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        inked += data[y * cairo_image_surface_get_stride(s) + x * 4 + 3] > 0;
    EXPECT_GT(inked, 0) << name;
    cairo_surface_destroy(s);
  }
  for (const char* skin : {"splitter_grip_horz.png", "splitter_grip_vert.png", "ScrollBarUpArrow.png",
                           "ThumbVertGripper.png", "ThumbLeftEnd.png", "ThumbBottomEnd.png"})
    EXPECT_TRUE(seen.count(skin)) << skin;
}

// Writes all the artwork into a test bundle's Resources and makes that bundle's identifier the
// application's, so that a ZBitmap made from a bare name finds the generated file.
class GeneratedPicture : public tarvo::test::DrawingTest {
 protected:
  void SetUp() override {
    // Kept before anything can fail: TearDown runs even when the assertion below ends SetUp, and
    // puts this value back.
    saved = ZApp::GetApplicationIdentifier();
    bundle.reset(new TestBundle(folder, "org.tarvo.test.artwork"));
    std::string failed;
    ASSERT_TRUE(tarvo::artwork::WriteAll(bundle->Path() + "/Contents/Resources", &failed)) << failed;
    ZApp::SetIdentifier(ZString(bundle->Identifier()));
  }
  void TearDown() override {
    ZApp::SetIdentifier(saved);
    DrawingTest::TearDown();
  }
  // Declared before the bundle built on it, so it is destroyed after the bundle.
  TempFolder folder;
  std::unique_ptr<TestBundle> bundle;
  ZString saved;
};

TEST_F(GeneratedPicture, LandsUprightAtItsPixelsWhenLoadedAndDrawn) {
  for (const char* name : {"ScrollBarUpArrow.png", "ThumbTopEnd.png", "splitter_grip_vert.png"}) {
    // Holds an address inside what Pictures() returns, so that collection has to outlast this
    // round of the loop.
    const tarvo::artwork::Picture* picture = nullptr;
    for (const tarvo::artwork::Picture& p : tarvo::artwork::Pictures())
      if (std::string(p.name) == name) picture = &p;
    ASSERT_NE(picture, nullptr) << name;
    ZBitmap loaded(ZString(name), nullptr);
    ASSERT_EQ(loaded.GetWidth(), picture->width) << name;
    // The canvas has just enough room for the picture at (5, 7). As the offsets differ, swapping x
    // and y would show.
    tarvo::ZBitmap& canvas = Canvas(picture->width + 5, picture->height + 7);
    canvas.DrawBitmap(loaded, 5, 7, 1.0f);
    // The expected pixels come from a fresh rendering in memory, so the comparison covers writing
    // the PNG, loading it and drawing it. Row 0 is the top in both, so a flipped picture fails
    // wherever its rows differ.
    cairo_surface_t* drawn = tarvo::artwork::Render(*picture);
    const unsigned char* data = cairo_image_surface_get_data(drawn);
    const int stride = cairo_image_surface_get_stride(drawn);
    for (int y = 0; y < picture->height; ++y)
      for (int x = 0; x < picture->width; ++x) {
        // A pixel is one 32-bit word with alpha in the top byte, then red, green and blue:
        // 0x80402010 gives a = 0x80, r = 0x40, g = 0x20, b = 0x10.
        const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        const Pixel expected{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
        const Pixel got = PixelAt(canvas, x + 5, y + 7);
        // PNG stores colour without alpha: a translucent edge may come back one step off.
        ASSERT_NEAR(got.a, expected.a, 1) << name << " at " << x << ", " << y;
        ASSERT_NEAR(got.r, expected.r, 2) << name << " at " << x << ", " << y;
        ASSERT_NEAR(got.g, expected.g, 2) << name << " at " << x << ", " << y;
        ASSERT_NEAR(got.b, expected.b, 2) << name << " at " << x << ", " << y;
      }
    cairo_surface_destroy(drawn);
  }
}

}  // namespace

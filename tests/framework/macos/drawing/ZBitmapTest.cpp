// ZBitmap: empty bitmaps, pictures loaded from the bundles in their lookup order, the pixel
// formats they are normalised to, pictures that do not decode, the reference written into XML and
// the blurred, tinted shadow.
#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "TestSupport.h"
#include "ZApp.h"
#include "ZBitmap.h"
#include "ZXMLElement.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/MainBundle.h"

using tarvo::ZApp;
using tarvo::ZBitmap;
using tarvo::ZColor;
using tarvo::ZDrawingContext;
using tarvo::ZPoint;
using tarvo::ZRect;
using tarvo::ZString;
using tarvo::ZXMLElement;
using tarvo::test::Pixel;
using tarvo::test::PixelAt;
using tarvo::test::TempFolder;
using tarvo::test::TestBundle;

namespace {

std::string Fixture(const std::string& name) { return TempFolder::Read(std::string(TEST_DATA_DIR) + "/" + name); }

// The framework's own bundle, registered once for the process under its fixed identifier, as a
// loaded framework would be; it lives in the build folder (one per test process), as bundles stay
// registered for the process. It holds "red_1x1.png" and "in_framework.png".
void RegisterFrameworkBundle() {
  // Removed when the process ends.
  static struct Folder {
    ~Folder() { TempFolder::RemoveAll(path); }
    std::string path;
  } folder;
  if (!folder.path.empty()) return;
  folder.path = std::string(TARVO_BINARY_DIR) + "/test-bundles/" + std::to_string(getpid());
  const std::string root = folder.path + "/Framework.bundle";
  std::system(("mkdir -p '" + root + "/Contents/Resources'").c_str());
  std::ofstream(root + "/Contents/Info.ini") << "CFBundleIdentifier=" << ZBitmap::kFrameworkBundleIdentifier << "\n";
  std::ofstream(root + "/Contents/Resources/red_1x1.png", std::ios::binary) << Fixture("red_1x1.png");
  std::ofstream(root + "/Contents/Resources/in_framework.png", std::ios::binary) << Fixture("rgb_7x3.png");
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(root.c_str()),
                                                         CFIndex(root.size()), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  ASSERT_NE(bundle, nullptr);
  CFRelease(url);
}

// An application bundle under the process's application identifier and a main bundle, each with
// its fixtures; the identifier and the main bundle are given back afterwards.
class BundledPictures : public tarvo::test::DrawingTest {
 protected:
  void SetUp() override {
    RegisterFrameworkBundle();
    savedIdentifier = ZApp::GetApplicationIdentifier();
    app.reset(new TestBundle(folder, "org.tarvo.test.pictures"));
    for (const char* name : {"rgb_7x3.png", "grey_alpha_2x2.png", "truncated.png", "oversized.png"})
      app->AddResource(name, Fixture(name));
    app->AddResource("red_1x1.png", Fixture("blue_1x1.png"));  // the framework's picture wins
    app->AddResource("not_a_picture.png", "just some text");
    main.reset(new TestBundle(folder, "org.tarvo.test.main"));
    main->AddResource("main_only.png", Fixture("rgb_7x3.png"));
    CFURLRef url = main->CopyURL();
    corefoundation::SetMainBundleURL(url);
    CFRelease(url);
    ZApp::SetIdentifier(ZString(app->Identifier()));
  }
  void TearDown() override {
    ZApp::SetIdentifier(savedIdentifier);
    corefoundation::SetMainBundleURL(nullptr);
    DrawingTest::TearDown();
  }

  TempFolder folder;
  std::unique_ptr<TestBundle> app, main;
  ZString savedIdentifier;
};

TEST(ZBitmapCreate, AnEmptyBitmapIsZeroedPremultipliedRGBAOfItsSize) {
  ZBitmap bitmap(10, 4, static_cast<ZDrawingContext*>(nullptr), true, false);
  EXPECT_EQ(bitmap.GetRowBytes(), 40u);
  EXPECT_EQ(bitmap.GetDataSize(), 160u);
  EXPECT_EQ(bitmap.GetBitmapInfo(), 1u);
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32u);
  EXPECT_EQ(bitmap.GetBounds(), ZRect(0, 0, 10, 4));
  EXPECT_EQ(bitmap.GetCachedImage(), nullptr);
  EXPECT_TRUE(bitmap.GetName().IsNull());
  ASSERT_NE(bitmap.GetPixels(), nullptr);
  for (uint32_t i = 0; i < bitmap.GetDataSize(); ++i) ASSERT_EQ(bitmap.GetPixels()[i], 0) << i;
  EXPECT_NE(bitmap.GetCGContext(), nullptr);
  ZBitmap none(0, 5, static_cast<ZDrawingContext*>(nullptr), true, false);
  EXPECT_EQ(none.GetPixels(), nullptr);
  EXPECT_EQ(none.GetCGContext(), nullptr);
  // Made again, a bitmap lets go of its old pixels (the leak check would see them) and draws anew.
  bitmap.Create(3, 2, true);
  EXPECT_EQ(bitmap.GetRowBytes(), 12u);
  EXPECT_EQ(bitmap.GetBounds(), ZRect(0, 0, 3, 2));
  bitmap.SetFillColor(ZColor{255, 0, 0, 255});
  bitmap.FillRect(ZRect(2, 1, 3, 2));
  EXPECT_EQ(PixelAt(bitmap, 2, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(bitmap, 0, 0), (Pixel{0, 0, 0, 0}));
}

// Mended fault: a picture that does not decode (cut short, not a PNG, or too large for a 32-bit
// buffer) once left a partly filled or oversized buffer; it now leaves an empty bitmap, as a
// missing picture does, and raises nothing.
TEST_F(BundledPictures, PicturesLoadInTheirNormalisedFormatOrNotAtAll) {
  struct Row {
    const char* name;
    int32_t width, height;
    uint32_t rowBytes, bitmapInfo;
  } rows[] = {
      {"rgb_7x3.png", 7, 3, 28, 6},             // 24 bits per pixel: skip-first at 32
      {"grey_alpha_2x2.png", 2, 2, 8, 1},       // grey and alpha: device RGB, premultiplied
      {"main_only.png", 7, 3, 28, 6},           // found in the main bundle
      {"in_framework.png", 7, 3, 28, 6},        // found in the framework bundle
      {"missing.png", 0, 0, 0, 0},
      {"truncated.png", 0, 0, 0, 0},
      {"oversized.png", 0, 0, 0, 0},
      {"not_a_picture.png", 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    std::unique_ptr<ZBitmap> bitmap;
    ASSERT_NO_THROW(bitmap.reset(new ZBitmap(ZString(row.name), nullptr))) << row.name;
    EXPECT_EQ(bitmap->GetWidth(), row.width) << row.name;
    EXPECT_EQ(bitmap->GetHeight(), row.height) << row.name;
    EXPECT_EQ(bitmap->GetRowBytes(), row.rowBytes) << row.name;
    EXPECT_EQ(bitmap->GetBounds(), ZRect(0, 0, row.width, row.height)) << row.name;
    EXPECT_EQ(bitmap->GetName(), ZString(row.name));
    if (row.width == 0) {
      EXPECT_EQ(bitmap->GetPixels(), nullptr) << row.name;
      continue;
    }
    EXPECT_EQ(bitmap->GetBitmapInfo(), row.bitmapInfo) << row.name;
    EXPECT_EQ(bitmap->GetBitsPerPixel(), 32u) << row.name;
    EXPECT_EQ(bitmap->GetDataSize(), row.rowBytes * uint32_t(row.height)) << row.name;
    ASSERT_NE(bitmap->GetCachedImage(), nullptr) << row.name;
    EXPECT_EQ(CGColorSpaceGetNumberOfComponents(CGImageGetColorSpace(bitmap->GetCachedImage())), 3u) << row.name;
  }
  ZBitmap grey(ZString("grey_alpha_2x2.png"), nullptr);
  EXPECT_EQ(PixelAt(grey, 0, 0), (Pixel{200, 200, 200, 255}));
  EXPECT_EQ(PixelAt(grey, 1, 0), (Pixel{50, 50, 50, 128}));
  EXPECT_EQ(PixelAt(grey, 0, 1), (Pixel{0, 0, 0, 0}));
}

// A picture used to be read by a path beneath the one its bundle's folder had when the bundle was
// opened: another folder put at the bundle's name afterwards, with another picture of the same
// name, was what the bitmap showed. Now the picture is walked from the folder the bundle's walk
// found and read through what that walk found.
TEST_F(BundledPictures, APictureComesFromTheBundleFolderOpenedWhateverIsPutAtItsNameAfterwards) {
  ASSERT_EQ(std::rename(app->Path().c_str(), (folder / "away").c_str()), 0);
  ASSERT_EQ(std::system(("mkdir -p '" + app->Path() + "/Contents/Resources'").c_str()), 0);
  std::ofstream(app->Path() + "/Contents/Resources/rgb_7x3.png", std::ios::binary) << Fixture("blue_1x1.png");
  ZBitmap picture(ZString("rgb_7x3.png"), nullptr);
  EXPECT_EQ(picture.GetWidth(), 7);
  EXPECT_EQ(picture.GetHeight(), 3);
}

TEST_F(BundledPictures, TheFrameworkBundleComesFirst) {
  ZBitmap red(ZString("red_1x1.png"), nullptr);
  ASSERT_EQ(red.GetWidth(), 1);
  EXPECT_EQ(CGImageGetAlphaInfo(red.GetCachedImage()), kCGImageAlphaNoneSkipFirst);
  EXPECT_EQ(red.GetPixels()[1], 255);  // skipped byte, then red
  EXPECT_EQ(red.GetPixels()[3], 0);
}

TEST_F(BundledPictures, WithoutAnApplicationBundleAPictureMissingFromTheFrameworkRaises) {
  ZApp::SetIdentifier(ZString("org.tarvo.test.nobody"));
  EXPECT_EQ(tarvo::test::Raised([] { ZBitmap bitmap(ZString("rgb_7x3.png"), nullptr); }),
            "-1 Failed to find bundle with application identifier");
  boost::shared_ptr<ZString> name(new ZString("red_1x1.png"));
  ZBitmap fromFramework(name, nullptr);  // the framework bundle holds it: no application needed
  EXPECT_EQ(fromFramework.GetWidth(), 1);
}

TEST_F(BundledPictures, ALoadedPictureIsDrawnUprightAtItsPoint) {
  ZBitmap picture(ZString("rgb_7x3.png"), nullptr);
  ZBitmap& canvas = Canvas(12, 8);
  canvas.DrawBitmap(picture, ZPoint(2, 3), 1.0f);
  EXPECT_EQ(PixelAt(canvas, 2, 3), (Pixel{255, 0, 0, 255}));  // the top row stays on top
  EXPECT_EQ(PixelAt(canvas, 8, 4), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(canvas, 2, 5), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(canvas, 2, 6), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(PixelAt(canvas, 9, 3), (Pixel{0, 0, 0, 0}));
  // A part of the cached picture: its middle row, stretched over two rows.
  canvas.DrawBitmapPart(picture, ZRect(0, 1, 7, 2), ZRect(0, 0, 7, 2), 1.0f);
  EXPECT_EQ(PixelAt(canvas, 0, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(canvas, 0, 1), (Pixel{0, 255, 0, 255}));
  ZBitmap missing(ZString("missing.png"), nullptr);
  canvas.DrawBitmap(missing, 0, 7, 1.0f);
  EXPECT_EQ(PixelAt(canvas, 0, 7), (Pixel{0, 0, 0, 0}));
}

TEST_F(BundledPictures, ABitmapWritesItsStateAndName) {
  ZBitmap bitmap(ZString("ThumbVertBody.png"), nullptr);  // found nowhere: empty, name kept
  boost::shared_ptr<ZXMLElement> parent(new ZXMLElement("button"));
  bitmap.WriteXML(parent, "on");
  ASSERT_EQ(parent->CountChildren(), 1);
  boost::shared_ptr<ZXMLElement> child = parent->GetChild(0);
  EXPECT_STREQ(child->GetName(), "bitmap");
  ASSERT_EQ(child->CountAttributes(), 2);
  EXPECT_STREQ(child->GetAttributeName(0), "type");
  EXPECT_STREQ(child->GetAttributeValue(0), "on");
  EXPECT_STREQ(child->GetAttributeName(1), "id");
  EXPECT_STREQ(child->GetAttributeValue(1), "ThumbVertBody.png");
}

// A bitmap whose first byte (red) of each pixel comes from the rows given, top to bottom.
boost::shared_ptr<ZBitmap> FirstBytes(const std::vector<std::vector<uint8_t>>& rows) {
  boost::shared_ptr<ZBitmap> b(
      new ZBitmap(int32_t(rows[0].size()), int32_t(rows.size()), static_cast<ZDrawingContext*>(nullptr), true, false));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) b->GetPixels()[y * b->GetRowBytes() + x * 4] = rows[y][x];
  return b;
}

TEST(ZBitmapShadow, AnOffsetShadowOfAFullBitmapStartsAtTheOffset) {
  boost::shared_ptr<ZBitmap> full = FirstBytes(std::vector<std::vector<uint8_t>>(6, std::vector<uint8_t>(5, 255)));
  boost::shared_ptr<ZBitmap> shadow = full->CreateShadow(0, 2, 2, ZColor{0, 0, 0, 255});
  ASSERT_EQ(shadow->GetBounds(), ZRect(0, 0, 5, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(PixelAt(*shadow, x, y).a, x >= 2 && y >= 2 ? 255 : 0) << x << ", " << y;
}

TEST(ZBitmapShadow, ARadiusOneBlurMatchesTheSumsWorkedByHand) {
  // One row 255 0 90 0, radius 1, no offset: the windows hold 255 + 0, 255 + 0 + 90, 0 + 90 + 0
  // and 90 + 0, each divided by 9 (the full window); tint (255, 128, 0) scales each by a / 255.
  boost::shared_ptr<ZBitmap> row = FirstBytes({{255, 0, 90, 0}});
  boost::shared_ptr<ZBitmap> shadow = row->CreateShadow(1, 0, 0, ZColor{255, 128, 0, 255});
  const Pixel expected[4] = {{28, 14, 0, 28}, {38, 19, 0, 38}, {10, 5, 0, 10}, {10, 5, 0, 10}};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(*shadow, x, 0), expected[x]) << x;

  // A single full pixel at (5, 5) spreads 255 / 9 = 28 over the nine pixels around it.
  std::vector<std::vector<uint8_t>> dot(10, std::vector<uint8_t>(10, 0));
  dot[5][5] = 255;
  boost::shared_ptr<ZBitmap> blurred = FirstBytes(dot)->CreateShadow(1, 0, 0, ZColor{255, 255, 255, 255});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool near = x >= 4 && x <= 6 && y >= 4 && y <= 6;
      EXPECT_EQ(PixelAt(*blurred, x, y), near ? (Pixel{28, 28, 28, 28}) : (Pixel{0, 0, 0, 0})) << x << ", " << y;
    }
}

}  // namespace

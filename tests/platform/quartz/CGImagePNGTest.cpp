// PNG pictures decoded through a data provider: the image reports the file's own layout.
#include <cairo.h>

#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestBundle.h"
#include "corefoundation/CFBundle.h"
#include "quartz/CGImage.h"

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG file of a picture of that format: with alpha (RGBA) or without (RGB).
std::string PNGOf(cairo_format_t format, int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(format, width, height);
  std::string bytes;
  cairo_surface_write_to_png_stream(s, Append, &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

CGImageRef Decode(const std::string& bytes) {
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
  CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  return image;
}

TEST(CGImagePNG, TheDecodedImageReportsTheFilesOwnLayout) {
  struct Row {
    cairo_format_t format;
    size_t bitsPerPixel, rowBytes;
    CGImageAlphaInfo alpha;
  } rows[] = {{CAIRO_FORMAT_RGB24, 24, 21, kCGImageAlphaNone}, {CAIRO_FORMAT_ARGB32, 32, 28, kCGImageAlphaLast}};
  for (const Row& row : rows) {
    const std::string file = PNGOf(row.format, 7, 5);
    CGImageRef image = Decode(file);
    ASSERT_NE(image, nullptr) << row.format;
    EXPECT_EQ(CGImageGetWidth(image), 7u);
    EXPECT_EQ(CGImageGetHeight(image), 5u);
    EXPECT_EQ(CGImageGetBitsPerComponent(image), 8u);
    EXPECT_EQ(CGImageGetBitsPerPixel(image), row.bitsPerPixel) << row.format;
    EXPECT_EQ(CGImageGetBytesPerRow(image), row.rowBytes) << row.format;
    EXPECT_EQ(CGImageGetAlphaInfo(image), row.alpha) << row.format;
    EXPECT_EQ(CGColorSpaceGetNumberOfComponents(CGImageGetColorSpace(image)), 3u);
    CGImageRelease(image);
    // Cut anywhere inside, the file is no picture.
    for (size_t keep : {size_t(0), size_t(8), size_t(40), file.size() - 13})
      EXPECT_EQ(Decode(file.substr(0, keep)), nullptr) << row.format << " cut to " << keep;
  }
  EXPECT_EQ(Decode("not a picture at all"), nullptr);
  EXPECT_EQ(CGImageCreateWithPNGDataProvider(nullptr, nullptr, false, kCGRenderingIntentDefault), nullptr);
}

TEST(CGDataProvider, AURLProviderHoldsTheFileAndAMissingFileGivesNone) {
  CFURLRef missing = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const uint8_t*>("/nonexistent/picture.png"), 24, false);
  EXPECT_EQ(CGDataProviderCreateWithURL(missing), nullptr);
  CFRelease(missing);
  EXPECT_EQ(CGDataProviderCreateWithURL(nullptr), nullptr);
}

// A picture's URL that held no descriptor used to be opened by its path, the system walking it
// and following every link. Now only the descriptor a walk found the file by is read through (a
// bundle resource's URL holds one); a URL of a plain path gives no provider, though the file is
// there.
TEST(CGDataProvider, OnlyAURLThatHoldsAWalkedDescriptorIsRead) {
  tarvo::test::TempFolder folder;
  tarvo::test::TestBundle bundle(folder, "com.tarvo.test.provider");
  const std::string path = bundle.AddResource("picture.png", PNGOf(CAIRO_FORMAT_ARGB32, 7, 5));
  CFStringRef identifier = CFStringCreateWithCString(nullptr, bundle.Identifier().c_str(), kCFStringEncodingUTF8);
  CFURLRef held = CFBundleCopyResourceURL(CFBundleGetBundleWithIdentifier(identifier), CFSTR("picture.png"), nullptr, nullptr);
  CFRelease(identifier);
  ASSERT_NE(held, nullptr);
  CGDataProviderRef provider = CGDataProviderCreateWithURL(held);
  CFRelease(held);
  ASSERT_NE(provider, nullptr);
  CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(CGImageGetWidth(image), 7u);
  CGImageRelease(image);

  CFURLRef plain = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.data()),
                                                           CFIndex(path.size()), false);
  EXPECT_EQ(CGDataProviderCreateWithURL(plain), nullptr);
  CFRelease(plain);
}

}  // namespace

// Helpers for drawing tests: reading pixels of RGBA buffers and keeping the picture of a failed
// test as a PNG file under the build folder (test-pictures/<suite>.<test>.png) for a person to
// look at.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZBitmap.h"
#include "quartz/CGContext.h"

namespace tarvo {
namespace test {

struct Pixel {
  uint8_t r, g, b, a = 255;  // opaque unless said otherwise
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const Pixel& p);

// A pixel of a buffer of four bytes per pixel in red, green, blue, alpha order, rows from the top.
Pixel PixelAt(const uint8_t* data, size_t rowBytes, int x, int y);
Pixel PixelAt(const ZBitmap& bitmap, int x, int y);
// A pixel of a PNG file (premultiplied, as stored by cairo); a file that cannot be read, or a
// point outside it, fails the test and answers a transparent black pixel.
Pixel PixelAt(const std::string& png, int x, int y);

// How the bitmap differs from a picture of the same size in a PNG file (a fixture of the test's
// data folder): empty when every pixel matches, else the number of pixels that differ and the
// first few, each as "x,y: got (r, g, b, a), picture (r, g, b, a)" (premultiplied). A file that
// cannot be read, or a size that differs, is said so.
std::string DifferencesFromPicture(const ZBitmap& bitmap, const std::string& png);

// Writes the context's picture when the running test has failed; answers the file's path, or an
// empty string when nothing was written.
std::string KeepPictureIfFailed(CGContextRef context, const std::string& tag = std::string());

// A fixture whose pictures are kept when its test fails.
class DrawingTest : public ::testing::Test {
 protected:
  // A new transparent bitmap of that size (premultiplied RGBA, y down), kept by the fixture.
  ZBitmap& Canvas(int width, int height);
  // A context the fixture writes out on failure (not owned; it must outlive the test body).
  void Watch(CGContextRef context, const std::string& tag);
  void TearDown() override;

 private:
  std::vector<boost::shared_ptr<ZBitmap>> canvases;
  std::vector<std::pair<CGContextRef, std::string>> watched;
};

}  // namespace test
}  // namespace tarvo

/*
 * Reads pixels from RGBA memory and from PNG files, compares a bitmap with a PNG, and writes the
 * canvases of a failed test out as PNG files. The pixel reader for raw memory also serves the
 * bitmap one, and the comparison uses that for its bitmap side while it unpacks cairo's packed
 * pixels itself. At the end of a test the fixture hands its own canvases and then the watched
 * contexts to KeepPictureIfFailed, which asks googletest whether the running test has failed, so a
 * watched context must still exist at that moment.
 */
#include "DrawingSupport.h"

#include <cairo.h>
#include <sys/stat.h>

#include <iostream>
#include <sstream>

#include "quartz/ContextPNG.h"

namespace tarvo {
namespace test {

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

Pixel PixelAt(const uint8_t* data, size_t rowBytes, int x, int y) {
  // Nothing checks the point here, so x and y must lie inside the buffer. With rows of 80 bytes,
  // the pixel at 3,2 starts at byte 2 * 80 + 3 * 4 = 172.
  const uint8_t* p = data + size_t(y) * rowBytes + size_t(x) * 4;
  return Pixel{p[0], p[1], p[2], p[3]};
}

Pixel PixelAt(const ZBitmap& bitmap, int x, int y) { return PixelAt(bitmap.GetPixels(), bitmap.GetRowBytes(), x, y); }

Pixel PixelAt(const std::string& png, int x, int y) {
  // For a file it cannot read, cairo answers a surface in an error state, not null, so the status
  // can be asked and the surface destroyed on every path.
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  Pixel p{0, 0, 0, 0};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << "cannot read " << png;
  } else if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
             y >= cairo_image_surface_get_height(surface)) {
    ADD_FAILURE() << x << "," << y << " lies outside " << png;
  } else {
    const uint8_t* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];  // native-endian ARGB
    p = Pixel{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
  }
  cairo_surface_destroy(surface);
  return p;
}

std::string DifferencesFromPicture(const ZBitmap& bitmap, const std::string& png) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  std::ostringstream out;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    out << "cannot read " << png;
  } else if (cairo_image_surface_get_width(surface) != bitmap.GetWidth() ||
             cairo_image_surface_get_height(surface) != bitmap.GetHeight()) {
    out << "the picture is " << cairo_image_surface_get_width(surface) << " x " << cairo_image_surface_get_height(surface)
        << ", the bitmap " << bitmap.GetWidth() << " x " << bitmap.GetHeight();
  } else {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
      for (int x = 0; x < bitmap.GetWidth(); ++x) {
        const uint32_t v = reinterpret_cast<const uint32_t*>(data + y * stride)[x];  // native-endian ARGB
        const Pixel want{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
        const Pixel got = PixelAt(bitmap, x, y);
        if (got == want) continue;
        // Counting goes on after the eighth difference and only the listing stops: 20 wrong pixels
        // give "20 pixels differ" and eight lines.
        if (++differing <= 8) first << "\n  " << x << "," << y << ": got " << got << ", picture " << want;
      }
    if (differing > 0) out << differing << " pixels differ from " << png << first.str();
  }
  cairo_surface_destroy(surface);
  return out.str();
}

std::string KeepPictureIfFailed(CGContextRef context, const std::string& tag) {
  if (!context || !::testing::Test::HasFailure()) return std::string();
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string folder = std::string(TARVO_BINARY_DIR) + "/test-pictures";
  // The result is ignored because the folder usually exists after an earlier failure.
  mkdir(folder.c_str(), 0777);
  std::string name = std::string(info->test_suite_name()) + "." + info->name() + (tag.empty() ? "" : "-" + tag);
  // Parameterised tests have slashes in their names, which a path would take for folders:
  // "Sizes/PanelTest" and "Draws/0" give "Sizes_PanelTest.Draws_0".
  for (char& c : name)
    if (c == '/') c = '_';
  const std::string path = folder + "/" + name + ".png";
  if (!quartz::WritePNG(context, path)) return std::string();
  std::cerr << "picture of the failed test: " << path << "\n";
  return path;
}

ZBitmap& DrawingTest::Canvas(int width, int height) {
  // The vector holds pointers, so a reference answered earlier stays valid when a later call makes
  // the vector grow.
  canvases.emplace_back(new ZBitmap(width, height, static_cast<ZDrawingContext*>(nullptr), true, false));
  return *canvases.back();
}

void DrawingTest::Watch(CGContextRef context, const std::string& tag) { watched.emplace_back(context, tag); }

void DrawingTest::TearDown() {
  // The index keeps several canvases of one test from overwriting each other's file: two give "-0"
  // and "-1", a single one has no suffix.
  for (size_t i = 0; i < canvases.size(); ++i)
    KeepPictureIfFailed(canvases[i]->GetCGContext(), canvases.size() > 1 ? std::to_string(i) : std::string());
  for (const auto& w : watched) KeepPictureIfFailed(w.first, w.second);
}

}  // namespace test
}  // namespace tarvo

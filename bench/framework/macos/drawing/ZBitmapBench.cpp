// Pictures: decoding a PNG file, drawing a loaded picture into an editor-sized bitmap, and the
// shadow blur.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <fstream>
#include <string>

#include "ZApp.h"
#include "ZBitmap.h"
#include "corefoundation/CFBundle.h"
#include "quartz/CGImage.h"

using namespace tarvo;

namespace {

// The benchmarks work on pictures made at run time, so they depend on no image file of their own.
// PicturePNG draws with cairo and collects the encoded bytes in a string through Append, which
// cairo calls once for each chunk, with that string as the closure. The decoding benchmark reads
// the string straight from memory, while PictureBundle writes one to disk so that ZBitmap can find
// it by name. Pictures, bundle and source bitmaps are all prepared before the timed loops start.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG file of a size-by-size picture with alpha: a radial blob over a diagonal ramp.
std::string PicturePNG(int size) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, size, size);
  cairo_pattern_add_color_stop_rgba(ramp, 0, 0.2, 0.3, 0.4, 1);
  cairo_pattern_add_color_stop_rgba(ramp, 1, 0.8, 0.7, 0.6, 0.5);
  cairo_set_source(cr, ramp);
  cairo_paint(cr);
  // 6.3 is just over two pi (about 6.283), so the arc closes into a full circle.
  cairo_arc(cr, size / 2.0, size / 2.0, size / 3.0, 0, 6.3);
  cairo_set_source_rgba(cr, 0.3, 0.5, 0.8, 0.8);
  cairo_fill(cr);
  cairo_pattern_destroy(ramp);
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(s, Append, &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

void BM_DecodePNG256(benchmark::State& state) {
  const std::string file = PicturePNG(256);
  for (auto _ : state) {
    // The null release callback leaves the bytes owned by the string, which has to outlive each
    // provider and image made from it.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, file.data(), file.size(), nullptr);
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    benchmark::DoNotOptimize(image);
    CGImageRelease(image);
    CGDataProviderRelease(provider);
  }
  state.SetLabel("256 x 256 RGBA");
}
BENCHMARK(BM_DecodePNG256)->Unit(benchmark::kMicrosecond);

// A bundle in a temporary folder holding "picture.png", registered under the application
// identifier. Bundles stay registered for the process: one is made, on first use.
class PictureBundle {
 public:
  PictureBundle() {
    // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tarvo-bench-XXXXXX";
    folder = mkdtemp(pattern);
    const std::string root = folder + "/Pictures.bundle";
    // mkdir makes one level at a time, so each parent comes before its child.
    mkdir(root.c_str(), 0777);
    mkdir((root + "/Contents").c_str(), 0777);
    mkdir((root + "/Contents/Resources").c_str(), 0777);
    // Each temporary stream closes at the end of its statement, so both files are complete on disk
    // before the bundle is created from the folder.
    std::ofstream(root + "/Contents/Info.ini") << "CFBundleIdentifier=org.tarvo.bench.pictures\n";
    std::ofstream(root + "/Contents/Resources/picture.png", std::ios::binary) << PicturePNG(200);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(root.c_str()),
                                                           CFIndex(root.size()), true);
    CFBundleCreate(nullptr, url);
    CFRelease(url);
    // This has to match the CFBundleIdentifier written to Info.ini above.
    ZApp::SetIdentifier(ZString("org.tarvo.bench.pictures"));
  }
  ~PictureBundle() { std::system(("rm -rf '" + folder + "'").c_str()); }

 private:
  std::string folder;
};

void BM_DrawLoadedBitmap(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; being
  // static, the bundle is built once and its folder is removed at process exit.
  static PictureBundle bundle;
  ZBitmap picture(ZString("picture.png"), nullptr);
  ZBitmap surface(760, 460, static_cast<ZDrawingContext*>(nullptr), true, false);
  // 200 is the size given to PicturePNG in the bundle; another width means the loop would time
  // something other than this picture.
  if (picture.GetWidth() != 200) state.SkipWithError("the picture did not load");
  for (auto _ : state) {
    // The offsets centre the picture: (760 - 200) / 2 = 280 and (460 - 200) / 2 = 130.
    surface.DrawBitmap(picture, 280, 130, 1.0f);
    benchmark::DoNotOptimize(surface.GetPixels()[0]);
  }
  state.SetLabel("200 x 200 into 760 x 460");
}
BENCHMARK(BM_DrawLoadedBitmap)->Unit(benchmark::kMicrosecond);

void BM_CreateShadowRadius3(benchmark::State& state) {
  ZBitmap source(64, 64, static_cast<ZDrawingContext*>(nullptr), true, false);
  source.SetFillColor(ZColor{255, 255, 255, 255});
  // The filled square is 48 x 48, leaving 8 pixels on every side for the shadow to spread into.
  source.FillRect(ZRect(8, 8, 56, 56));
  for (auto _ : state) {
    boost::shared_ptr<ZBitmap> shadow = source.CreateShadow(3, 2, 2, ZColor{0, 0, 0, 255});
    benchmark::DoNotOptimize(shadow->GetPixels()[0]);
  }
  state.SetLabel("64 x 64");
}
BENCHMARK(BM_CreateShadowRadius3)->Unit(benchmark::kMicrosecond);

}  // namespace

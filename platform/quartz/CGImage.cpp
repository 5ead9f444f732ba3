#include "quartz/CGImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <png.h>

#include <cstdio>
#include <vector>

#include "quartz/QuartzCairo.h"

struct CGColorSpace : __CFObject {
  explicit CGColorSpace(size_t components) : components(components) {}
  size_t components;
};

struct CGDataProvider : __CFObject {
  ~CGDataProvider() override {
    if (release) release(info, data, size);
  }
  std::vector<uint8_t> owned;  // a file's contents
  void* info = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  CGDataProviderReleaseDataCallback release = nullptr;
};

struct CGImage : __CFObject {
  ~CGImage() override {
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
  }
  size_t width = 0, height = 0, bytesPerRow = 0;
  size_t bitsPerPixel = 32;
  size_t offset = 0;  // byte of the provider's data where the top-left pixel lies
  CGBitmapInfo info = 0;
  CGColorSpaceRef space = nullptr;
  CGDataProviderRef provider = nullptr;
  bool interpolate = false;
};

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace(3); }

CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return new CGColorSpace(1); }

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
  return static_cast<CGColorSpaceRef>(const_cast<void*>(CFRetain(space)));
}

void CGColorSpaceRelease(CGColorSpaceRef space) { CFRelease(space); }

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) { return space ? space->components : 0; }

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  auto* provider = new CGDataProvider;
  provider->info = info;
  provider->data = static_cast<const uint8_t*>(data);
  provider->size = size;
  provider->release = releaseData;
  return provider;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url) {
  uint8_t path[4096];
  if (!url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) return nullptr;
  FILE* file = std::fopen(reinterpret_cast<const char*>(path), "rb");
  if (!file) return nullptr;
  auto* provider = new CGDataProvider;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) provider->owned.insert(provider->owned.end(), chunk, chunk + n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    delete provider;
    return nullptr;
  }
  provider->data = provider->owned.data();
  provider->size = provider->owned.size();
  return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
  return static_cast<CGDataProviderRef>(const_cast<void*>(CFRetain(provider)));
}

void CGDataProviderRelease(CGDataProviderRef provider) { CFRelease(provider); }

namespace {

// Bytes per pixel of a layout, 0 for one that cannot be drawn.
size_t PixelBytes(size_t bitsPerPixel, size_t colours, CGBitmapInfo info) {
  const uint32_t alpha = info & kCGBitmapAlphaInfoMask;
  if (bitsPerPixel == 32 && colours == 3)
    return alpha >= kCGImageAlphaPremultipliedLast && alpha <= kCGImageAlphaNoneSkipFirst ? 4 : 0;
  if (bitsPerPixel == 24 && colours == 3) return alpha == kCGImageAlphaNone ? 3 : 0;
  if (bitsPerPixel == 16 && colours == 1) return alpha == kCGImageAlphaLast || alpha == kCGImageAlphaPremultipliedLast ? 2 : 0;
  if (bitsPerPixel == 8 && colours == 1) return alpha == kCGImageAlphaNone ? 1 : 0;
  return 0;
}

}  // namespace

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                         CGColorRenderingIntent) {
  const size_t pixel = PixelBytes(bitsPerPixel, space ? CGColorSpaceGetNumberOfComponents(space) : 3, bitmapInfo);
  if (!provider || width == 0 || height == 0 || bitsPerComponent != 8 || pixel == 0) return nullptr;
  if (bytesPerRow / pixel < width) return nullptr;
  // The last row needs only its pixels, not a whole row of bytes.
  if (provider->size < width * pixel || height - 1 > (provider->size - width * pixel) / bytesPerRow) return nullptr;
  auto* image = new CGImage;
  image->width = width;
  image->height = height;
  image->bitsPerPixel = bitsPerPixel;
  image->bytesPerRow = bytesPerRow;
  image->info = bitmapInfo;
  image->space = space ? CGColorSpaceRetain(space) : CGColorSpaceCreateDeviceRGB();
  image->provider = CGDataProviderRetain(provider);
  image->interpolate = shouldInterpolate;
  return image;
}

namespace {

void ReleaseDecoded(void*, const void* data, size_t) { delete[] static_cast<const uint8_t*>(data); }

}  // namespace

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool shouldInterpolate,
                                            CGColorRenderingIntent intent) {
  if (!source || !source->data) return nullptr;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, source->data, source->size)) return nullptr;
  const bool grey = !(png.format & PNG_FORMAT_FLAG_COLOR);
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = grey ? (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY) : (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB);
  const size_t pixel = PNG_IMAGE_PIXEL_SIZE(png.format);
  const uint64_t bytes = uint64_t(png.width) * pixel * png.height;
  if (png.width == 0 || png.height == 0 || bytes > 0xFFFFFFFFull) {
    png_image_free(&png);
    return nullptr;
  }
  uint8_t* pixels = new (std::nothrow) uint8_t[size_t(bytes)];
  if (!pixels) {
    png_image_free(&png);
    return nullptr;
  }
  // png_image_finish_read frees what it holds, also when it fails (a truncated file).
  if (!png_image_finish_read(&png, nullptr, pixels, int(png.width * pixel), nullptr)) {
    delete[] pixels;
    return nullptr;
  }
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, size_t(bytes), ReleaseDecoded);
  CGColorSpaceRef space = grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(png.width, png.height, 8, pixel * 8, png.width * pixel, space,
                                   alpha ? kCGImageAlphaLast : kCGImageAlphaNone, provider, nullptr, shouldInterpolate,
                                   intent);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  return image;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
  if (!image) return nullptr;
  const double left = std::max(0.0, std::floor(double(CGRectGetMinX(rect))));
  const double top = std::max(0.0, std::floor(double(CGRectGetMinY(rect))));
  const double right = std::min(double(image->width), std::ceil(double(CGRectGetMaxX(rect))));
  const double bottom = std::min(double(image->height), std::ceil(double(CGRectGetMaxY(rect))));
  if (!(right > left) || !(bottom > top)) return nullptr;
  auto* part = new CGImage;
  part->width = size_t(right - left);
  part->height = size_t(bottom - top);
  part->bytesPerRow = image->bytesPerRow;
  part->bitsPerPixel = image->bitsPerPixel;
  part->offset = image->offset + size_t(top) * image->bytesPerRow + size_t(left) * (image->bitsPerPixel / 8);
  part->info = image->info;
  part->space = CGColorSpaceRetain(image->space);
  part->provider = CGDataProviderRetain(image->provider);
  part->interpolate = image->interpolate;
  return part;
}

CGImageRef CGImageRetain(CGImageRef image) { return static_cast<CGImageRef>(const_cast<void*>(CFRetain(image))); }

void CGImageRelease(CGImageRef image) { CFRelease(image); }

size_t CGImageGetWidth(CGImageRef image) { return image ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? image->height : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? 8 : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? image->bitsPerPixel : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image ? image->bytesPerRow : 0; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) { return image ? image->info : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
  return CGImageAlphaInfo(image ? image->info & kCGBitmapAlphaInfoMask : 0);
}
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) { return image ? image->space : nullptr; }
CGDataProviderRef CGImageGetDataProvider(CGImageRef image) { return image ? image->provider : nullptr; }
bool CGImageGetShouldInterpolate(CGImageRef image) { return image && image->interpolate; }

namespace quartz {

cairo_surface_t* SurfaceOfImage(CGImageRef image) {
  if (!image) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(image->width), int(image->height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  const uint32_t alpha = image->info & kCGBitmapAlphaInfoMask;
  const size_t pixel = image->bitsPerPixel / 8;
  uint8_t* out = cairo_image_surface_get_data(surface);
  const int outStride = cairo_image_surface_get_stride(surface);
  for (size_t y = 0; y < image->height; ++y) {
    const uint8_t* in = image->provider->data + image->offset + y * image->bytesPerRow;
    auto* row = reinterpret_cast<uint32_t*>(out + y * size_t(outStride));
    for (size_t x = 0; x < image->width; ++x, in += pixel) {
      uint32_t r, g, b, a = 255;
      if (pixel <= 2) {
        r = g = b = in[0];
        if (pixel == 2) a = in[1];
      } else if (pixel == 3) {
        r = in[0], g = in[1], b = in[2];
      } else {
        switch (alpha) {
          case kCGImageAlphaPremultipliedFirst:
          case kCGImageAlphaFirst:
            a = in[0], r = in[1], g = in[2], b = in[3];
            break;
          case kCGImageAlphaNoneSkipFirst:
            r = in[1], g = in[2], b = in[3];
            break;
          case kCGImageAlphaNoneSkipLast:
            r = in[0], g = in[1], b = in[2];
            break;
          default:
            r = in[0], g = in[1], b = in[2], a = in[3];
            break;
        }
      }
      if (alpha == kCGImageAlphaLast || alpha == kCGImageAlphaFirst) {
        r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
      } else {
        // Premultiplied colour never exceeds its alpha; a buffer that breaks the rule is clamped.
        r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
      }
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace quartz

#include "quartz/CGImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "quartz/QuartzCairo.h"

struct CGColorSpace : __CFObject {
  explicit CGColorSpace(size_t components) : components(components) {}
  size_t components;
};

struct CGDataProvider : __CFObject {
  ~CGDataProvider() override {
    if (release) release(info, data, size);
  }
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

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
  return static_cast<CGDataProviderRef>(const_cast<void*>(CFRetain(provider)));
}

void CGDataProviderRelease(CGDataProviderRef provider) { CFRelease(provider); }

namespace {

bool IsDrawableLayout(CGBitmapInfo info) {
  switch (info & kCGBitmapAlphaInfoMask) {
    case kCGImageAlphaPremultipliedLast:
    case kCGImageAlphaPremultipliedFirst:
    case kCGImageAlphaLast:
    case kCGImageAlphaFirst:
    case kCGImageAlphaNoneSkipLast:
    case kCGImageAlphaNoneSkipFirst:
      return true;
    default:
      return false;
  }
}

}  // namespace

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                         CGColorRenderingIntent) {
  if (!provider || width == 0 || height == 0 || bitsPerComponent != 8 || bitsPerPixel != 32) return nullptr;
  if (!IsDrawableLayout(bitmapInfo) || bytesPerRow / 4 < width) return nullptr;
  // The last row needs only its pixels, not a whole row of bytes.
  if (provider->size < width * 4 || height - 1 > (provider->size - width * 4) / bytesPerRow) return nullptr;
  auto* image = new CGImage;
  image->width = width;
  image->height = height;
  image->bytesPerRow = bytesPerRow;
  image->info = bitmapInfo;
  image->space = space ? CGColorSpaceRetain(space) : CGColorSpaceCreateDeviceRGB();
  image->provider = CGDataProviderRetain(provider);
  image->interpolate = shouldInterpolate;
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
  part->offset = image->offset + size_t(top) * image->bytesPerRow + size_t(left) * 4;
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
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? 32 : 0; }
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
  uint8_t* out = cairo_image_surface_get_data(surface);
  const int outStride = cairo_image_surface_get_stride(surface);
  for (size_t y = 0; y < image->height; ++y) {
    const uint8_t* in = image->provider->data + image->offset + y * image->bytesPerRow;
    auto* row = reinterpret_cast<uint32_t*>(out + y * size_t(outStride));
    for (size_t x = 0; x < image->width; ++x, in += 4) {
      uint32_t r, g, b, a;
      switch (alpha) {
        case kCGImageAlphaPremultipliedFirst:
        case kCGImageAlphaFirst:
          a = in[0], r = in[1], g = in[2], b = in[3];
          break;
        case kCGImageAlphaNoneSkipFirst:
          a = 255, r = in[1], g = in[2], b = in[3];
          break;
        case kCGImageAlphaNoneSkipLast:
          r = in[0], g = in[1], b = in[2], a = 255;
          break;
        default:
          r = in[0], g = in[1], b = in[2], a = in[3];
          break;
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

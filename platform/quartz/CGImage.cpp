/*
 * Keeps reference-counted images over raw bytes and turns them into Cairo surfaces on demand.
 * Bytes enter through a data provider, read from a file or borrowed with a release callback; image
 * creation checks the layout and size against them, and decoded PNGs take the same path. The first
 * request for a surface converts the pixels to premultiplied ARGB and caches the result under the
 * image's lock. A cut part shares the bytes and the surface of its whole image. An image wrapped
 * around an existing surface has no provider and may share its pixels with a bitmap context until
 * given a copy.
 */
#include "quartz/CGImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "quartz/QuartzCairo.h"

struct CGColorSpace : __CFObject {
  explicit CGColorSpace(size_t components) : components(components) {}
  size_t components;
};

// Bytes come from one of two places: the owned vector, or a caller's memory that the release
// callback gives back. Readers use data and size in both cases.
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
    // The context is not retained and knows this image as a sharer, so the image has to sign off
    // before it disappears.
    if (sharedContext) quartz::ForgetSharer(sharedContext, this);
    if (surface) cairo_surface_destroy(surface);
    if (whole) CFRelease(whole);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
  }
  size_t width = 0, height = 0, bytesPerRow = 0;
  // The default suits images wrapped around a surface, which never set it: four bytes a pixel.
  size_t bitsPerPixel = 32;
  size_t offset = 0;  // byte of the provider's data where the top-left pixel lies
  CGBitmapInfo info = 0;
  // The image holds its own reference to the space and the provider and drops both in the
  // destructor. The provider stays null for an image made from a surface.
  CGColorSpaceRef space = nullptr;
  CGDataProviderRef provider = nullptr;
  bool interpolate = false;
  // A cut part: the image it was cut from (retained) and its top-left pixel there.
  CGImageRef whole = nullptr;
  size_t left = 0, top = 0;
  // The pixels as Cairo draws them, made on the first draw and kept: images are immutable.
  std::mutex surfaceLock;
  cairo_surface_t* surface = nullptr;
  // The bitmap context whose surface this image draws, while it shares it (not retained).
  CGContextRef sharedContext = nullptr;
};

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace(3); }

CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return new CGColorSpace(1); }

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
  return static_cast<CGColorSpaceRef>(const_cast<void*>(CFRetain(space)));
}

void CGColorSpaceRelease(CGColorSpaceRef space) { CFRelease(space); }

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) { return space ? space->components : 0; }

// Nothing is copied: the memory must stay valid and unchanged until the callback runs, which
// happens when the provider is destroyed. A null callback leaves the memory to the caller.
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
  // Only through the descriptor a walk found the file by, which a bundle resource's URL holds: a
  // URL of a plain path is refused unopened. The bytes are read now, as the provider may outlive
  // the URL.
  const std::string path = url && url->held >= 0 ? corefoundation::OpeningPath(url) : std::string();
  FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  auto* provider = new CGDataProvider;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) provider->owned.insert(provider->owned.end(), chunk, chunk + n);
  // The error flag has to be read before fclose, after which the stream no longer exists. A short
  // read alone cannot tell a failure from the end of the file.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    delete provider;
    return nullptr;
  }
  // Set only once reading is over, because the vector may move its bytes each time it grows.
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
  // The range test depends on the enum's order, in which the six layouts with a fourth byte stand
  // next to each other.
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
  // A missing colour space counts as three components, matching the device RGB space the image is
  // given further down.
  const size_t pixel = PixelBytes(bitsPerPixel, space ? CGColorSpaceGetNumberOfComponents(space) : 3, bitmapInfo);
  if (!provider || width == 0 || height == 0 || bitsPerComponent != 8 || pixel == 0) return nullptr;
  // Dividing avoids an overflow, and passing this test proves that width * pixel fits in a row and
  // that bytesPerRow is not zero, both of which the size check needs. For 10 by 3 RGBA pixels with
  // 48-byte rows, the data must hold 40 + 2 * 48 = 136 bytes: with 136, (136 - 40) / 48 = 2 rows
  // fit before the last; with 135 only 1 does, and creation fails.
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

// Matches the new[] that allocated the decoded pixels.
void ReleaseDecoded(void*, const void* data, size_t) { delete[] static_cast<const uint8_t*>(data); }

}  // namespace

// Decodes the whole PNG at once into a buffer of tightly packed rows. The colours stay
// unmultiplied, hence kCGImageAlphaLast; multiplying by alpha waits until the surface is made.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool shouldInterpolate,
                                            CGColorRenderingIntent intent) {
  if (!source || !source->data) return nullptr;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, source->data, source->size)) return nullptr;
  // Both flags describe the file and must be taken before format is overwritten with the wanted
  // output.
  const bool grey = !(png.format & PNG_FORMAT_FLAG_COLOR);
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Asking for one of these four plain 8-bit formats makes libpng expand palettes and reduce
  // 16-bit samples, so the result is always a layout PixelBytes accepts.
  png.format = grey ? (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY) : (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB);
  const size_t pixel = PNG_IMAGE_PIXEL_SIZE(png.format);
  // PNG sides are at most 2^31 - 1, so even at four bytes a pixel the product fits in 64 bits. The
  // limit below then keeps the size within 32 bits.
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
  // From here the provider owns the pixels, and ReleaseDecoded frees them.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, size_t(bytes), ReleaseDecoded);
  CGColorSpaceRef space = grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(png.width, png.height, 8, pixel * 8, png.width * pixel, space,
                                   alpha ? kCGImageAlphaLast : kCGImageAlphaNone, provider, nullptr, shouldInterpolate,
                                   intent);
  // The image took its own references, so these are dropped in either case. If creation failed,
  // the provider goes away here and takes the pixels with it.
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  return image;
}

// Cuts without copying pixels. The rectangle, measured from the top-left pixel, grows outward to
// whole pixels and is clipped to the image: x = 1.5 with width 2 covers columns 1 to 3, so the
// part is 3 wide. Null comes back when nothing is left.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
  if (!image) return nullptr;
  const double left = std::max(0.0, std::floor(double(CGRectGetMinX(rect))));
  const double top = std::max(0.0, std::floor(double(CGRectGetMinY(rect))));
  const double right = std::min(double(image->width), std::ceil(double(CGRectGetMaxX(rect))));
  const double bottom = std::min(double(image->height), std::ceil(double(CGRectGetMaxY(rect))));
  if (!(right > left) || !(bottom > top)) return nullptr;
  auto* part = new CGImage;
  // A part of a part is a part of the first image.
  const CGImageRef whole = image->whole ? image->whole : image;
  part->whole = static_cast<CGImageRef>(const_cast<void*>(CFRetain(whole)));
  // Positions add up through nested cuts: a part at column 10 of a part at column 5 starts at
  // column 15 of the whole.
  part->left = (image->whole ? image->left : 0) + size_t(left);
  part->top = (image->whole ? image->top : 0) + size_t(top);
  part->width = size_t(right - left);
  part->height = size_t(bottom - top);
  // The part still steps through memory by the original row length, as its rows lie inside the
  // original's.
  part->bytesPerRow = image->bytesPerRow;
  part->bitsPerPixel = image->bitsPerPixel;
  // With 48-byte rows and 4-byte pixels, a cut at row 2, column 3 moves the start by 2 * 48 + 3 *
  // 4 = 108 bytes.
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
// Constant, since CGImageCreate refuses other depths and wrapped surfaces use 8 bits too.
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? 8 : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? image->bitsPerPixel : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image ? image->bytesPerRow : 0; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) { return image ? image->info : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
  return CGImageAlphaInfo(image ? image->info & kCGBitmapAlphaInfoMask : 0);
}
// This and the provider getter lend the image's own reference; a caller that outlives the image
// must retain it.
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) { return image ? image->space : nullptr; }
CGDataProviderRef CGImageGetDataProvider(CGImageRef image) { return image ? image->provider : nullptr; }
bool CGImageGetShouldInterpolate(CGImageRef image) { return image && image->interpolate; }

namespace quartz {

namespace {

// One pixel of any layout as native-endian premultiplied ARGB.
uint32_t ConvertPixel(const uint8_t* in, size_t pixel, uint32_t alpha) {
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
      // Covers straight and premultiplied alpha in last place; the multiplication below separates
      // the two.
      default:
        r = in[0], g = in[1], b = in[2], a = in[3];
        break;
    }
  }
  if (alpha == kCGImageAlphaLast || alpha == kCGImageAlphaFirst) {
    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives (25728 + 127) / 255 = 101,
    // where plain division would give 100.
    r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
  } else {
    // Premultiplied colour never exceeds its alpha; a buffer that breaks the rule is clamped.
    r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
  }
  return a << 24 | r << 16 | g << 8 | b;
}

// A new premultiplied Cairo copy of the image's pixels. A picture whose every pixel is opaque is
// kept as Cairo's RGB24, which it then copies where it draws instead of blending.
cairo_surface_t* ConvertPixels(CGImageRef image) {
  const int width = int(image->width), height = int(image->height);
  // Cairo dictates the row length and returns -1 for a width it cannot handle. The same stride
  // serves RGB24, which also takes four bytes a pixel.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0) return nullptr;
  auto* out = static_cast<uint8_t*>(std::malloc(size_t(stride) * size_t(height)));
  if (!out) return nullptr;
  const uint32_t alpha = image->info & kCGBitmapAlphaInfoMask;
  const size_t pixel = image->bitsPerPixel / 8;
  uint32_t alphaSeen = 0xFF;  // the bits every alpha had
  for (size_t y = 0; y < image->height; ++y) {
    const uint8_t* in = image->provider->data + image->offset + y * image->bytesPerRow;
    auto* row = reinterpret_cast<uint32_t*>(out + y * size_t(stride));
    if (pixel == 4 && alpha == kCGImageAlphaPremultipliedLast) {
      PremultipliedRGBAToARGB(in, row, width);
    } else if (pixel == 4 && alpha == kCGImageAlphaNoneSkipFirst) {
      SkipFirstRGBToARGB(in, row, width);
    } else {
      for (int x = 0; x < width; ++x, in += pixel) row[x] = ConvertPixel(in, pixel, alpha);
    }
    // Stays 0xFF only while each alpha is 255; a single 0xFE clears a bit for good.
    for (int x = 0; x < width; ++x) alphaSeen &= row[x] >> 24;
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      out, alphaSeen == 0xFF ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height, stride);
  // Cairo does not own memory passed to it this way. Attaching the buffer as user data has it
  // freed with the surface's last reference; the key matters only by its address.
  static cairo_user_data_key_t pixelsKey;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &pixelsKey, out, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    // The buffer was never attached on this path, so destroying the surface did not free it.
    std::free(out);
    return nullptr;
  }
  return surface;
}

}  // namespace

// Takes its own reference to the surface. With no provider to convert from, that surface is the
// only source of the image's pixels.
CGImageRef NewImageOfSurface(size_t width, size_t height, CGBitmapInfo info, cairo_surface_t* surface) {
  if (!surface) return nullptr;
  auto* image = new CGImage;
  image->width = width;
  image->height = height;
  image->bytesPerRow = width * 4;
  image->info = info;
  image->space = CGColorSpaceCreateDeviceRGB();
  image->interpolate = true;
  image->surface = cairo_surface_reference(surface);
  return image;
}

CGContextRef SharedContextOf(CGImageRef image) { return image ? image->sharedContext : nullptr; }

// Stores a bare pointer without retaining the context; passing null ends the link.
void SetSharedContext(CGImageRef image, CGContextRef c) {
  if (image) image->sharedContext = c;
}

// Replaces the cached surface with a copy of the pixels, taking its own reference so the caller
// keeps theirs. An image drawn as opaque stays so. The image must not be null.
void GiveImageCopy(CGImageRef image, cairo_surface_t* copy) {
  std::lock_guard<std::mutex> guard(image->surfaceLock);
  // Decided before the old surface is destroyed. Parts are left out because theirs is a
  // sub-surface, not an image surface with a format to ask for.
  const bool opaque = image->surface && !image->whole &&
                      cairo_image_surface_get_format(image->surface) == CAIRO_FORMAT_RGB24;
  if (image->surface) cairo_surface_destroy(image->surface);
  // A part makes its rectangle again, of its whole image's copy, when next drawn.
  image->surface = image->whole ? nullptr : opaque ? OpaqueViewOf(copy) : cairo_surface_reference(copy);
}

namespace {
cairo_user_data_key_t viewedKey;
void ReleaseViewed(void* surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); }
}  // namespace

// Returns an RGB24 surface over the same pixels, so Cairo ignores their alpha byte; nothing is
// copied. The view holds a reference to argb, whose memory it reads, and the caller must destroy
// the returned reference.
cairo_surface_t* OpaqueViewOf(cairo_surface_t* argb) {
  // Pending drawing has to reach memory before the pixels are accessed directly.
  cairo_surface_flush(argb);
  cairo_surface_t* view = cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(argb), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(argb),
      cairo_image_surface_get_height(argb), cairo_image_surface_get_stride(argb));
  if (cairo_surface_status(view) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(view, &viewedKey, cairo_surface_reference(argb), ReleaseViewed) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(view);
    return cairo_surface_reference(argb);
  }
  return view;
}

// Expects an image surface with alpha in the top byte of each 32-bit pixel. It tests after each
// row, so a picture with transparency near the top ends the scan early.
bool IsOpaque(cairo_surface_t* argb) {
  cairo_surface_flush(argb);
  const uint8_t* data = cairo_image_surface_get_data(argb);
  const int width = cairo_image_surface_get_width(argb), height = cairo_image_surface_get_height(argb);
  const int stride = cairo_image_surface_get_stride(argb);
  uint32_t alphaSeen = 0xFF;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < width; ++x) alphaSeen &= row[x] >> 24;
    if (alphaSeen != 0xFF) return false;
  }
  return true;
}

// Returns a new reference that the caller must destroy, or null if no surface can be made. The
// caller's reference stays valid even if GiveImageCopy replaces the cached surface meanwhile.
cairo_surface_t* SurfaceOfImage(CGImageRef image) {
  if (!image) return nullptr;
  // Keeps two threads from converting the same image twice. A part locks itself and then its
  // whole; as a whole is never a part, the recursion goes one level deep and the locks are always
  // taken in that order.
  std::lock_guard<std::mutex> guard(image->surfaceLock);
  if (!image->surface) {
    if (image->whole) {
      // The part's rectangle of the whole image's pixels, shared rather than copied; while those
      // are a context's, the part shares them with it too.
      cairo_surface_t* whole = SurfaceOfImage(image->whole);
      if (!whole) return nullptr;
      image->surface = cairo_surface_create_for_rectangle(whole, double(image->left), double(image->top),
                                                          double(image->width), double(image->height));
      // The sub-surface keeps its own reference to the whole's surface, so this one can go.
      cairo_surface_destroy(whole);
      if (CGContextRef shared = image->whole->sharedContext) AddSharer(shared, image);
    } else if (image->provider) {
      image->surface = ConvertPixels(image);
    }
    // A broken surface is not cached, so the next call tries again.
    if (image->surface && cairo_surface_status(image->surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image->surface);
      image->surface = nullptr;
    }
  }
  return image->surface ? cairo_surface_reference(image->surface) : nullptr;
}

}  // namespace quartz

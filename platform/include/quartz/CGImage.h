// Quartz stand-in: colour spaces, data providers and images.
//
// Images are 8 bits per component, rows from the top of the picture: 32 bits per pixel in one of the
// alpha layouts below, or as PNG files decode: 24 (red, green, blue), 16 (grey, alpha, not
// premultiplied) or 8 (grey), in device RGB or device grey. Images are immutable, as in Quartz: an
// image reads its pixels through its provider when it is first drawn (a buffer filled after the
// image was made, before that draw, shows its content) and draws those pixels from then on, so a
// picture that changes needs a new image. A part cut from an image shares its pixels.
//
// Reference counted like the Core Foundation objects. Thread rule: any thread for creation and
// release; one image is drawn by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "corefoundation/CFBase.h"
#include "corefoundation/CFURL.h"
#include "quartz/CGGeometry.h"

typedef uint32_t CGBitmapInfo;
enum CGImageAlphaInfo : uint32_t {
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,   // bytes red, green, blue, alpha; colour already times alpha
  kCGImageAlphaPremultipliedFirst = 2,  // bytes alpha, red, green, blue
  kCGImageAlphaLast = 3,                // bytes red, green, blue, alpha; colour not multiplied
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipLast = 5,        // bytes red, green, blue, unused
  kCGImageAlphaNoneSkipFirst = 6,       // bytes unused, red, green, blue
};
enum : CGBitmapInfo { kCGBitmapAlphaInfoMask = 0x1F };

enum CGColorRenderingIntent { kCGRenderingIntentDefault = 0 };

typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImage* CGImageRef;

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);  // 0 for null

// Called once, when the last reference to the provider goes, with the provider's info and data.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
// A provider over caller-owned memory; the callback (may be null) hands it back.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
// A provider of a file's whole contents, read now through the descriptor the URL holds (a bundle's
// resource: corefoundation::OpeningPath); null when it holds none (a URL of a plain path is not
// opened) or the file cannot be read.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

// Null unless the description is one of the layouts above at 8 bits per component, the row holds
// a whole row of pixels and the provider holds every row.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat decode[], bool shouldInterpolate,
                         CGColorRenderingIntent intent);
// A PNG file decoded, at 8 bits per component (16-bit files are reduced, palettes expanded): RGB
// at 24 bits per pixel without alpha, RGB with alpha at 32 (alpha last, not premultiplied), grey
// at 8 and grey with alpha at 16, with the file's own width and height and row bytes of whole
// pixels. Null for data that is not a whole, valid PNG, or whose pixels would not fit in 2^32
// bytes.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat decode[], bool shouldInterpolate,
                                            CGColorRenderingIntent intent);
// The part of the image inside the rectangle (pixels, rows counted from the top), rounded out to
// whole pixels and cut to the image; null when nothing of the image is inside. Shares the pixels.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);

size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);  // not retained
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);  // not retained
bool CGImageGetShouldInterpolate(CGImageRef image);

/*
 * Keeps pixel buffers that Quartz can both draw into and draw from, either blank ones made by
 * Create or PNG pictures decoded by LoadPNGResource. The two differ in who frees the pixels: the
 * bitmap itself for a blank buffer, the data provider behind the cached image for a picture, and a
 * non-null mCachedImage is what tells them apart. GetImage hands out the cached image or makes one
 * on demand, which WillPaint drops so that the next request sees new drawing. CreateShadow reads
 * the pixels directly and writes the result into a second bitmap.
 */
#include "ZBitmap.h"

#include <cstdlib>

#include "ZAppServices.h"
#include "ZException.h"
#include "ZXMLElement.h"
#include "corefoundation/CFBundle.h"

namespace tarvo {

const char* const ZBitmap::kFrameworkBundleIdentifier = "org.tarvo.framework";

namespace {

// Runs when the last reference to a picture's provider goes; free matches the calloc in
// LoadPNGResource.
void ReleasePixels(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

// A null bundle gives a null URL, so the lookup simply moves on to the next place; a URL that is
// found belongs to the caller.
CFURLRef ResourceIn(CFBundleRef bundle, const ZString& name) {
  return bundle ? CFBundleCopyResourceURL(bundle, name.GetCFString(), nullptr, nullptr) : nullptr;
}

CFBundleRef ApplicationBundle() {
  const ZString identifier = ZAppServices::GetApplicationIdentifier();
  return identifier.IsNull() ? nullptr : CFBundleGetBundleWithIdentifier(identifier.GetCFString());
}

}  // namespace

// Create starts with FreePixels, so the pointers set here must be null before it runs; the public
// constructors delegate here for that.
ZBitmap::ZBitmap()
    : mWidth(0),
      mHeight(0),
      mLocked(false),
      mPixels(nullptr),
      mDataSize(0),
      mRowBytes(0),
      mBitsPerPixel(0),
      mBitsPerComponent(0),
      mBitmapInfo(0),
      mCachedImage(nullptr),
      mImage(nullptr) {}

ZBitmap::ZBitmap(int32_t width, int32_t height, ZDrawingContext*, bool alpha, bool) : ZBitmap() {
  Create(width, height, alpha);
}

ZBitmap::ZBitmap(int32_t width, int32_t height, const boost::shared_ptr<ZDrawingContext>&, bool alpha, bool)
    : ZBitmap() {
  Create(width, height, alpha);
}

ZBitmap::ZBitmap(const ZString& name, ZApp*) : ZBitmap() {
  mName = name;
  // The delegated constructor has finished by now, so the destructor still runs if this lookup
  // throws.
  LoadPNGResource();
}

ZBitmap::ZBitmap(const boost::shared_ptr<ZString>& name, ZApp*) : ZBitmap() {
  if (name) mName = *name;
  LoadPNGResource();
}

ZBitmap::~ZBitmap() { FreePixels(); }

// Leaves the bitmap at 0 by 0 with null pointers, so a second call finds nothing to let go.
void ZBitmap::FreePixels() {
  // The image over an empty bitmap's pixels goes before them.
  if (mImage) {
    CGImageRelease(mImage);
    mImage = nullptr;
  }
  // The cached image's provider frees a loaded picture's pixels; an empty bitmap frees its own,
  // after its context no longer draws into them.
  if (mCachedImage) {
    CGImageRelease(mCachedImage);
    mCachedImage = nullptr;
  } else {
    std::free(mPixels);
  }
  CGContextRelease(mContext);
  mContext = nullptr;
  mPixels = nullptr;
  mWidth = mHeight = 0;
  mDataSize = mRowBytes = 0;
}

void ZBitmap::Create(int32_t width, int32_t height, bool alpha) {
  FreePixels();  // a bitmap made again lets go of what it held
  // Size and format are recorded before the checks below, so a bitmap that is refused a buffer
  // still reports the size asked for, with null pixels.
  mWidth = width;
  mHeight = height;
  mBitsPerComponent = 8;
  mBitsPerPixel = 32;
  mBitmapInfo = alpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaLast;
  // A buffer must be addressable in 32 bits, as the data size is.
  if (width < 1 || height < 1 || uint64_t(width) * 4 * uint64_t(height) > UINT32_MAX) return;
  // The limit above admits 32768 by 32767 and refuses 32768 by 32768, whose 4294967296 bytes are
  // one too many for 32 bits; neither product here can wrap.
  mRowBytes = uint32_t(width) * 4;
  mDataSize = mRowBytes * uint32_t(height);
  mPixels = static_cast<uint8_t*>(std::calloc(mDataSize, 1));
  if (!mPixels) {
    mDataSize = 0;
    return;
  }
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  mContext = CGBitmapContextCreate(mPixels, size_t(width), size_t(height), 8, mRowBytes, rgb, mBitmapInfo);
  if (mContext) {
    CGContextSetFillColorSpace(mContext, rgb);
    CGContextSetStrokeColorSpace(mContext, rgb);
    // The flip of FlipOrigin, by this bitmap's own height.
    CGContextTranslateCTM(mContext, 0, float(height));
  }
  CGColorSpaceRelease(rgb);
}

void ZBitmap::LoadPNGResource() {
  // A bitmap that already has pixels is not decoded again.
  if (mName.IsNull() || mPixels) return;
  CFStringRef framework = CFStringCreateWithCString(nullptr, kFrameworkBundleIdentifier, kCFStringEncodingASCII);
  CFURLRef url = ResourceIn(CFBundleGetBundleWithIdentifier(framework), mName);
  CFRelease(framework);
  if (!url) {
    CFBundleRef application = ApplicationBundle();
    if (!application) application = ApplicationBundle();  // the identifier may have been set meanwhile
    // Raised before the main bundle is tried, so that bundle is searched only when an application
    // bundle exists and lacks the name.
    if (!application) ZTHROW(-1, "Failed to find bundle with application identifier");
    url = ResourceIn(application, mName);
  }
  if (!url) url = ResourceIn(CFBundleGetMainBundle(), mName);
  if (!url) return;  // found nowhere: an empty bitmap

  CGDataProviderRef file = CGDataProviderCreateWithURL(url);
  CFRelease(url);
  CGImageRef decoded = CGImageCreateWithPNGDataProvider(file, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(file);
  if (!decoded) return;  // not a whole PNG: as empty as a missing one

  const int32_t width = int32_t(CGImageGetWidth(decoded)), height = int32_t(CGImageGetHeight(decoded));
  uint32_t bitsPerPixel = uint32_t(CGImageGetBitsPerPixel(decoded));
  uint64_t rowBytes = CGImageGetBytesPerRow(decoded);
  uint32_t info = kCGImageAlphaPremultipliedLast;
  // The image only lends its colour space; retaining it makes `space` owned here, so the same
  // release fits it and the device RGB that may replace it.
  CGColorSpaceRef space = CGColorSpaceRetain(CGImageGetColorSpace(decoded));
  if (bitsPerPixel == 24) {
    info = kCGImageAlphaNoneSkipFirst;
  } else if (CGColorSpaceGetNumberOfComponents(space) == 1) {
    // Grey, with alpha or without, is drawn into device RGB with alpha.
    CGColorSpaceRelease(space);
    space = CGColorSpaceCreateDeviceRGB();
  }
  // A 24-bit picture 100 pixels wide goes to 400 bytes a row. A 32-bit one keeps the decoder's row
  // bytes, which may include padding, so rows must be stepped by mRowBytes.
  if (bitsPerPixel != 32) {
    bitsPerPixel = 32;
    rowBytes = uint64_t(width) * 4;
  }
  const uint64_t size = rowBytes * uint64_t(height);
  // Zeroed because the picture is composited onto the buffer: leftover bytes would show through
  // its translucent pixels.
  uint8_t* pixels = size <= UINT32_MAX ? static_cast<uint8_t*>(std::calloc(size_t(size), 1)) : nullptr;
  if (!pixels) {
    CGColorSpaceRelease(space);
    CGImageRelease(decoded);
    return;
  }
  // The cached image owns the pixels through its provider from here on.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, size_t(size), ReleasePixels);
  // The image is made over the still blank buffer, and `filler` draws the decoded picture into
  // that same memory before anyone can draw the image.
  CGImageRef cached = CGImageCreate(size_t(width), size_t(height), 8, bitsPerPixel, size_t(rowBytes), space, info,
                                    provider, nullptr, false, kCGRenderingIntentDefault);
  CGContextRef filler = cached ? CGBitmapContextCreate(pixels, size_t(width), size_t(height), 8, size_t(rowBytes),
                                                       space, info)
                               : nullptr;
  if (filler) {
    CGContextSetFillColorSpace(filler, space);
    CGContextSetStrokeColorSpace(filler, space);
    CGContextDrawImage(filler, CGRectMake(0, 0, float(width), float(height)), decoded);
    CGContextRelease(filler);
  }
  CGDataProviderRelease(provider);
  CGColorSpaceRelease(space);
  CGImageRelease(decoded);
  if (!cached) return;  // the provider, and with it the pixels, went with its last reference
  // Members change only from here on, so each early return above leaves them as they were.
  mCachedImage = cached;
  mPixels = pixels;
  mWidth = width;
  mHeight = height;
  mRowBytes = uint32_t(rowBytes);
  mDataSize = uint32_t(size);
  mBitsPerPixel = bitsPerPixel;
  mBitsPerComponent = 8;
  mBitmapInfo = info;
}

void ZBitmap::WriteXML(const boost::shared_ptr<ZXMLElement>& parent, const char* state) {
  if (!parent) return;
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("bitmap"));
  element->SetAttribute("type", state ? state : "");
  element->SetStringAttribute("id", mName);
  parent->AddChild(element, 0);
}

boost::shared_ptr<ZBitmap> ZBitmap::CreateShadow(int32_t radius, int32_t dx, int32_t dy, const ZColor& tint) {
  mLocked = true;
  mLockedRect = GetBounds();
  boost::shared_ptr<ZBitmap> shadow(new ZBitmap(mWidth, mHeight, static_cast<ZDrawingContext*>(nullptr), true, false));
  shadow->mLocked = true;
  shadow->mLockedRect = shadow->GetBounds();
  // Widened to 64 bits so that a large radius cannot overflow.
  const int64_t n = 2 * int64_t(radius) + 1;
  // A negative radius gives a blank shadow of the same size.
  if (mPixels && shadow->mPixels && radius >= 0) {
    for (int32_t y = 0; y < mHeight; ++y) {
      for (int32_t x = 0; x < mWidth; ++x) {
        // The window is centred on the source pixel that lands here after the move. With radius 2
        // and dx 3, x = 10 reads columns 5 to 9, around 7. A window wholly outside the picture has
        // its limits crossed, so the sum stays 0.
        const int64_t top = std::max<int64_t>(0, int64_t(y) - radius - dy);
        const int64_t bottom = std::min<int64_t>(mHeight - 1, int64_t(y) + radius - dy);
        const int64_t left = std::max<int64_t>(0, int64_t(x) - radius - dx);
        const int64_t right = std::min<int64_t>(mWidth - 1, int64_t(x) + radius - dx);
        int64_t sum = 0;
        for (int64_t row = top; row <= bottom; ++row)
          for (int64_t column = left; column <= right; ++column) sum += mPixels[row * mRowBytes + column * 4];
        // Dividing by the full window fades the edges: with radius 1, no offset and all first
        // bytes 255, the corner sums four pixels, 1020 / 9 = 113. An average of bytes never
        // exceeds 255, so it fits the alpha byte.
        const int64_t a = sum / (n * n);
        if (a <= 0) continue;
        uint8_t* out = shadow->mPixels + size_t(y) * shadow->mRowBytes + size_t(x) * 4;
        // Scaled by a to keep the pixel premultiplied: red 200 with a = 113 gives 88.
        out[0] = uint8_t(tint.red * a / 255);
        out[1] = uint8_t(tint.green * a / 255);
        out[2] = uint8_t(tint.blue * a / 255);
        out[3] = uint8_t(a);
      }
    }
  }
  mLocked = shadow->mLocked = false;
  mLockedRect = shadow->mLockedRect = ZRect();
  return shadow;
}

ZRect ZBitmap::GetBounds() const { return ZRect(0, 0, mWidth, mHeight); }

CGImageRef ZBitmap::GetImage() const {
  if (mCachedImage) return mCachedImage;
  if (!mPixels) return nullptr;
  if (mImage) return mImage;
  if (mContext) {
    // Kept in mImage, so repeated calls share one snapshot until WillPaint or FreePixels releases
    // it.
    mImage = CGBitmapContextCreateImage(mContext);
    return mImage;
  }
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  // No release callback: this provider borrows the buffer, so mImage must be released before the
  // pixels are freed, as FreePixels does.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, mPixels, mDataSize, nullptr);
  mImage = CGImageCreate(size_t(mWidth), size_t(mHeight), mBitsPerComponent, mBitsPerPixel, mRowBytes, rgb, mBitmapInfo,
                         provider, nullptr, true, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  CGColorSpaceRelease(rgb);
  return mImage;
}

// Drops only the image made on demand; a loaded picture's cached image stays, since it owns the
// pixels.
void ZBitmap::WillPaint() {
  if (!mImage) return;
  CGImageRelease(mImage);
  mImage = nullptr;
}

}  // namespace tarvo

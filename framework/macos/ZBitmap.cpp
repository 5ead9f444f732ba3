#include "ZBitmap.h"

#include <cstdlib>

namespace tarvo {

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
      mCachedImage(nullptr) {}

ZBitmap::ZBitmap(int32_t width, int32_t height, ZDrawingContext*, bool alpha, bool) : ZBitmap() {
  Create(width, height, alpha);
}

ZBitmap::ZBitmap(int32_t width, int32_t height, const boost::shared_ptr<ZDrawingContext>&, bool alpha, bool)
    : ZBitmap() {
  Create(width, height, alpha);
}

ZBitmap::~ZBitmap() {
  // The cached image's provider frees a loaded picture's pixels; an empty bitmap frees its own,
  // after its context no longer draws into them.
  if (mCachedImage) {
    CGImageRelease(mCachedImage);
  } else {
    CGContextRelease(mContext);
    mContext = nullptr;
    std::free(mPixels);
  }
  mPixels = nullptr;
}

void ZBitmap::Create(int32_t width, int32_t height, bool alpha) {
  mWidth = width;
  mHeight = height;
  mBitsPerComponent = 8;
  mBitsPerPixel = 32;
  mBitmapInfo = alpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaLast;
  // A buffer must be addressable in 32 bits, as the data size is.
  if (width < 1 || height < 1 || uint64_t(width) * 4 * uint64_t(height) > UINT32_MAX) return;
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

ZRect ZBitmap::GetBounds() const { return ZRect(0, 0, mWidth, mHeight); }

}  // namespace tarvo

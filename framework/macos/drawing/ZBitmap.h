// ZBitmap: a 32-bit RGBA picture that is also a drawing context (without a port). An empty bitmap
// of a given size owns its zero-filled pixel buffer and a Quartz bitmap context over it, flipped so
// that view coordinates (y down from 0 at the top) land on its rows; views and controls draw into
// it and later copy it to the screen with DrawBitmap.
//
// Pixels: four bytes each, rows from the top of the picture, row bytes width × 4. Bitmap info is
// the Quartz alpha information of the bytes: 1 for premultiplied red, green, blue, alpha (the
// layout Quartz draws into); 3 (not premultiplied) is refused by Quartz, so a bitmap made without
// the alpha flag has pixels but no Quartz context to draw with.
//
// A loaded bitmap is a picture from a PNG resource of the bundles, decoded once into a buffer that a
// ready Quartz image (the cached image) shares, so drawing it costs one image draw. It has no
// Quartz context of its own. A picture found nowhere, or one that does not decode, leaves the
// bitmap empty (0 by 0, no pixels); drawing it draws nothing.
//
// Lookup order of a picture's name: the framework's own bundle (kFrameworkBundleIdentifier), then
// the bundle of the application identifier, then the main bundle. When the framework bundle does
// not hold the name and no bundle has the application identifier, loading raises ZException -1.
//
// Bitmaps are shared by shared pointers; used on the drawing thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZDrawingContext.h"
#include "ZRect.h"
#include "ZString.h"
#include "quartz/CGImage.h"

namespace tarvo {

class ZApp;
class ZXMLElement;

class ZBitmap : public ZDrawingContext {
 public:
  // An empty bitmap; the compatible context and the last flag are not used.
  ZBitmap(int32_t width, int32_t height, ZDrawingContext* compatible, bool alpha, bool unused);
  ZBitmap(int32_t width, int32_t height, const boost::shared_ptr<ZDrawingContext>& compatible, bool alpha,
          bool unused);
  // The picture of the bundle resource of that name (extension included); the application is
  // not used.
  ZBitmap(const ZString& name, ZApp* app);
  ZBitmap(const boost::shared_ptr<ZString>& name, ZApp* app);
  ~ZBitmap() override;

  static const char* const kFrameworkBundleIdentifier;

  // Zero-filled pixels of that size and, with the alpha flag, a Quartz context over them with its
  // origin flipped; what the bitmap held before is let go. Sizes below 1 leave it without pixels.
  void Create(int32_t width, int32_t height, bool alpha);

  // Looks the name up (see above) and decodes it. Raises ZException -1 only when neither the
  // framework bundle nor a bundle of the application identifier exists to hold it.
  void LoadPNGResource();
  // Appends <bitmap type="state" id="name"/> to the parent.
  void WriteXML(const boost::shared_ptr<ZXMLElement>& parent, const char* state);
  // A new bitmap of the same size: this one's first byte of every pixel blurred over a square of
  // 2 radius + 1 pixels, moved by (dx, dy) (right and down for positive offsets) and tinted:
  // premultiplied tint × a / 255 with alpha a, where a is the window's sum over (2 radius + 1)²,
  // also where the window is cut by the edges.
  boost::shared_ptr<ZBitmap> CreateShadow(int32_t radius, int32_t dx, int32_t dy, const ZColor& tint);

  ZRect GetBounds() const override;  // (0, 0, width, height)

  const ZString& GetName() const { return mName; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  uint8_t* GetPixels() const { return mPixels; }
  uint32_t GetDataSize() const { return mDataSize; }
  uint32_t GetRowBytes() const { return mRowBytes; }
  uint32_t GetBitsPerPixel() const { return mBitsPerPixel; }
  uint32_t GetBitsPerComponent() const { return mBitsPerComponent; }
  uint32_t GetBitmapInfo() const { return mBitmapInfo; }
  CGImageRef GetCachedImage() const { return mCachedImage; }  // null for an empty bitmap
  // The Quartz image that draws the pixels as they are now: the cached image of a loaded picture;
  // for an empty bitmap the image of its context's pixels (CGBitmapContextCreateImage), made when
  // first asked for and let go when the bitmap paints again, so that an unchanged bitmap is drawn
  // from the same image every time; without a context (no alpha flag), an image over the buffer
  // (device RGB, interpolation on) made the same way. Quartz images are immutable: pixels written
  // straight into the buffer show only in an image made after them (a new bitmap has none yet).
  // Null without pixels. Owned by the bitmap.
  CGImageRef GetImage() const;

 protected:
  ZBitmap();  // no pixels, size 0 by 0
  void WillPaint() override;  // lets the image of the pixels go
  void FreePixels();

  ZString mName;              // resource name of a loaded picture; null for an empty bitmap
  int32_t mWidth, mHeight;    // pixels
  bool mLocked;               // while a shadow is computed from the pixels
  ZRect mLockedRect;
  uint8_t* mPixels;           // malloc'd; owned by the bitmap, or by the cached image's provider
  uint32_t mDataSize;         // row bytes × height
  uint32_t mRowBytes;
  uint32_t mBitsPerPixel;     // 32
  uint32_t mBitsPerComponent;  // 8
  uint32_t mBitmapInfo;       // Quartz alpha information
  CGImageRef mCachedImage;    // owned; over the pixels of a loaded picture
  mutable CGImageRef mImage;  // owned; an empty bitmap's image of its pixels, or null
};

}  // namespace tarvo

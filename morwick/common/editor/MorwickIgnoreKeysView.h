// MorwickIgnoreKeysView: twelve small indicators, one above each key of the octave that starts on
// the tonic of the current key; indicator i shows whether scale degree i is ignored (left
// uncorrected) and a click toggles it. The flags live in a buffer element of 12 values named by
// the attribute "ignorekeystate" of an `element` child: value i non-zero (NaN included) means
// degree i is ignored, and a click writes 1.0 or 0.0 into it.
//
// It is a scale keyboard that never draws keys: it takes the key binding, the range that follows
// the key and the key layout from MorwickKeyboardView, so that, placed like a scale keyboard with
// the same key pictures and key element, its indicators stand over that keyboard's first twelve
// keys. Its `bitmap` children name the indicator pictures "off" and "on" (whose size is the
// indicator's) beside the key pictures; without an "on" picture the indicators are 8 x 8 and
// without either picture drawn as plain squares. A flag changes at the press; there is no held
// look and no dragging. Without the element a click still toggles and redraws.
//
// Thread rule: the thread that runs the window's events and drains the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <bitset>

#include "MorwickKeyboardView.h"

namespace tarvo {

class ZBitmap;

class MorwickIgnoreKeysView : public MorwickKeyboardView {
 public:
  enum : int32_t { kDefaultIndicatorSize = 8 };

  // Range 48 to 60 (C to B) until the key element is read.
  MorwickIgnoreKeysView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~MorwickIgnoreKeysView() override;

  ZString GetClassNameString() override;  // "MorwickIgnoreKeysViewClass"
  void ElementChanged(ZElementId element) override;
  void DetachFromElement() override;
  void DocumentChanged() override;
  void DocumentClosed() override;
  // The twelve indicators, each over a two-pixel groove down to the view's bottom.
  void Draw(const ZRect& rect) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;     // nothing
  void MouseMoved(ZPoint point, uint32_t modifiers) override;  // nothing

  bool IsIgnored(int32_t degree) const { return degree >= 0 && degree < kDegrees && flags.test(size_t(degree)); }
  // Left edge of degree `degree`'s indicator, view coordinates.
  int32_t IndicatorX(int32_t degree) const;

 private:
  int32_t IndicatorWidth() const;
  int32_t IndicatorHeight() const;
  int32_t OffHeight() const;

  boost::shared_ptr<ZBitmap> offImage;
  boost::shared_ptr<ZBitmap> onImage;        // its size is the indicator's
  boost::shared_ptr<ZBitmap> disabledImage;  // kept; not drawn
  std::bitset<kDegrees> flags;               // bit i: degree i ignored
  ZNamedElement ignoredNotes;
};

}  // namespace tarvo

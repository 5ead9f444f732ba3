// MorwickCentsSlider: the product's horizontal slider for a pitch offset in cents. A metal-look
// slider with two changes: a value set with the mouse snaps to a whole semitone (100 cents) unless
// the control key is held, and its scale names intervals instead of numbers: with 25 marks over
// -1200 to +1200 cents, "-8VA", "P5", "M3", "0", "M3", "P5", "+8VA" at -12, -7, -4, 0, 4, 7 and 12
// semitones. Marks from the 26th on have no label; a single mark stands at the thumb size.
//
// The scale is rendered once, at the first drawing, into an image of its own at the view's size
// of that moment, and copied afterwards. A vertical cents slider is not supported: its first
// drawing raises and it then shows no scale. The mouse wheel and the option-click reset do not
// snap. The slider cannot be written back to XML.
//
// Thread rule: the thread that handles the window's events and drawing.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZMetalSlider.h"

namespace tarvo {

class ZBitmap;

class MorwickCentsSlider : public ZMetalSlider {
 public:
  enum : int32_t { kLabelledMarks = 25 };
  static constexpr uint32_t kControlBit = 16;
  static constexpr float kCentsPerSemitone = 100.0f;

  MorwickCentsSlider(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~MorwickCentsSlider() override;

  // Raise ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // Snaps to whole semitones, halves away from zero, then limits to the range; the control key
  // follows the mouse continuously. The view is redrawn also without an element.
  void SetValueFromPoint(ZPoint point, int32_t modifiers) override;
  void DrawScale(const ZRect& rect) override;

  // The interval name of scale mark `mark`; empty from kLabelledMarks on.
  static ZString MarkLabel(int32_t mark);
  // The x of tick `mark` of `marks` on a slider `width` wide with thumbs `thumbSize` wide.
  static int32_t TickX(int32_t mark, int32_t marks, int32_t width, int32_t thumbSize);
  boost::shared_ptr<ZBitmap> GetIntervalScale() const { return intervalScale; }

 private:
  void RenderIntervalScale();

  // The rendered interval scale, empty until the first drawing; the metal slider's own scale image
  // stays empty.
  boost::shared_ptr<ZBitmap> intervalScale;
};

}  // namespace tarvo

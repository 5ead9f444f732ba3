// ZStringView: a text label. It shows one text in the view's font and pen colour, wrapped within
// its width and aligned, from a bitmap it renders once and then copies on every paint. Its size
// limits come from the measured text (minimum the text's inked size, maximum 15 pixels more), so
// a box gives it room for its text; the text is measured when the label is attached to a window
// and when the text changes while attached.
//
// The text bitmap is dropped when the text, colour, font or alignment changes and when the label
// leaves its window, and rebuilt at the next paint at the label's size at that time.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZString.h"
#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZStringView : public ZView {
 public:
  enum : int32_t { kAlignUnset = -1 };

  // The view XML, then the first `label`: "text", "align" ("center", "left", "right"), "key".
  ZStringView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZStringView() override;

  // A `label` child with the text and a recognised alignment, before the view's own children.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  ZString GetClassNameString() override;  // "ZStringViewClass"
  const char* GetClassName() override;
  void AttachedToWindow() override;    // measures the text
  void DetachedFromWindow() override;  // drops the text bitmap
  void Draw(const ZRect& rect) override;
  int32_t GetMinWidth() override;   // the text's width
  int32_t GetMaxWidth() override;   // 15 more
  int32_t GetMinHeight() override;  // the text's height
  int32_t GetMaxHeight() override;  // 15 more

  // Each drops the text bitmap and invalidates; the font is not measured again.
  virtual void SetTextColor(ZColor color);
  virtual void SetTextFont(boost::shared_ptr<ZFont> font);
  // A null text is ignored. Measured again while attached; the parent is not laid out again.
  virtual void SetText(const ZString& text);
  // Applies from the next rendering of the text.
  virtual void SetTruncate(bool on);
  virtual void SetTextAlign(int32_t alignment);

  ZString GetText() const { return text; }
  int32_t GetTextAlign() const { return alignment; }
  int32_t GetTextWidth() const { return textWidth; }
  int32_t GetTextHeight() const { return textHeight; }
  bool HasTextBitmap() const { return bool(textBitmap); }

 private:
  void Measure();

  ZString text;
  int32_t textWidth;   // pixels, inked, in the view's font
  int32_t textHeight;  // pixels
  int32_t alignment;   // drawing context code (0 centred, 1 left, 2 right), or kAlignUnset
  bool truncate;
  boost::shared_ptr<ZBitmap> textBitmap;  // null until drawn
};

}  // namespace tarvo

// ZLabelButton: a bitmap button that draws a text label over its picture: a text per state when
// the XML gives one, in a colour for on, off and disabled, inside a label frame with an alignment.
// Mode, bitmaps, commands and mouse handling are the bitmap button's.
//
// The label is chosen by rows tried in order, each used when its condition holds and its text is
// given (the empty string counts as given): on_text while on; press_text while pressed;
// disabledOff_text and disabledOn_text while disabled; over_text under the pointer;
// pressedWhileOn_text and pressedWhileOff_text while pressed; then text. An on button with an
// on_text so shows it even when disabled. The label button redraws on every change of its element,
// since the label may change where the bitmap does not.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include "ZBitmapButton.h"
#include "ZColor.h"
#include "ZString.h"

namespace tarvo {

class ZLabelButton : public ZBitmapButton {
 public:
  enum Text : int32_t {
    kText,
    kOnText,
    kPressText,
    kDisabledOffText,
    kDisabledOnText,
    kOverText,
    kPressedWhileOnText,
    kPressedWhileOffText,
    kTextCount
  };
  // The `label` attribute of each text, indexed by Text.
  static const char* const kTextNames[kTextCount];

  // The bitmap button's XML, then the first `label`, the "labelframe" `rect` and the `color`
  // children ("labeloncolor", "labeloffcolor", "disabledcolor"; the low 8 bits of each component).
  ZLabelButton(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZLabelButton() override;

  // The label, the label frame and the three colours, then the bitmap button's body.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  ZString GetClassNameString() override;  // "ZLabelButtonClass"
  void ElementChanged(ZElementId element) override;
  // The bitmap button's picture, then the chosen label in its colour (left on the pen).
  void Draw(const ZRect& rect) override;

  // The text Draw would show now; a null string when no label is drawn.
  ZString ChooseText();
  // The colour Draw would set now.
  ZColor ChooseColor();
  const ZString& GetText(Text which) const { return texts[which]; }
  ZRect GetLabelFrame() const { return labelFrame; }
  ZColor GetLabelOnColor() const { return onColor; }
  ZColor GetLabelOffColor() const { return offColor; }
  ZColor GetDisabledColor() const { return disabledColor; }
  int32_t GetAlignment() const { return alignment; }

 private:
  ZString texts[kTextCount];  // null while not given
  ZRect labelFrame;
  ZColor onColor;
  ZColor offColor;
  ZColor disabledColor;
  int32_t alignment;  // 0 centre, 1 left, 2 right
};

}  // namespace tarvo

// ZRadioButton: one choice of a radio group, made by the group for one value of its discrete
// element and never from XML. A press queues the button's own "ZRADIOBUTTONPRESSED" message (int
// item "button", the value's index) for its group; the button never turns itself on: the group does
// when the element's change comes back, and "ZRADIOOFF" turns it off.
//
// Its picture is one of the group's shared bitmaps (pressed, over, on or off, their disabled forms)
// with the value's name beside or below it. Without an off bitmap the button draws only its label,
// placed as if the bitmap were 0 by 0.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZControl.h"
#include "ZString.h"

namespace tarvo {

class ZBitmap;
class ZRadioButtonGroup;

class ZRadioButton : public ZControl {
 public:
  enum : int32_t { kHorizontal = 0, kVertical = 1 };
  enum : int32_t { kLabelBelow = 0, kLabelRight = 1 };

  // Sized to the group's width and the off bitmap's height (vertical), or the off bitmap's width
  // and the group's height (horizontal); a missing off bitmap counts as 0 by 0.
  ZRadioButton(const char* name, boost::shared_ptr<ZMessage> message, const ZString& label,
               boost::shared_ptr<ZBitmap> off, boost::shared_ptr<ZBitmap> on, boost::shared_ptr<ZBitmap> disabledOff,
               boost::shared_ptr<ZBitmap> disabledOn, boost::shared_ptr<ZBitmap> over,
               boost::shared_ptr<ZBitmap> pressedBitmap, ZRadioButtonGroup* group, int32_t orientation,
               int32_t labelLocation, ZLooper* looper);
  ~ZRadioButton() override;

  // Not written to XML: ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // "ZRADIOOFF" turns the button off; the rest is the control's.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZRadioButtonClass"
  void Draw(const ZRect& rect) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseEntered(ZPoint point) override;
  void MouseLeft() override;
  void SetEnabled(bool enabled) override;  // the control's, then UpdateBitmap and Invalidate

  virtual void UpdateBitmap();
  void SetOn(bool on);

  bool IsOn() const { return on; }
  bool IsPressed() const { return pressed; }
  bool IsOver() const { return over; }
  const ZString& GetLabel() const { return label; }
  boost::shared_ptr<ZBitmap> GetCurrentBitmap() const { return current; }
  ZRadioButtonGroup* GetGroup() const { return group; }

 private:
  int32_t OffWidth() const;
  int32_t OffHeight() const;

  bool on;
  ZRadioButtonGroup* group;  // not owned; the group owns the box that owns this button
  ZString label;
  bool over;
  bool pressed;
  boost::shared_ptr<ZBitmap> offBitmap;
  boost::shared_ptr<ZBitmap> onBitmap;
  boost::shared_ptr<ZBitmap> disabledOffBitmap;
  boost::shared_ptr<ZBitmap> disabledOnBitmap;
  boost::shared_ptr<ZBitmap> pressedBitmap;
  boost::shared_ptr<ZBitmap> overBitmap;
  boost::shared_ptr<ZBitmap> current;
  int32_t orientation;
  int32_t labelLocation;
};

}  // namespace tarvo

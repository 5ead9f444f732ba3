// ZRadioButtonGroup: one button per value of a discrete element, the button of the element's
// current choice on. Binding an element builds a box named "radiobox" that fills the group and
// holds one ZRadioButton per value, labelled with the value's name; the box's index of a button is
// its value's index. A press queues "ZRADIOBUTTONPRESSED" for the group, which writes the index into
// the element; the element's change notice then turns every button off and the chosen one on. The
// choice lives only in the element.
//
// The buttons are built again at every binding, not when the list of values changes; a press whose
// index the element's list no longer holds is ignored. A group without an off bitmap sizes its
// buttons from "buttonbounds" and draws no bitmap.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZControl.h"

namespace tarvo {

class ZBitmap;
class ZBox;

class ZRadioButtonGroup : public ZControl {
 public:
  enum Bitmap : int32_t { kOff, kOn, kDisabledOff, kDisabledOn, kPressed, kOver, kBitmapCount };
  // The XML "type" of each bitmap, indexed by Bitmap, in the order they are written.
  static const char* const kBitmapNames[kBitmapCount];

  // The control XML, then "orient", "labellocation", `bitmap` children and the "buttonbounds" rect.
  ZRadioButtonGroup(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZRadioButtonGroup() override;

  // The control's header plus "orient" and "labellocation".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // The control's body, the present bitmaps in Bitmap order, then the "buttonbounds" rect.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // Follows the element's notices, hands enabling to the buttons and takes their presses; the rest
  // is the control's. A press without "button" raises ZException -1.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZRadioButtonGroupClass"
  void AttachedToWindow() override;       // sizes the box to the group
  void ElementAttached() override;        // builds the box and the buttons
  void Draw(const ZRect& rect) override;  // nothing of its own

  boost::shared_ptr<ZBox> GetRadioBox() const { return radioBox; }
  boost::shared_ptr<ZBitmap> GetBitmap(Bitmap which) const { return bitmaps[which]; }
  int32_t GetOrientation() const { return orientation; }
  int32_t GetLabelLocation() const { return labelLocation; }
  ZRect GetButtonBounds() const { return buttonBounds; }

 private:
  void FollowElement();
  void Choose(boost::shared_ptr<ZMessage> message);

  boost::shared_ptr<ZBox> radioBox;
  boost::shared_ptr<ZBitmap> bitmaps[kBitmapCount];
  int32_t orientation;    // ZRadioButton::kVertical or kHorizontal
  ZRect buttonBounds;     // only the size is used
  int32_t labelLocation;  // ZRadioButton::kLabelBelow or kLabelRight
};

}  // namespace tarvo

// ZCheckBox: a two-state choice held in a discrete element, drawn as its off or on bitmap with a
// title to the right, flipped between 0 and 1 when the mouse goes down anywhere in the view. A plain
// view, not a control: no enabled flag, no message, no capture, no pressed look. It redraws when the
// element's change notice arrives.
//
// Drawing shows the on bitmap only for the value 1 exactly; a click on any value above 0 writes 0.
// An element with fewer than two values is never written (1 would fall outside its list). Without
// an off bitmap the box keeps the height of its view XML and draws only its title, from its left
// edge; without an on bitmap the on state draws no bitmap.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZString.h"
#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZCheckBox : public ZView {
 public:
  // The view XML, then `bitmap` children ("off", "on") and "title".
  ZCheckBox(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZCheckBox() override;

  // "ZELEMENTCHANGED" invalidates the view and stops there; the rest is the view's.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZCheckBoxClass"
  void AttachedToWindow() override;       // the off bitmap's height, the width kept
  void Draw(const ZRect& rect) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;

  bool IsChecked();  // an element is bound and its index is above 0
  boost::shared_ptr<ZBitmap> GetOffBitmap() const { return offBitmap; }
  boost::shared_ptr<ZBitmap> GetOnBitmap() const { return onBitmap; }
  const ZString& GetTitle() const { return title; }
  // Where Draw puts the title, in bounds coordinates.
  ZRect TitleRect();

 private:
  boost::shared_ptr<ZBitmap> offBitmap;
  boost::shared_ptr<ZBitmap> onBitmap;
  ZString title;
};

}  // namespace tarvo

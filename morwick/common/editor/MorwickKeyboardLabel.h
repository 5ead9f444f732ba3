// MorwickKeyboardLabel: a one-line label naming the current key and scale, as "C Major ->". It is
// a ZStringView whose text is composed from the selected items of two discrete elements of the
// document, named by the attributes "startingnote" (the key) and "scale" of its `element`
// children, and rewritten whenever either of them changes. An element that is not bound, or whose
// selected index names none of its items, leaves its name out. A change of any other element that
// reaches the label (its own view element) gives " ->" alone. Closing the document keeps the text.
//
// Thread rule: the thread that runs the window's events and drains the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZNamedElement.h"
#include "ZStringView.h"

namespace tarvo {

class MorwickKeyboardLabel : public ZStringView {
 public:
  MorwickKeyboardLabel(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~MorwickKeyboardLabel() override;

  ZString GetClassNameString() override;  // "MorwickKeyboardLabelClass"
  void ElementChanged(ZElementId element) override;
  void DetachFromElement() override;
  // Lets go of the elements found before, then finds and observes both by name.
  void DocumentChanged() override;
  void DocumentClosed() override;

 private:
  ZNamedElement key;
  ZNamedElement scale;
};

}  // namespace tarvo

// ZSimpleTabMgr: the row of picture tabs (its subviews, in index order) of which exactly one is
// current. It starts, at every attachment to a window, on the tab that the document's discrete
// element "LastActiveTab" names, or when that holds -1 or is missing, on the integer preference
// "DefaultView", falling back to tab 0 for an index outside the tabs; it writes the index of each
// new current tab back to "LastActiveTab", so the editor reopens on the same panel. The preference
// is only read.
//
// Subviews that are not tabs are skipped. The element is read only at attachment: later changes
// of it are not followed.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZView.h"

namespace tarvo {

class ZElement;
class ZSimpleTab;

class ZSimpleTabMgr : public ZView {
 public:
  ZSimpleTabMgr(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZSimpleTabMgr() override;

  ZString GetClassNameString() override;  // "ZSimpleTabMgrClass"
  // Hides every tab's target, then activates the starting tab (the tabs were attached first).
  void AttachedToWindow() override;
  // Nothing for the current tab. Otherwise deactivates the current tab before activating `tab`,
  // records its index and redraws the whole window.
  virtual void ActivateTab(ZSimpleTab* tab);

  ZSimpleTab* GetCurrentTab() const { return current; }

 private:
  // Writes a subview index to "LastActiveTab", only while it names one of the element's values.
  void RecordIndex(int index);

  ZSimpleTab* current;                     // one of the subviews, or null; not owned
  boost::shared_ptr<ZElement> lastActive;  // the document's "LastActiveTab", when it has one
};

}  // namespace tarvo

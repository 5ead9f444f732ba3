/*
 * Keeps one tab of a row current and remembers its index in a document element. Attachment first
 * deactivates the tabs, then chooses the start; later switches come from a tab's click through
 * ActivateTab. Both paths store the index through RecordIndex, and the tabs need their targets
 * before this view's attachment runs.
 */
#include "ZSimpleTabMgr.h"

#include "ZAppServices.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZSimpleTab.h"
#include "ZWindow.h"

namespace tarvo {

ZSimpleTabMgr::ZSimpleTabMgr(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZView(xml, looper), current(nullptr) {}

ZSimpleTabMgr::~ZSimpleTabMgr() {}

ZString ZSimpleTabMgr::GetClassNameString() { return ZString("ZSimpleTabMgrClass"); }

void ZSimpleTabMgr::AttachedToWindow() {
  if (ZDocument* document = GetDocument()) document->FindElement(ZString("LastActiveTab"), lastActive);
  const int count = CountSubviews();
  if (count == 0) return;
  boost::shared_ptr<ZView> view;
  for (int i = 0; i < count; ++i)
    if (GetSubview(view, i))
      if (ZSimpleTab* tab = dynamic_cast<ZSimpleTab*>(view.get())) tab->SetActive(false);

  int32_t index = 0;
  if (ZAppServices* app = GetAppServices()) app->ReadIntPreference(ZString("DefaultView"), index);
  if (lastActive) {
    const int stored = lastActive->GetDiscrete();
    if (stored != -1) index = stored;
  }
  // With 3 subviews a stored 5 falls back to 0; the count includes subviews that are not tabs.
  if (index < 0 || index >= count) index = 0;
  current = GetSubview(view, index) ? dynamic_cast<ZSimpleTab*>(view.get()) : nullptr;
  if (current) current->SetActive(true);
  RecordIndex(index);
}

void ZSimpleTabMgr::ActivateTab(ZSimpleTab* tab) {
  if (tab == current) return;
  // Old before new: if both tabs name the same target, the reverse order would leave it hidden.
  if (current) current->SetActive(false);
  tab->SetActive(true);
  current = tab;
  int index = 0;
  if (IndexOfSubview(tab, index)) RecordIndex(index);
  if (ZWindow* window = GetWindow()) window->InvalidateAll();
}

// An index past the element's values would make the element read beyond its list.
void ZSimpleTabMgr::RecordIndex(int index) {
  if (lastActive && index < lastActive->CountDiscreteValues()) lastActive->SetDiscrete(index, false);
}

}  // namespace tarvo

/*
 * Counts change notices per proxy by binding itself to each proxy of the view document. Proxies
 * and counts are filled together and share one index.
 */
#include "ZDAEEditorWatch.h"

#include <cstring>

#include "ZDAEViewDocument.h"
#include "ZDAEViewElement.h"
#include "ZMessageIds.h"
#include "ZPluginDAEView.h"

namespace tarvo {

ZDAEEditorWatch::ZDAEEditorWatch(ZPluginDAEView* view) : ZHandler("editor watch", view) {
  // Without a view or document the watch stays empty, and GetChangeCount answers false for any
  // name.
  boost::shared_ptr<ZDAEViewDocument> document = view ? view->GetViewDocument() : boost::shared_ptr<ZDAEViewDocument>();
  if (!document) return;
  for (int32_t i = 0; i < document->CountProxies(); ++i) {
    proxies.push_back(document->GetProxy(i));
    counts.push_back(0);
    bindings.emplace_back(proxies.back(), this);
  }
}

// Members are destroyed in reverse order of declaration, so the bindings go while the proxies are
// still held.
ZDAEEditorWatch::~ZDAEEditorWatch() {}

void ZDAEEditorWatch::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message || message->what != ZELEMENTCHANGED) return;
  ZElementId id = 0;
  if (!message->FindItem("elementid", id)) return;
  for (size_t i = 0; i < proxies.size(); ++i)
    if (ToElementId(proxies[i].get()) == id) ++counts[i];
}

bool ZDAEEditorWatch::GetChangeCount(const char* name, int32_t* count) const {
  for (size_t i = 0; i < proxies.size(); ++i)
    if (name && std::strcmp(proxies[i]->GetName(), name) == 0) {
      // A null count just asks whether the name exists.
      if (count) *count = counts[i];
      return true;
    }
  return false;
}

}  // namespace tarvo

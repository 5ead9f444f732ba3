/*
 * Builds a list of proxies from the processing document's publishable leaves and resolves names
 * against it. The list is filled in the constructor, and a proxy's position in it serves as its
 * index. Lookups try the proxies first, then the document's own elements, then the processing
 * document.
 */
#include "ZDAEViewDocument.h"

#include <cstring>

#include "ZDAEViewElement.h"
#include "ZPlugin.h"
#include "ZPluginDAEView.h"

namespace tarvo {

ZDAEViewDocument::ZDAEViewDocumentCreator::ZDAEViewDocumentCreator(ZApp* app, ZPlugin* processing,
                                                                   ZPluginDAEView* owner)
    : app(app), processing(processing), owner(owner) {}

boost::shared_ptr<ZObject> ZDAEViewDocument::ZDAEViewDocumentCreator::Create(boost::shared_ptr<ZXMLElement> xml) {
  return boost::shared_ptr<ZObject>(new ZDAEViewDocument(xml, app, processing, owner));
}

ZDAEViewDocument::ZDAEViewDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app, ZPlugin* processing,
                                   ZPluginDAEView* owner)
    : ZAudioDocument(xml, app), ZPluginAudioDocument(xml, app), processing(processing), owner(owner) {
  // During construction virtual calls stop at this class, so a derived override of
  // AddElementsRecursive or AddElement is not used for these proxies.
  if (processing)
    if (boost::shared_ptr<ZDocument> document = processing->GetDocument()) AddElementsRecursive(document);
}

ZDAEViewDocument::~ZDAEViewDocument() {}

bool ZDAEViewDocument::IsKindOf(const char* className) {
  return IsClassName(className, "ZDAEViewDocumentClass") || ZPluginAudioDocument::IsKindOf(className);
}

bool ZDAEViewDocument::FindElement(const ZString& name, boost::shared_ptr<ZElement>& out) {
  const std::string wanted = name.ToStdString();
  // Proxies come first so that a published name yields the proxy, whose writes go through the host
  // control, and not the processing element behind it.
  for (const boost::shared_ptr<ZDAEViewElement>& proxy : proxies)
    if (wanted == proxy->GetName()) {
      out = proxy;
      return true;
    }
  if (ZPluginAudioDocument::FindElement(name, out)) return true;
  boost::shared_ptr<ZDocument> document = ProcessingDocument();
  return document && document->FindElement(name, out);
}

void ZDAEViewDocument::FlushDeferredElementChanges(boost::shared_ptr<ZElement>) {}

void ZDAEViewDocument::AddElementsRecursive(boost::shared_ptr<ZElement> group) {
  ZElement::ForEachLeaf(group, [this](boost::shared_ptr<ZElement> leaf) { AddElement(leaf); });
}

void ZDAEViewDocument::AddElement(boost::shared_ptr<ZElement> element) {
  // Skipped leaves take no index: if A and C are publishable and B between them is not, A gets 0
  // and C gets 1.
  if (!element || !element->IsPublishable()) return;
  proxies.push_back(boost::shared_ptr<ZDAEViewElement>(new ZDAEViewElement(element, owner)));
}

bool ZDAEViewDocument::FindElementIndex(const ZElement* element, int32_t* index) const {
  // Compares addresses, so passing the wrapped processing element finds nothing; it must be the
  // proxy itself.
  for (size_t i = 0; i < proxies.size(); ++i)
    if (proxies[i].get() == element) {
      if (index) *index = int32_t(i);
      return true;
    }
  return false;
}

boost::shared_ptr<ZDAEViewElement> ZDAEViewDocument::GetProxy(int32_t index) const {
  // The negative test comes before the cast, which would turn -1 into a huge unsigned value.
  if (index < 0 || size_t(index) >= proxies.size()) return boost::shared_ptr<ZDAEViewElement>();
  return proxies[size_t(index)];
}

boost::shared_ptr<ZDocument> ZDAEViewDocument::ProcessingDocument() const {
  // Asked anew on each call, so the result follows the application's current document.
  return processing ? processing->GetDocument() : boost::shared_ptr<ZDocument>();
}

}  // namespace tarvo

/*
 * Builds a document from its XML description, releases it in a fixed order and supplies the plain
 * defaults of its hooks. The constructor reads the elements first, then makes the nested document
 * managers and last the undo history. After that, HandleZMessage reacts to one message, the
 * element-changed notice, and turns it into a call of OnElementChanged, which derived documents
 * override to follow their parameters.
 */
#include "ZDocument.h"

#include <cstring>

#include "ZApp.h"
#include "ZDebug.h"
#include "ZDocumentManager.h"
#include "ZTransactionManager.h"
#include "ZXMLElement.h"

namespace tarvo {

ZDocument::ZDocument(boost::shared_ptr<ZXMLElement> description, ZLooper* looper)
    : ZElement(description, looper), flag(false) {
  if (boost::shared_ptr<ZXMLElement> elements = description->GetNamedChild("elements", 0)) AddChildElements(elements);
  // Linked discrete values find their targets anywhere in the document.
  SetLookupRoot(this);
  if (boost::shared_ptr<ZXMLElement> managers = description->GetNamedChild("documentmanagers", 0))
    AddDocumentManagers(managers);
  transactionManager.reset(new ZTransactionManager);
}

ZDocument::~ZDocument() {
  // Releasing by hand sets the order: left to the members' own destruction, the history would go
  // before the managers. Here the managers, and the nested documents they hold, go first, from the
  // front of the list.
  RemoveAllObservers();
  while (documentManagers.Count() > 0) documentManagers.RemoveAt(0);
  documentManagers.Clear();
  transactionManager.reset();
  filetype.reset();
}

bool ZDocument::IsKindOf(const char* className) {
  return IsClassName(className, "ZDocumentClass") || ZElement::IsKindOf(className);
}

// The notice names an element of this document; the element's own destructor drops its queued
// notices, so the id still names a live element when the message arrives.
void ZDocument::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message || message->what != ZELEMENTCHANGED) return;
  // Zero stands for "no element", so a message without the item reaches the hook as a null
  // pointer.
  ZElementId id = 0;
  message->FindItem("elementid", id);
  OnElementChanged(reinterpret_cast<ZElement*>(id));
}

void ZDocument::OnElementChanged(ZElement*) {}

bool ZDocument::OpenFile(boost::shared_ptr<ZFile>) { return false; }

bool ZDocument::CanClose() { return true; }

void ZDocument::ReservedHook1() {}

void ZDocument::ReservedHook2() {}

ZString ZDocument::GetDocumentString() { return documentString; }

void ZDocument::SetFlag(bool value) { flag = value; }

bool ZDocument::GetFlag() { return flag; }

void ZDocument::OnCreated() {}

void ZDocument::AfterFileOperation() {}

void ZDocument::BeforeFileOperation() {}

void ZDocument::OnDocumentUpdated() {}

boost::shared_ptr<ZTransactionManager> ZDocument::GetTransactionManager() { return transactionManager; }

void ZDocument::AddDocumentManagers(boost::shared_ptr<ZXMLElement> managers) {
  // A wrong tag is only traced here, whereas ZDocumentManager::AddDocumentTypes raises for one.
  if (!managers || !managers->NameEquals("documentmanagers")) {
    ZTrace("\nError: ZDocument::AddDocumentManagers,  XML tag is not a <documentmanagers>.\n");
    return;
  }
  const int count = managers->CountNamedChildren("documentmanager");
  for (int i = 0; i < count; ++i) {
    boost::shared_ptr<ZXMLElement> child = managers->GetNamedChild("documentmanager", i);
    if (!child) continue;
    // MakeFromXML hands over a raw pointer that the caller owns, so the shared pointer takes it at
    // once.
    boost::shared_ptr<ZDocumentManager> manager(ZDocumentManager::MakeFromXML(child, GetApp()));
    documentManagers.PushBack(manager);
  }
}

int ZDocument::CountDocumentManagers() { return documentManagers.Count(); }

ZDocumentManager* ZDocument::GetDocumentManager(int index) {
  if (index < 0 || index >= documentManagers.Count()) return nullptr;
  return documentManagers.GetAt(index).get();
}

// A std::string cannot be assigned from a null pointer, hence the substitution.
void ZDocument::SetDocumentManagerName(const char* name) { managerName = name ? name : ""; }

void ZDocument::SetFiletype(boost::shared_ptr<ZFiletype> type) { filetype = type; }

}  // namespace tarvo

/*
 * Keeps a list of open documents with the index of the current one, and turns request messages
 * into changes of both. HandleZMessage picks a handler for each request; one that names something
 * this manager does not have goes on through ForwardToCurrentDocument and so sinks through the
 * nested managers until one matches. Announce tells the rest of the application, either by a
 * direct call that finishes before the list is touched again or through the receiver's queue.
 * Single documents leave the list through RemoveAt, which also repairs the index.
 */
#include "ZDocumentManager.h"

#include <string>
#include <vector>

#include "ZApp.h"
#include "ZCommandList.h"
#include "ZDebug.h"
#include "ZDocument.h"
#include "ZDocumentType.h"
#include "ZException.h"
#include "ZFileDocumentManager.h"
#include "ZMessage.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;

MessagePtr DocumentNew(boost::shared_ptr<ZDocument> document) {
  MessagePtr message(new ZMessage(ZDOCUMENTNEW));
  message->AddItem("Document", document);
  return message;
}

MessagePtr DocumentChanged(boost::shared_ptr<ZDocument> document) {
  MessagePtr message(new ZMessage(ZDOCUMENTCHANGED));
  message->AddItem("NewDocument", document);
  return message;
}

MessagePtr DocumentClosed(boost::shared_ptr<ZDocument> document) {
  MessagePtr message(new ZMessage(ZDOCUMENTCLOSED));
  message->AddItem("CloseDocument", document);
  return message;
}

// The text of a string item as a Mac OS Roman C string; false when there is no text or it has no
// Mac OS Roman form.
bool TextOf(const boost::shared_ptr<ZString>& text, std::string& out) {
  if (!text || text->IsNull()) return false;
  // One byte more than the reported size, all zero, keeps the text terminated whether or not that
  // size counts the terminator.
  std::vector<char> buffer(size_t(text->GetCStringSize()) + 1, '\0');
  if (!text->GetCString(buffer.data())) return false;
  out = buffer.data();
  return true;
}

}  // namespace

ZDocumentManager::ZDocumentManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZHandler(xml, looper), newDocumentCounter(0), currentIndex(0), multipleDocuments(true) {
  if (!xml || !xml->NameEquals("documentmanager"))
    ZTHROW(-1, "ZDocumentManager::ZDocumentManager,  XML tag is not a <documentmanager>.");
  if (xml->AttributeEquals("type", "mdi")) multipleDocuments = true;
  if (xml->AttributeEquals("type", "sdi")) multipleDocuments = false;
  if (boost::shared_ptr<ZXMLElement> types = xml->GetNamedChild("documenttypes", 0)) AddDocumentTypes(types);
}

ZDocumentManager::~ZDocumentManager() {
  documentTypes.Clear();
  documents.Clear();
}

// The class is chosen by an exact, case-sensitive comparison of the attribute.
ZDocumentManager* ZDocumentManager::MakeFromXML(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) {
  if (xml && xml->AttributeEquals("class", "ZFileDocumentManager")) return new ZFileDocumentManager(xml, looper);
  return new ZDocumentManager(xml, looper);
}

void ZDocumentManager::AddDocumentTypes(boost::shared_ptr<ZXMLElement> types) {
  if (!types || !types->NameEquals("documenttypes"))
    ZTHROW(-1, "ZDocumentManager::AddDocumentTypes,  XML tag is not a <documenttypes>.");
  const int count = types->CountNamedChildren("doctype");
  for (int i = 0; i < count; ++i)
    if (boost::shared_ptr<ZXMLElement> child = types->GetNamedChild("doctype", i))
      documentTypes.PushBack(boost::shared_ptr<ZDocumentType>(new ZDocumentType(child)));
}

ZDocumentType* ZDocumentManager::GetDocumentType(int index) const {
  if (index < 0 || index >= documentTypes.Count()) return nullptr;
  return documentTypes.GetAt(index).get();
}

boost::shared_ptr<ZDocument> ZDocumentManager::GetDocument(int index) const {
  if (index < 0 || index >= documents.Count()) return boost::shared_ptr<ZDocument>();
  return documents.GetAt(index);
}

// An index past the end wraps to the first document, one before the start to the last.
void ZDocumentManager::SetCurrentIndex(int index) {
  // With three documents, a step forward from 2 asks for 3 and gives 0, and a step back from 0
  // asks for -1 and gives 2. The empty list is tested first because count - 1 would then store -1.
  const int count = documents.Count();
  if (count == 0 || index >= count)
    currentIndex = 0;
  else if (index < 0)
    currentIndex = count - 1;
  else
    currentIndex = index;
}

// Compares addresses and never dereferences `document`, so a plain pointer out of a message is
// used only after it has matched a listed document.
int ZDocumentManager::IndexOf(const ZDocument* document) const {
  if (!document) return -1;
  for (int i = 0; i < documents.Count(); ++i)
    if (documents.GetAt(i).get() == document) return i;
  return -1;
}

// Every receiver gets the same message object, the window manager before the audio manager. With
// kAtOnce their handlers run inside this call and may change this manager's list, so callers must
// not rely on an index taken before it.
void ZDocumentManager::Announce(MessagePtr message, Delivery toManagers, bool commandList) {
  ZApp* app = GetApp();
  if (!app) return;
  ZHandler* managers[] = {app->GetWindowManagerRole() ? app->GetWindowManagerRole()->AsHandler() : nullptr,
                          app->GetAudioManagerRole() ? app->GetAudioManagerRole()->AsHandler() : nullptr};
  for (ZHandler* manager : managers) {
    if (!manager) continue;
    if (toManagers == kAtOnce)
      manager->HandleZMessage(message);
    else
      manager->PostMessage(message);
  }
  // The command list is called directly whatever `toManagers` says, so it does not wait for the
  // queue even when the other two do.
  if (commandList) app->GetCommandManager()->HandleZMessage(message);
}

// An empty list announces nothing, so closing the last document produces a closed notice but no
// changed notice.
void ZDocumentManager::AnnounceCurrentChanged() {
  if (documents.Count() > 0) Announce(DocumentChanged(GetDocument(currentIndex)), kPosted, false);
}

void ZDocumentManager::NewDocument(ZDocumentType* type) {
  if (!type) return;
  boost::shared_ptr<ZDocument> document = type->Create(GetApp());
  if (!document) return;
  // Counted only after Create has succeeded, so a failed attempt uses up no number. For a manager
  // named "Song" the third document becomes "Untitled Song 3".
  ++newDocumentCounter;
  const std::string name = std::string("Untitled ") + GetName() + " " + std::to_string(newDocumentCounter);
  document->SetName(name.c_str());
  document->SetDocumentManagerName(GetName());
  document->OnCreated();
  // The index is left alone. In an empty list it is 0, so the first document made becomes the
  // current one simply by being added.
  documents.PushBack(document);
  Announce(DocumentNew(document), kPosted, false);
}

void ZDocumentManager::OpenDocument(boost::shared_ptr<ZDocument> document) {
  if (!document) return;
  ZApp* app = GetApp();
  ZWindowManagerRole* windows = app ? app->GetWindowManagerRole() : nullptr;
  if (!multipleDocuments) {
    // Only the first document is announced as new; a later one replaces the current document and
    // is announced as a change. The old document is still listed during these calls, so it stays
    // alive while the receivers turn away from it.
    if (documents.Count() == 0) Announce(DocumentNew(document), kAtOnce, true);
    // The audio manager and the command list follow the current document also when no window
    // manager shows it.
    Announce(DocumentChanged(document), kAtOnce, true);
    if (windows) windows->InvalidateAllWindows();
    // Does nothing for an empty list. Otherwise it makes room, so that the new document lands at
    // index 0.
    RemoveCurrentDocument();
    documents.PushBack(document);
    SetCurrentIndex(0);
  } else {
    documents.PushBack(document);
    SetCurrentIndex(documents.Count() - 1);
    if (!windows) ZTHROW(-1, "Unable to open document because there is no WindowManager.");
    boost::shared_ptr<ZDocument> current = GetDocument(currentIndex);
    // The new notice is handled before this call returns and the change is queued, so the window
    // and audio managers know the document before they are told it is current. The command list
    // receives both directly, in the same order.
    Announce(DocumentNew(current), kAtOnce, true);
    Announce(DocumentChanged(current), kPosted, true);
    windows->InvalidateAllWindows();
  }
  // Only an "sdi" manager gets this far without an application; the other branch has raised by
  // then, for want of a window manager.
  if (app) app->HandleZMessage(MessagePtr(new ZMessage(ZDOCUMENTLOADED)));
}

bool ZDocumentManager::CloseCurrentDocument() {
  // This shared pointer keeps the document alive through Close, after the list has dropped it.
  boost::shared_ptr<ZDocument> document = GetDocument(currentIndex);
  if (!document) return false;
  if (!document->CanClose()) return false;
  Close(document);
  ZTrace("__ZDOCCLOSE__\n");
  return true;
}

// The window manager closes the document's windows while it is told; what it does there may
// change the list, so the document is looked up again afterwards.
void ZDocumentManager::Close(boost::shared_ptr<ZDocument> document) {
  Announce(DocumentClosed(document), kAtOnce, false);
  const int index = IndexOf(document.get());
  if (index >= 0) RemoveAt(index);
  // Posted even when the closed document was not the current one, or when a receiver had already
  // taken it out of the list.
  AnnounceCurrentChanged();
}

void ZDocumentManager::RemoveCurrentDocument() {
  // Also covers the empty list, where the index 0 is not below the count 0.
  if (currentIndex >= documents.Count()) return;
  RemoveAt(currentIndex);
}

void ZDocumentManager::RemoveAt(int index) {
  // The local pointer delays a possible destruction of the document until the index has been
  // repaired.
  boost::shared_ptr<ZDocument> document = GetDocument(index);
  if (!document) return;
  documents.Remove(document);
  // The list is already shorter here. With A, B, C and C current at 2, removing A gives 1, still
  // C; removing C gives 1, now B. If A is current at 0 and goes, the index stays 0 and means B.
  if (index == currentIndex)
    SetCurrentIndex(currentIndex >= 1 ? currentIndex - 1 : 0);
  else
    SetCurrentIndex(index < currentIndex ? currentIndex - 1 : currentIndex);
}

void ZDocumentManager::ForwardToCurrentDocument(MessagePtr message) {
  boost::shared_ptr<ZDocument> document = GetDocument(currentIndex);
  if (!document) return;
  // The document handles the message before this returns, while its nested managers see it only
  // when their queue is dispatched, one level deeper with each dispatch.
  document->HandleZMessage(message);
  for (int i = 0; i < document->CountDocumentManagers(); ++i)
    if (ZDocumentManager* manager = document->GetDocumentManager(i)) manager->PostMessage(message);
}

void ZDocumentManager::DumpDocuments(int depth) {
  for (int i = 0; i < documents.Count(); ++i) {
    boost::shared_ptr<ZDocument> document = documents.GetAt(i);
    for (int tab = 0; tab < depth; ++tab) ZTrace("\t");
    ZTrace("  [%d] '%s' ", i, document ? document->GetName() : "");
    ZTrace(i == currentIndex ? " <-- current doc\n" : "\n");
    if (!document) continue;
    for (int m = 0; m < document->CountDocumentManagers(); ++m)
      if (ZDocumentManager* manager = document->GetDocumentManager(m)) manager->DumpDocuments(depth + 1);
  }
}

void ZDocumentManager::HandleZMessage(MessagePtr message) {
  if (!message) return;
  switch (message->what) {
    case ZDOCUMENTNEW:
    case ZFILENEW:
      HandleNew(message);
      break;
    case ZDOCNEXT:
      HandleStep(message, "DocNextName", 1);
      break;
    case ZDOCPREV:
      HandleStep(message, "DocPrevName", -1);
      break;
    case ZDOCCLOSE:
      HandleClose(message);
      break;
    case ZDOCSELECT:
      HandleSelect(message);
      break;
    default:
      ForwardToCurrentDocument(message);
      break;
  }
}

void ZDocumentManager::HandleNew(MessagePtr message) {
  boost::shared_ptr<ZString> filename;
  // A missing item raises, but an item that is null, has no usable text or names no type declared
  // here falls through to the current document, whose nested managers may know the type. Names
  // must match exactly, and the first match in XML order wins.
  if (!message->FindItem("filename", filename)) ZTHROW(-1, "Couldn't find NewFileName in message");
  std::string wanted;
  if (TextOf(filename, wanted)) {
    for (int i = 0; i < documentTypes.Count(); ++i) {
      ZDocumentType* type = documentTypes.GetAt(i).get();
      if (type && type->GetName() == wanted) {
        NewDocument(type);
        return;
      }
    }
  }
  ForwardToCurrentDocument(message);
}

void ZDocumentManager::HandleStep(MessagePtr message, const char* item, int step) {
  boost::shared_ptr<ZString> name;
  if (!message->FindItem(item, name)) ZTHROW(-1, std::string("Couldn't find ") + item + " in message");
  if (name && !name->IsNull() && *name == GetName()) {
    // Relies on SetCurrentIndex to wrap at both ends; with a single document either step stays at
    // 0.
    SetCurrentIndex(currentIndex + step);
    return;
  }
  ForwardToCurrentDocument(message);
}

void ZDocumentManager::HandleClose(MessagePtr message) {
  ZDocument* named = nullptr;
  if (!message->FindItem("Document", named)) ZTHROW(-1, "Couldn't find Document in message");
  const int index = IndexOf(named);
  // The document may belong to a manager nested in the current document, so the request travels
  // on.
  if (index < 0) {
    ForwardToCurrentDocument(message);
    return;
  }
  boost::shared_ptr<ZDocument> document = GetDocument(index);
  // A refusal ends the request here; it is not forwarded.
  if (document->CanClose()) Close(document);
}

void ZDocumentManager::HandleSelect(MessagePtr message) {
  ZDocument* named = nullptr;
  if (!message->FindItem("Document", named)) ZTHROW(-1, "Couldn't find Document in message");
  const int index = IndexOf(named);
  if (index >= 0 && index != currentIndex) {
    SetCurrentIndex(index);
    MessagePtr changed = DocumentChanged(GetDocument(currentIndex));
    Announce(changed, kPosted, false);
    // The index has already moved, so this reaches the newly selected document and lets it learn
    // that it is current.
    ForwardToCurrentDocument(changed);
    ZApp* app = GetApp();
    if (ZWindowManagerRole* windows = app ? app->GetWindowManagerRole() : nullptr) windows->DumpWindows(0);
  }
  // The request goes on even when it was met here or named the document already current; by now it
  // goes to the selected document.
  ForwardToCurrentDocument(message);
}

}  // namespace tarvo

// ZDocumentManager: keeps the documents of one kind of use. It reads the document types its XML
// declares, makes new documents of them through the application's class registry and names them
// "Untitled " + its own name + " " + a running number (from 1, never reused), adds documents made
// elsewhere, closes them, and keeps one of them current, stepping forward, backward or to a given
// one. Every change is announced to the application's window manager, audio manager and command
// list (a window or audio manager the application lacks is skipped; the command list is asked for
// through the application, which raises when there is none). Messages it does not handle go to
// the current document and, through the queue, to that document's own document managers.
//
// An "mdi" manager (the default) holds many documents and makes an opened document current; an
// "sdi" manager replaces its current document when another is opened.
//
// Announcements, with the items receivers read:
//   "ZDOCUMENTNEW"     "Document"       shared_ptr<ZDocument> of the new document
//   "ZDOCUMENTCHANGED" "NewDocument"    shared_ptr<ZDocument> of the document now current
//   "ZDOCUMENTCLOSED"  "CloseDocument"  shared_ptr<ZDocument> of the document being closed
//   "ZDOCUMENTLOADED"  (none)           to the application, after a document was opened
// Requests it handles:
//   "ZDOCUMENTNEW", "ZFILENEW"  "filename" (shared_ptr<ZString>): the document type to make
//   "ZDOCNEXT", "ZDOCPREV"      "DocNextName", "DocPrevName" (shared_ptr<ZString>): the manager
//   "ZDOCCLOSE", "ZDOCSELECT"   "Document" (plain ZDocument*): the document to close or select
// A missing item raises ZException -1 and changes nothing.
//
// The current index always lies inside the list (0 when it is empty).
//
// Thread rule: the thread that dispatches the application's queue. The two lists take their locks
// ("document types", "document instances") for changes only.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZHandler.h"
#include "ZLockedList.h"

namespace tarvo {

class ZDocument;
class ZDocumentType;
class ZLooper;
class ZMessage;
class ZXMLElement;

class ZDocumentManager : public ZHandler {
 public:
  // Reads a `documentmanager` element: `name`, `type` ("sdi" or else many documents) and the first
  // `documenttypes` child; attaches to `looper` (the application). Raises ZException -1
  // "ZDocumentManager::ZDocumentManager,  XML tag is not a <documentmanager>." for another tag.
  ZDocumentManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // Releases the documents without asking or telling anyone.
  ~ZDocumentManager() override;

  // The manager a `documentmanager` element asks for: a file document manager when its `class` is
  // exactly "ZFileDocumentManager", else a plain one. The caller owns it.
  static ZDocumentManager* MakeFromXML(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);

  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // Makes, names and lists a new document of `type` (null: nothing) and posts "ZDOCUMENTNEW" to the
  // window and audio managers; the current document stays current. Raises the type's ZException
  // with nothing listed and the counter unchanged.
  virtual void NewDocument(ZDocumentType* type);

  // Appends one type per `doctype` child. Raises ZException -1 for another tag.
  void AddDocumentTypes(boost::shared_ptr<ZXMLElement> types);
  int CountDocumentTypes() const { return documentTypes.Count(); }
  ZDocumentType* GetDocumentType(int index) const;

  int CountDocuments() const { return documents.Count(); }
  // The document at that index; empty outside 0 .. count - 1.
  boost::shared_ptr<ZDocument> GetDocument(int index) const;
  int GetCurrentIndex() const { return currentIndex; }
  bool IsMultipleDocuments() const { return multipleDocuments; }

  // Adds a document made elsewhere (by the file document manager) and announces it. Raises
  // ZException -1 for an "mdi"
  // manager of an application without window manager; the document then stays listed and
  // current.
  void OpenDocument(boost::shared_ptr<ZDocument> document);
  // Closes the current document when its CanClose agrees: tells the window and audio managers,
  // removes it and announces the next current one. False when there is none or it refuses.
  bool CloseCurrentDocument();
  // Removes the current document without asking or telling anyone; the document before it becomes
  // current.
  void RemoveCurrentDocument();
  // The current document's HandleZMessage at once, then a post to each of its document managers.
  void ForwardToCurrentDocument(boost::shared_ptr<ZMessage> message);
  // A diagnostic listing through the trace hook, indented by `depth` tabs.
  void DumpDocuments(int depth);

 private:
  enum Delivery { kAtOnce, kPosted };
  // Hands `message` to the window manager, the audio manager and (with `commandList`) the command
  // list of the application, skipping the managers it lacks.
  void Announce(boost::shared_ptr<ZMessage> message, Delivery toManagers, bool commandList);
  void AnnounceCurrentChanged();
  // Tells the window and audio managers that `document` closes, removes it and announces the
  // document then current.
  void Close(boost::shared_ptr<ZDocument> document);
  void HandleNew(boost::shared_ptr<ZMessage> message);
  void HandleStep(boost::shared_ptr<ZMessage> message, const char* item, int step);
  void HandleClose(boost::shared_ptr<ZMessage> message);
  void HandleSelect(boost::shared_ptr<ZMessage> message);
  // The index of `document` in the list, or -1.
  int IndexOf(const ZDocument* document) const;
  // Takes the document at `index` out of the list and keeps the current document current (or the
  // one before it, when it was the current one).
  void RemoveAt(int index);
  void SetCurrentIndex(int index);

  int32_t newDocumentCounter;
  ZLockedList<boost::shared_ptr<ZDocumentType>> documentTypes{"document types"};  // XML order
  ZLockedList<boost::shared_ptr<ZDocument>> documents{"document instances"};       // order added
  int32_t currentIndex;
  bool multipleDocuments;
};

}  // namespace tarvo

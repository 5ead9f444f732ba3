// ZFileDocumentManager: the document manager of documents that come from files. Besides its
// document types it keeps the file types of its XML: it says whether it accepts a file, opens a
// file as one document per document type of the matching class, opens what the user picks in the
// open dialog, and makes new documents through its document types without naming them.
//
// XML: a `documentmanager` element (read first as by ZDocumentManager) whose first `filetypes`
// child lists `filetype` entries; only those with a four-character `mactype` are kept, in order.
//
// Requests it handles besides those of ZDocumentManager:
//   "ZFILEOPEN"  "doctype" (shared_ptr<ZString>, required): the manager that is to open the file;
//                "file" (shared_ptr<ZFile>): the file, or none to ask the user;
//                "CmdWindow" (ZWindow*): the window the request came from
// Each "ZFILEOPEN" first has the window manager hide its tool windows; a current document that
// refuses to close ends the request silently. Only a manager whose name equals "doctype" opens the
// file; any other passes the request to its current document.
//
// Thread rule: the thread that dispatches the application's queue. The file types take their lock
// "file types" for appending and clearing only.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZDocumentManager.h"
#include "ZLockedList.h"

namespace tarvo {

class ZFile;
class ZFiletype;
class ZWindow;

class ZFileDocumentManager : public ZDocumentManager {
 public:
  typedef ZLockedList<boost::shared_ptr<ZFiletype>> FiletypeList;

  // Raises the base class's ZException for another tag, and AddFileTypes' for its `filetypes`.
  ZFileDocumentManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZFileDocumentManager() override;

  // "ZFILEOPEN" as above; everything else as ZDocumentManager. Raises ZException -1 for a "ZFILEOPEN" without a text
  // "doctype".
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // Tells the current document, when there is one, that a file operation begins, then makes and
  // opens a document of `type` without a file (null: nothing).
  void NewDocument(ZDocumentType* type) override;

  // Queues "ZFILEOPEN" for this manager with the file and "doctype" "Media File"; carried out when
  // the queue is next delivered.
  virtual void PostOpenFile(boost::shared_ptr<ZFile> file);
  // A file dropped on a window: opened as PostOpenFile opens it, once the queue is delivered, so
  // the drag ends before any document is made.
  virtual void OpenDroppedFile(boost::shared_ptr<ZFile> file);
  // Opens `file` now as CreateDocument does; `filetype` (may be null) is not used: the file's own
  // type picks the document class.
  virtual void OpenFile(boost::shared_ptr<ZFile> file, boost::shared_ptr<ZFiletype> filetype);
  // With a file: the first file type the file matches picks the document class, and each document
  // type of that class, in order, makes a document that opens the file, until one refuses (then
  // the current document is told the file operation ended). Without a file: `type` makes a new
  // document. Either way a document that opens is given this manager's name (and the file type)
  // and added with OpenDocument. With both, the file is opened and `type` is not used; with
  // neither, nothing happens. Raises the registry's and OpenDocument's ZException.
  virtual void CreateDocument(boost::shared_ptr<ZFile> file, ZDocumentType* type);
  // Runs the application's open dialog ("Open File") over the file types and opens the chosen
  // file. True when a file was chosen and opened; false when cancelled, and false after a stop
  // alert "Error Opening Document" with the message of a ZException raised meanwhile. The open
  // dialog has no parent window, so `parent` (the requesting window, may be null) is not used.
  virtual bool OpenWithDialog(ZWindow* parent);

  // Appends the file types of a `filetypes` element that have a type code. Raises ZException -1
  // "ZFileDocumentManager :: AddFileTypes,  XML tag is not a <filetypes>." for another tag.
  void AddFileTypes(boost::shared_ptr<ZXMLElement> types);
  // Whether any file type matches the file (by type code, else by extension).
  bool AcceptsFile(boost::shared_ptr<ZFile> file);
  const FiletypeList& GetFileTypes() const { return fileTypes; }

 private:
  void HandleOpen(boost::shared_ptr<ZMessage> message);
  // Makes a document of `type`, runs its creation hooks and opens it from `file` (empty for a new
  // document); true when it was added.
  bool MakeAndOpen(ZDocumentType* type, boost::shared_ptr<ZFile> file, boost::shared_ptr<ZFiletype> filetype);

  FiletypeList fileTypes{"file types"};  // XML order; every entry has a type code
};

}  // namespace tarvo

// ZDocument: the framework's document: an element group whose child elements are the document's
// parameters, built from the XML description of its document type. Besides its elements it owns
// an undo and redo history (ZTransactionManager), optionally document managers of its own that
// hold nested documents, the name of the document manager that made it and the file type it was
// opened as. Its own behaviour is small: most of its virtual operations are hooks that derived
// documents (the audio documents, the command list) override.
//
// XML. The description (normally a `doctype` element; its tag is not tested) is read as an element
// first (`name` ...). Its first `elements` child holds `element` children, each made through the
// application's class registry by its `class` attribute and added as a child element in XML order;
// its first `documentmanagers` child holds `documentmanager` children, each made into a document
// manager (a ZFileDocumentManager when its `class` is exactly "ZFileDocumentManager").
//
// A document lives as long as shared pointers to it: document managers, messages, windows and
// views hold it. Its document managers die with it; its transaction manager lives on while another
// holder keeps it.
//
// Thread rule: created, used and destroyed on the thread that dispatches the application's queue.
// The document managers list takes its lock "document managers" for appending and clearing only.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "ZElement.h"
#include "ZLockedList.h"
#include "ZString.h"

namespace tarvo {

class ZDocumentManager;
class ZFile;
class ZFiletype;
class ZLooper;
class ZTransactionManager;
class ZXMLElement;

class ZDocument : public ZElement {
 public:
  // Builds the document from its description and attaches it to `looper` (the application, whose
  // class registry makes the elements). Raises the registry's and the element's ZException for an
  // element that cannot be made, and the document managers' ZException for a wrong tag; nothing
  // is made then.
  ZDocument(boost::shared_ptr<ZXMLElement> description, ZLooper* looper);
  // Forgets the observers without telling them, then deletes the document managers in order.
  ~ZDocument() override;

  // True for exactly "ZDocumentClass", "ZHandlerClass" and "ZObject".
  bool IsKindOf(const char* className) override;
  // "ZELEMENTCHANGED" calls OnElementChanged with the element its "elementid" names (null without
  // the item); every other message is ignored.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // Hooks. OnElementChanged: an element of interest changed (`element` may be null). OpenFile:
  // read `file` (empty for a new document); true when the document is ready; false here.
  // CanClose: true when the document may close now; true here.
  virtual void OnElementChanged(ZElement* element);
  virtual bool OpenFile(boost::shared_ptr<ZFile> file);
  virtual bool CanClose();
  virtual void ReservedHook1();
  virtual void ReservedHook2();
  // A copy of the document string, which the framework never sets (null unless a class does).
  virtual ZString GetDocumentString();
  // A flag without meaning to the framework.
  virtual void SetFlag(bool flag);
  virtual bool GetFlag();
  // Run by a document manager on a document it has just made and named, before it is opened or
  // listed.
  virtual void OnCreated();
  // Around a file operation: before a preset dialog or before a new document is made, and after a
  // preset dialog or after a document was opened from a file (or failed to open).
  virtual void AfterFileOperation();
  virtual void BeforeFileOperation();
  // The document changed as a whole: after undo and redo, and when it becomes current.
  virtual void OnDocumentUpdated();
  virtual boost::shared_ptr<ZTransactionManager> GetTransactionManager();

  // Makes one document manager per `documentmanager` child of `managers` and appends it, attached
  // to this document's application. An element of another tag adds nothing.
  void AddDocumentManagers(boost::shared_ptr<ZXMLElement> managers);
  int CountDocumentManagers();
  // 0 <= index < CountDocumentManagers() is the caller's obligation; null outside.
  ZDocumentManager* GetDocumentManager(int index);

  // The name of the document manager that made or opened the document; a null name stores "".
  void SetDocumentManagerName(const char* name);
  const char* GetDocumentManagerName() const { return managerName.c_str(); }
  // The file type the document was opened as; empty unless the file document manager set it.
  void SetFiletype(boost::shared_ptr<ZFiletype> filetype);
  boost::shared_ptr<ZFiletype> GetFiletype() const { return filetype; }

 private:
  ZString documentString;  // null after construction
  std::string managerName;
  ZLockedList<boost::shared_ptr<ZDocumentManager>> documentManagers{"document managers"};  // owned, XML order
  boost::shared_ptr<ZFiletype> filetype;
  bool flag;
  boost::shared_ptr<ZTransactionManager> transactionManager;  // never replaced
};

}  // namespace tarvo

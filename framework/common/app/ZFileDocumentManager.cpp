/*
 * Turns files into open documents by matching them against an ordered list of file types read from
 * XML. Posted and dropped files become a queued ZFILEOPEN message, which HandleZMessage passes to
 * HandleOpen; direct calls and the open dialog skip the queue. The paths meet in CreateDocument,
 * which chooses the file type and the document types, and MakeAndOpen then creates, opens and adds
 * each document. A new document takes the same last step with an empty file.
 */
#include "ZFileDocumentManager.h"

#include "ZApp.h"
#include "ZDocument.h"
#include "ZDocumentType.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "ZMessage.h"
#include "ZStandardAlert.h"
#include "ZXMLElement.h"

namespace tarvo {

ZFileDocumentManager::ZFileDocumentManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZDocumentManager(xml, looper) {
  if (boost::shared_ptr<ZXMLElement> types = xml->GetNamedChild("filetypes", 0)) AddFileTypes(types);
}

ZFileDocumentManager::~ZFileDocumentManager() { fileTypes.Clear(); }

void ZFileDocumentManager::AddFileTypes(boost::shared_ptr<ZXMLElement> types) {
  if (!types || !types->NameEquals("filetypes"))
    ZTHROW(-1, "ZFileDocumentManager :: AddFileTypes,  XML tag is not a <filetypes>.");
  const int count = types->CountNamedChildren("filetype");
  for (int i = 0; i < count; ++i) {
    boost::shared_ptr<ZXMLElement> child = types->GetNamedChild("filetype", i);
    if (!child) continue;
    boost::shared_ptr<ZFiletype> type(new ZFiletype(child));
    if (type->macType != 0) fileTypes.PushBack(type);
  }
}

bool ZFileDocumentManager::AcceptsFile(boost::shared_ptr<ZFile> file) {
  if (!file) return false;
  for (int i = 0; i < fileTypes.Count(); ++i)
    if (file->MatchesFiletype(fileTypes.GetAt(i))) return true;
  return false;
}

void ZFileDocumentManager::NewDocument(ZDocumentType* type) {
  // Checked before the current document is warned, so a null type never leaves it waiting for an
  // operation that does not start.
  if (!type) return;
  if (boost::shared_ptr<ZDocument> current = GetDocument(GetCurrentIndex())) current->BeforeFileOperation();
  CreateDocument(boost::shared_ptr<ZFile>(), type);
}

void ZFileDocumentManager::PostOpenFile(boost::shared_ptr<ZFile> file) {
  boost::shared_ptr<ZMessage> open(new ZMessage(ZFILEOPEN));
  // HandleOpen compares this text with the manager's name, so the posted file is opened here only
  // by a manager named "Media File"; another one forwards the message to its current document.
  open->AddItem("doctype", boost::shared_ptr<ZString>(new ZString("Media File")));
  open->AddItem("file", file);
  PostMessage(open);
}

void ZFileDocumentManager::OpenDroppedFile(boost::shared_ptr<ZFile> file) {
  if (file) PostOpenFile(file);
}

void ZFileDocumentManager::OpenFile(boost::shared_ptr<ZFile> file, boost::shared_ptr<ZFiletype>) {
  if (file) CreateDocument(file, nullptr);
}

// A document that refuses the file is released, and the document that was current before is
// told that the file operation it was warned of has ended.
bool ZFileDocumentManager::MakeAndOpen(ZDocumentType* type, boost::shared_ptr<ZFile> file,
                                       boost::shared_ptr<ZFiletype> filetype) {
  // Both callers check `type` for null before coming here. The document is held only by this local
  // pointer until OpenDocument, so a refused file needs no removal from the manager.
  boost::shared_ptr<ZDocument> document = type->Create(GetApp());
  if (!document) ZTHROW(-1, "Document type failed to instanciate.");
  document->OnCreated();
  if (!document->OpenFile(file)) {
    if (boost::shared_ptr<ZDocument> current = GetDocument(GetCurrentIndex())) current->AfterFileOperation();
    return false;
  }
  document->AfterFileOperation();
  document->SetDocumentManagerName(GetName());
  if (filetype) document->SetFiletype(filetype);
  OpenDocument(document);
  return true;
}

void ZFileDocumentManager::CreateDocument(boost::shared_ptr<ZFile> file, ZDocumentType* type) {
  if (!file) {
    if (type) MakeAndOpen(type, file, boost::shared_ptr<ZFiletype>());
    return;
  }
  boost::shared_ptr<ZFiletype> filetype;
  // The scan stops at the first match, so the XML order decides: if entries 1 and 2 both match,
  // entry 1 is used.
  for (int i = 0; i < fileTypes.Count() && !filetype; ++i)
    if (file->MatchesFiletype(fileTypes.GetAt(i))) filetype = fileTypes.GetAt(i);
  if (!filetype) return;
  for (int i = 0; i < CountDocumentTypes(); ++i) {
    ZDocumentType* candidate = GetDocumentType(i);
    if (!candidate || candidate->GetClassName() != filetype->docClass) continue;
    // A refusal ends the loop but undoes nothing: with three matching document types and a refusal
    // by the second, the first document stays open and the third type is not tried.
    if (!MakeAndOpen(candidate, file, filetype)) return;
  }
}

bool ZFileDocumentManager::OpenWithDialog(ZWindow*) {
  boost::shared_ptr<ZFile> file(new ZFile);
  // The try covers both the dialog and the opening of the file; a ZException raised by
  // CreateDocument on the other paths goes on to the caller.
  try {
    ZApp* app = GetApp();
    if (!app || !app->RunOpenFileDialog(file, ZString("Open File"), ZString(GetName()), fileTypes, nullptr)) return false;
    CreateDocument(file, nullptr);
  } catch (const ZException& failure) {
    ShowStandardAlert(0, false, ZString("Error Opening Document"), failure.GetMessage());
    return false;
  }
  return true;
}

void ZFileDocumentManager::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message && message->what == ZFILEOPEN) {
    HandleOpen(message);
    return;
  }
  ZDocumentManager::HandleZMessage(message);
}

void ZFileDocumentManager::HandleOpen(boost::shared_ptr<ZMessage> message) {
  ZApp* app = GetApp();
  if (ZWindowManagerRole* windows = app ? app->GetWindowManagerRole() : nullptr)
    windows->AsHandler()->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZWINTOOLDEACTIVATE)));
  boost::shared_ptr<ZDocument> current = GetDocument(GetCurrentIndex());
  // Asked before "doctype" is read, so a refusal also stops a request meant for another manager,
  // and even a message without "doctype" then ends without an exception.
  if (current && !current->CanClose()) return;
  boost::shared_ptr<ZString> doctype;
  if (!message->FindItem("doctype", doctype) || !doctype || doctype->IsNull())
    ZTHROW(-1, "Couldn't find FileOpenName in message");
  if (!(*doctype == ZString(GetName()))) {
    ForwardToCurrentDocument(message);
    return;
  }
  boost::shared_ptr<ZFile> file;
  // Only an absent item leads to the dialog; one found but empty gives CreateDocument neither file
  // nor type, and nothing happens.
  if (message->FindItem("file", file)) {
    CreateDocument(file, nullptr);
    return;
  }
  ZWindow* window = nullptr;
  message->FindItem("CmdWindow", window);
  OpenWithDialog(window);
}

}  // namespace tarvo

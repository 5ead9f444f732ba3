/*
 * Passes preference messages on to a file document manager of its own, which the constructor
 * builds and the destructor releases. The preference document is not stored here: it is looked up
 * as that manager's current document at each call.
 */
#include "ZPreferenceManager.h"

#include "ZApp.h"
#include "ZDocument.h"
#include "ZDocumentType.h"
#include "ZException.h"
#include "ZFileDocumentManager.h"
#include "ZMessage.h"
#include "ZXMLElement.h"

namespace tarvo {

ZPreferenceManager::ZPreferenceManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZHandler(xml, app) {
  // A null `xml` takes the same way out here as a missing child: the exception below.
  boost::shared_ptr<ZXMLElement> manager = xml ? xml->GetNamedChild("documentmanager", 0) : boost::shared_ptr<ZXMLElement>();
  if (!manager) ZTHROW(-1, "Couldn't find preferences document manager XML");
  documents.reset(new ZFileDocumentManager(manager, app));
  // Read for their checks only: the document types that count are the document manager's.
  if (boost::shared_ptr<ZXMLElement> types = xml->GetNamedChild("documenttypes", 0)) {
    const int count = types->CountNamedChildren("doctype");
    for (int i = 0; i < count; ++i)
      if (boost::shared_ptr<ZXMLElement> child = types->GetNamedChild("doctype", i)) ZDocumentType read(child);
  }
}

ZPreferenceManager::~ZPreferenceManager() { documents.reset(); }

void ZPreferenceManager::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZPREFSCHANGED:
    case ZRESET:
      documents->HandleZMessage(message);
      break;
    case ZDOCUMENTNEW:
    case ZFILENEW: {
      boost::shared_ptr<ZString> filename;
      // Checked before anything is forwarded, so the document manager never receives a
      // new-document request from here without a filename.
      if (!message->FindItem("filename", filename)) ZTHROW(-1, "Couldn't find NewFileName in message");
      documents->HandleZMessage(message);
      break;
    }
    default:
      break;
  }
}

void ZPreferenceManager::ReservedHook() {}

boost::shared_ptr<ZDocument> ZPreferenceManager::GetPreferenceDocument() {
  return documents->GetDocument(documents->GetCurrentIndex());
}

}  // namespace tarvo

// ZPreferenceManager: the application's keeper of preference documents, built from the
// `preferencemanager` element of the application XML; commands whose target is "prefs" reach it
// through HandleZMessage. Its preference documents are made, held and made current by a file
// document manager of its own, built from its `documentmanager` child (whatever that child's
// `class` says); the current one is the preference document, which other parts read values from
// when it is a ZPrefsDocument. Preference documents live in memory only.
//
// Messages handled (handed at once to the preference document manager):
//   "ZPREFSCHANGED", "ZRESET"     to the current preference document and its document managers
//   "ZDOCUMENTNEW", "ZFILENEW"    "filename" (shared_ptr<ZString>, required): a new preference
//                                 document of that document type, or the current document's
// Every other message is ignored.
//
// Thread rule: the application's thread; no lock of its own.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>

#include "ZHandler.h"

namespace tarvo {

class ZApp;
class ZDocument;
class ZDocumentType;
class ZFileDocumentManager;
class ZMessage;
class ZXMLElement;

class ZPreferenceManager : public ZHandler {
 public:
  // Named by `name` and attached to `app`; builds the preference document manager from the first
  // `documentmanager` child. Raises ZException -1 without one, and the document manager's ZException; nothing is made
  // then. The document types of an optional `documenttypes` child are read and play no part.
  ZPreferenceManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  // Releases the preference document manager and with it the preference documents.
  ~ZPreferenceManager() override;

  // Raises ZException -1 for a new-document request
  // without "filename"; the document manager's ZException passes.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  virtual void ReservedHook();
  // The current preference document; empty when there is none.
  virtual boost::shared_ptr<ZDocument> GetPreferenceDocument();

  ZFileDocumentManager* GetDocumentManager() const { return documents.get(); }

 private:
  std::unique_ptr<ZFileDocumentManager> documents;
};

}  // namespace tarvo

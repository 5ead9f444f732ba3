// ZPrefsDocument: a preference document: a document that also holds a dictionary of named, typed
// preference values ("AudioInputSampleRate", "BlendsEnabled", ...). Parts of the system read a
// value from the current document of the preference manager, and only when that document is of
// this class; a missing manager, document or name means there is no value.
//
// No framework class name makes one: a product registers it for its preference document types.
//
// Thread rule: the application's thread.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZDictionary.h"
#include "ZDocument.h"
#include "ZPreferenceManager.h"

namespace tarvo {

class ZApp;

class ZPrefsDocument : public ZDocument {
 public:
  ZPrefsDocument(boost::shared_ptr<ZXMLElement> description, ZApp* app);
  ~ZPrefsDocument() override;

  // True for "ZPrefsDocumentClass" and for what a document is.
  bool IsKindOf(const char* className) override;

  ZDictionary& GetPreferences() { return preferences; }

  // The value `name` of the preference manager's current document, read as type T. False, with
  // `value` left alone, without a manager or document, for a document of another class, and for a
  // name it does not hold with that type.
  template <typename T>
  static bool FindPreference(ZPreferenceManager* manager, const char* name, T& value) {
    boost::shared_ptr<ZPrefsDocument> document =
        boost::dynamic_pointer_cast<ZPrefsDocument>(manager ? manager->GetPreferenceDocument() : boost::shared_ptr<ZDocument>());
    return document && document->GetPreferences().FindItem(name, value);
  }

 private:
  ZDictionary preferences;
};

}  // namespace tarvo

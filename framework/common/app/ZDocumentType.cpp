#include "ZDocumentType.h"

#include "ZApp.h"
#include "ZDebug.h"
#include "ZDocument.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

ZDocumentType::ZDocumentType(boost::shared_ptr<ZXMLElement> description) : description(description) {
  if (!description || !description->NameEquals("doctype"))
    ZTHROW(-1, "ZDocumentType::ZDocumentType,  XML tag is not a <doctype>.");
  if (const char* value = description->GetAttribute("name")) name = value;
  if (const char* value = description->GetAttribute("class")) className = value;
  ZTrace("Creating ZDocumentType class='%s' name='%s'\n", className.c_str(), name.c_str());
}

ZDocumentType::~ZDocumentType() {}

// A class that makes no document would be used as one by every manager and window that receives
// it, so it is refused here.
boost::shared_ptr<ZDocument> ZDocumentType::Create(ZApp* app) {
  if (!app) ZTHROW(-1, "ZDocumentType::Create, no application to make a '" + className + "' document.");
  boost::shared_ptr<ZDocument> document =
      boost::dynamic_pointer_cast<ZDocument>(app->GetClassRegistry()->Create(className.c_str(), description));
  if (!document) ZTHROW(-1, "ZDocumentType::Create, class '" + className + "' does not make a document.");
  return document;
}

}  // namespace tarvo

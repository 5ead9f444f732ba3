/*
 * Reads a documenttype element into optional name and class conditions, a window name and a show
 * flag, and tests documents against the conditions.
 */
#include "ZDocumentMap.h"

#include "ZDebug.h"
#include "ZDocument.h"
#include "ZXMLElement.h"

namespace tarvo {

ZDocumentMap::ZDocumentMap(boost::shared_ptr<ZXMLElement> xml) : hasDocName(false), hasDocClass(false), show(false) {
  if (!xml || !xml->NameEquals("documenttype")) {
    ZTrace("\nError: ZDocumentMap::ZDocumentMap,  XML tag is not a <documenttype>.\n");
    return;
  }
  // The flag is separate from the string, so an attribute present but empty still counts as a
  // condition.
  hasDocName = xml->HasAttribute("docname");
  if (hasDocName) docName = xml->GetAttribute("docname");
  hasDocClass = xml->HasAttribute("docclass");
  if (hasDocClass) docClass = xml->GetAttribute("docclass");
  if (xml->HasAttribute("winname")) winName = xml->GetAttribute("winname");
  show = xml->AttributeEquals("show", "true");
}

// Both conditions must hold when present; with neither, every non-null document matches.
bool ZDocumentMap::Matches(ZDocument* document) const {
  if (!document) return false;
  if (hasDocName && docName != document->GetDocumentManagerName()) return false;
  if (hasDocClass && !document->IsKindOf(docClass.c_str())) return false;
  return true;
}

}  // namespace tarvo

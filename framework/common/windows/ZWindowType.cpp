/*
 * Turns one XML element into a window type by copying two optional attributes; a null element or
 * another tag is only traced, and the early return leaves every field empty.
 */
#include "ZWindowType.h"

#include "ZDebug.h"
#include "ZXMLElement.h"

namespace tarvo {

ZWindowType::ZWindowType(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("windowtype")) {
    ZTrace("\nError: ZWindowType::ZWindowType,  XML tag is not a <windowtype>.\n");
    return;
  }
  if (xml->HasAttribute("name")) name = xml->GetAttribute("name");
  if (xml->HasAttribute("class")) className = xml->GetAttribute("class");
  element = xml;
  ZTrace("Creating ZWindowType class='%s' name='%s'\n", className.c_str(), name.c_str());
}

}  // namespace tarvo

/*
 * Builds a preference document as an ordinary ZDocument and answers class-name tests for its own
 * name before asking the base class.
 */
#include "ZPrefsDocument.h"

#include <cstring>

#include "ZApp.h"

namespace tarvo {

ZPrefsDocument::ZPrefsDocument(boost::shared_ptr<ZXMLElement> description, ZApp* app) : ZDocument(description, app) {}

ZPrefsDocument::~ZPrefsDocument() {}

bool ZPrefsDocument::IsKindOf(const char* className) {
  return IsClassName(className, "ZPrefsDocumentClass") || ZDocument::IsKindOf(className);
}

}  // namespace tarvo

/*
 * Fills a tag's name and packs its attributes into one buffer; attributeCount must stay in step
 * with that buffer, because readers stop by the count.
 */
#include "ZXMLTag.h"

#include <cstring>

namespace tarvo {

ZXMLTag::ZXMLTag() : kind(0), attributeCount(0) { name[0] = '\0'; }

int ZXMLTag::AddAttribute(const char* attrName, const char* value) {
  attributes.insert(attributes.end(), attrName, attrName + std::strlen(attrName) + 1);
  attributes.insert(attributes.end(), value, value + std::strlen(value) + 1);
  ++attributeCount;
  return static_cast<int>(attributes.size());
}

void ZXMLTag::ClearAttributes() {
  attributeCount = 0;
  attributes.clear();
}

void ZXMLTag::SetName(const char* text) {
  // strncpy writes no NUL when the text fills all 63 bytes, hence the terminator below.
  std::strncpy(name, text ? text : "", kMaxName);
  name[kMaxName] = '\0';
}

}  // namespace tarvo

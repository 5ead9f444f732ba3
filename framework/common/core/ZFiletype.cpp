/*
 * Fills a file type record from an XML element or through setters, and packs four-character texts
 * into type codes.
 */
#include "ZFiletype.h"

#include <cstring>

#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

ZFiletype::ZFiletype() : macType(0) {}

ZFiletype::ZFiletype(boost::shared_ptr<ZXMLElement> xml) : macType(0) {
  if (!xml || !xml->NameEquals("filetype"))
    ZTHROW(-1, "ZFileType::ZFileType,  XML tag is not a <filetype>.");
  // A null result means the attribute is absent; the test also keeps a null pointer from being
  // assigned to a std::string.
  if (const char* v = xml->GetAttribute("docclass")) docClass = v;
  if (const char* v = xml->GetAttribute("winext")) extension = v;
  if (const char* v = xml->GetAttribute("mactype")) macType = TypeCode(v);
  if (const char* v = xml->GetAttribute("mimetype")) mimeType = v;
  if (const char* v = xml->GetAttribute("description")) description = ZString(v);
}

void ZFiletype::SetExtension(const char* text) { extension = text ? text : ""; }

void ZFiletype::SetMimeType(const char* text) { mimeType = text ? text : ""; }

void ZFiletype::SetDescription(const char* text) { description = ZString(text); }

uint32_t ZFiletype::TypeCode(const char* text) {
  if (!text || std::strlen(text) != 4) return 0;
  // Unsigned bytes keep characters above 127 from sign-extending over the higher bytes. "TEXT"
  // gives 0x54455854.
  const auto* c = reinterpret_cast<const unsigned char*>(text);
  return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | uint32_t(c[3]);
}

}  // namespace tarvo

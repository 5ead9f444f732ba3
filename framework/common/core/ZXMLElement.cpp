/*
 * Reads and writes an element's attributes as text packed in its tag's flat buffer of
 * NUL-terminated names and values. Lookups walk that buffer from the front; the numeric getters
 * convert the text GetAttribute finds, and the setters format a value as text and append it
 * through ZXMLTag::AddAttribute. The lookups that return a char pointer point into the buffer, so
 * a later setter call may move it and leave them dangling.
 */
#include "ZXMLElement.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

#include "ZDebug.h"

namespace tarvo {

ZXMLElement::ZXMLElement() : ZXMLDocument() {}

ZXMLElement::ZXMLElement(const char* name) : ZXMLDocument() { tag.SetName(name); }

ZXMLElement::ZXMLElement(const ZXMLTag& source) : ZXMLDocument(), tag(source) {}

ZXMLElement::~ZXMLElement() = default;

// A null name matches nothing, not even an element without a name.
bool ZXMLElement::NameEquals(const char* name) const { return name && std::strcmp(tag.name, name) == 0; }

void ZXMLElement::Dump() {
  ZTrace("tag %s\n", tag.name);
  ZXMLDocument::Dump();
  int i = 0;
  ForEachAttribute([&](const char* name, const char* value) { ZTrace("attribute %d: %s = %s\n", i++, name, value); });
}

// Each pair takes two hops, one over the name and one over the value. With a="1" and b="2" the
// buffer holds a, NUL, 1, NUL, b, NUL, 2, NUL, so index 1 moves p from offset 0 to 2 to 4, the b.
// The range test must come first, because nothing in the buffer marks its end.
const char* ZXMLElement::GetAttributeName(int index) const {
  if (index < 0 || index >= tag.attributeCount) return nullptr;
  const char* p = tag.attributes.data();
  for (int i = 0; i < index; ++i) {
    p += std::strlen(p) + 1;
    p += std::strlen(p) + 1;
  }
  return p;
}

// The value starts one byte past the name's NUL; null from GetAttributeName, for an index out of
// range, is passed on.
const char* ZXMLElement::GetAttributeValue(int index) const {
  const char* name = GetAttributeName(index);
  return name ? name + std::strlen(name) + 1 : nullptr;
}

bool ZXMLElement::HasAttribute(const char* name) const { return GetAttribute(name) != nullptr; }

// One walk over the pairs: looking an attribute up costs the tag's size, however many it holds.
const char* ZXMLElement::GetAttribute(const char* name) const {
  const char* p = tag.attributes.data();
  for (int i = 0; i < tag.attributeCount; ++i) {
    const char* value = p + std::strlen(p) + 1;
    if (std::strcmp(p, name) == 0) return value;
    p = value + std::strlen(value) + 1;
  }
  return nullptr;
}

// An absent attribute equals nothing, not even an empty value.
bool ZXMLElement::AttributeEquals(const char* name, const char* value) const {
  const char* v = GetAttribute(name);
  return v && value && std::strcmp(v, value) == 0;
}

bool ZXMLElement::GetBoolAttribute(const char* name) const { return AttributeEquals(name, "true"); }

// Walks all the pairs instead of stopping at the first match: after a="1" and a="2", GetAttribute
// answers "1" but this makes its string from "2".
boost::shared_ptr<ZString> ZXMLElement::GetStringAttribute(const char* name) const {
  const char* last = nullptr;
  const char* p = tag.attributes.data();
  for (int i = 0; i < tag.attributeCount; ++i) {
    const char* value = p + std::strlen(p) + 1;
    if (std::strcmp(p, name) == 0) last = value;
    p = value + std::strlen(value) + 1;
  }
  if (!last) return boost::shared_ptr<ZString>();
  return boost::shared_ptr<ZString>(new ZString(last));
}

namespace {
// atoi as the C library reads it (leading spaces and a sign, digits up to the first other byte),
// kept to the low 32 bits instead of overflowing.
int32_t AtoI(const char* v) { return int32_t(uint32_t(std::strtoll(v, nullptr, 10))); }

// atof with the decimal point, whatever locale the host process has set.
double AtoF(const char* v) {
  // Made once, on the first call, and then kept; strtod_l reads under it without changing the
  // host's locale.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
  return strtod_l(v, nullptr, c);
}
}  // namespace

// Keeps the low 8 bits: "200" becomes -56 and "256" becomes 0.
int8_t ZXMLElement::GetInt8Attribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? int8_t(uint8_t(AtoI(v))) : 0;
}

// The text "255" or "-1" also gives 255, so only HasAttribute can tell such a value from an absent
// attribute.
uint8_t ZXMLElement::GetUInt8Attribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? uint8_t(AtoI(v)) : 255;
}

int16_t ZXMLElement::GetInt16Attribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? int16_t(uint16_t(AtoI(v))) : -1;
}

uint16_t ZXMLElement::GetUInt16Attribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? uint16_t(AtoI(v)) : 65535;
}

int32_t ZXMLElement::GetIntAttribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? AtoI(v) : -1;
}

uint32_t ZXMLElement::GetUIntAttribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? uint32_t(AtoI(v)) : 4294967295u;
}

// Text beyond the 64-bit range is clamped by strtoll to the nearest limit.
int64_t ZXMLElement::GetInt64Attribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? int64_t(std::strtoll(v, nullptr, 10)) : -1;
}

uint64_t ZXMLElement::GetUInt64Attribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? uint64_t(std::strtoull(v, nullptr, 10)) : ~uint64_t(0);
}

float ZXMLElement::ToFloat(const char* value) { return float(AtoF(value)); }

float ZXMLElement::GetFloatAttribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? float(AtoF(v)) : 0.0f;
}

// Narrowing to float first keeps the result equal to GetFloatAttribute's: "0.1" gives about
// 0.100000001, not the double nearest to 0.1.
double ZXMLElement::GetDoubleAttribute(const char* name) const {
  const char* v = GetAttribute(name);
  return v ? double(float(AtoF(v))) : 0.0;
}

float ZXMLElement::GetZFloatAttribute(const char* name) const { return GetFloatAttribute(name); }

void ZXMLElement::SetAttribute(const char* name, const char* value) {
  tag.AddAttribute(name, value ? value : "");
}

void ZXMLElement::SetIntAttribute(const char* name, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  tag.AddAttribute(name, text);
}

// Values above 2147483647 turn negative in the text: 4294967295 is written as "-1", which
// GetUIntAttribute turns back into 4294967295 by keeping the low 32 bits.
void ZXMLElement::SetUIntAttribute(const char* name, unsigned int value) { SetIntAttribute(name, int(value)); }

void ZXMLElement::SetFloatAttribute(const char* name, float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", double(value));
  tag.AddAttribute(name, text);
}

void ZXMLElement::SetInt64Attribute(const char* name, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  tag.AddAttribute(name, text);
}

void ZXMLElement::SetStringAttribute(const char* name, const ZString& value) {
  // The extra byte guarantees that text[0] exists and that the text is terminated even when the
  // size is 0.
  std::vector<char> text(size_t(value.GetCStringSize()) + 1, '\0');
  if (value.GetCStringSize() == 0 || !value.GetCString(text.data())) text[0] = '\0';
  tag.AddAttribute(name, text.data());
}

void ZXMLElement::SetStringAttribute(const char* name, boost::shared_ptr<ZString> value) {
  SetStringAttribute(name, value ? *value : ZString());
}

}  // namespace tarvo

// ZXMLElement: one element of the XML dialect: its tag (name and attributes) and its inner text,
// which is itself a ZXMLDocument so that its children are found the same way. Typed attribute
// getters answer fixed defaults when the attribute is absent.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <cstring>

#include "ZString.h"
#include "ZXMLDocument.h"
#include "ZXMLTag.h"

namespace tarvo {

class ZXMLElement : public ZXMLDocument {
 public:
  ZXMLElement();                       // no name, empty text: a container for writers
  explicit ZXMLElement(const char* name);
  explicit ZXMLElement(const ZXMLTag& tag);
  ~ZXMLElement() override;

  const char* GetName() const { return tag.name; }
  const ZXMLTag& GetTag() const { return tag; }
  bool NameEquals(const char* name) const;
  void Dump() override;

  int CountAttributes() const { return tag.attributeCount; }
  const char* GetAttributeName(int index) const;
  const char* GetAttributeValue(int index) const;
  // Calls `visit(name, value)` for every attribute in document order, in one walk over the tag.
  template <typename Visit>
  void ForEachAttribute(Visit&& visit) const {
    const char* p = tag.attributes.data();
    for (int i = 0; i < tag.attributeCount; ++i) {
      const char* value = p + std::strlen(p) + 1;
      visit(static_cast<const char*>(p), value);
      p = value + std::strlen(value) + 1;
    }
  }
  // The conversion of the float getters: the C library's, with the decimal point.
  static float ToFloat(const char* value);

  bool HasAttribute(const char* name) const;
  // The value of the first attribute of that name, or null.
  const char* GetAttribute(const char* name) const;
  bool AttributeEquals(const char* name, const char* value) const;
  bool GetBoolAttribute(const char* name) const;  // exactly "true"
  // A new string from the last attribute of that name (Mac OS Roman), or null when absent.
  boost::shared_ptr<ZString> GetStringAttribute(const char* name) const;

  int8_t GetInt8Attribute(const char* name) const;       // absent: 0
  uint8_t GetUInt8Attribute(const char* name) const;     // absent: 255
  int16_t GetInt16Attribute(const char* name) const;     // absent: -1
  uint16_t GetUInt16Attribute(const char* name) const;   // absent: 65535
  int32_t GetIntAttribute(const char* name) const;       // absent: -1
  uint32_t GetUIntAttribute(const char* name) const;     // absent: 4294967295
  int64_t GetInt64Attribute(const char* name) const;     // absent: -1
  uint64_t GetUInt64Attribute(const char* name) const;   // absent: all ones
  float GetFloatAttribute(const char* name) const;       // absent: 0.0
  double GetDoubleAttribute(const char* name) const;     // single precision, widened; absent: 0.0
  float GetZFloatAttribute(const char* name) const;      // absent: 0.0

  // Setters append an attribute; one of the same name already there stays first.
  void SetAttribute(const char* name, const char* value);
  void SetIntAttribute(const char* name, int value);
  void SetUIntAttribute(const char* name, unsigned int value);  // written with "%d"
  void SetFloatAttribute(const char* name, float value);        // "%g"
  void SetInt64Attribute(const char* name, int64_t value);
  // A null string, or one without a Mac OS Roman form, is written as an empty value.
  void SetStringAttribute(const char* name, const ZString& value);
  void SetStringAttribute(const char* name, boost::shared_ptr<ZString> value);

 private:
  ZXMLTag tag;
};

}  // namespace tarvo

// ZXMLTag: one parsed tag of the framework's XML dialect: its name, its kind and its attributes
// (name and value pairs in document order; duplicate names are kept).
#pragma once

#include <vector>

namespace tarvo {

struct ZXMLTag {
  enum Kind { kClose = -1, kEmptyOrComment = 0, kOpen = 1 };
  static const int kMaxName = 63;

  ZXMLTag();
  ZXMLTag(const ZXMLTag& other) = default;
  ZXMLTag& operator=(const ZXMLTag& other) = default;

  // Appends name, NUL, value, NUL to the attribute buffer; answers its new size in bytes.
  int AddAttribute(const char* name, const char* value);
  void ClearAttributes();
  void SetName(const char* text);  // at most 63 characters are kept

  char name[kMaxName + 1];
  int kind;
  int attributeCount;
  std::vector<char> attributes;  // "name\0value\0" pairs; its size is the bytes in use
};

}  // namespace tarvo

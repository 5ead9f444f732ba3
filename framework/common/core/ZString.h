// ZString: the framework's string. It owns a mutable Core Foundation string, which may be null
// (no text at all, distinct from the empty text). Lengths and indexes count UTF-16 code units;
// C strings and Pascal strings cross the boundary in Mac OS Roman, one byte per character.
//
// Thread rule: no lock of its own; a string reached by several threads is guarded by its owner.
#pragma once

#include <string>

#include "corefoundation/CoreFoundation.h"

namespace tarvo {

class ZString {
 public:
  ZString();                            // null
  ZString(const char* text);            // NOLINT: Mac OS Roman; a null pointer gives null
  explicit ZString(CFStringRef text);   // a mutable copy; text must not be null
  ZString(const std::string& text);     // NOLINT: Mac OS Roman bytes
  ZString(const ZString& other);
  virtual ~ZString();

  virtual int Length() const;
  virtual int GetCStringSize() const;   // Length() + 1; 0 for a null string
  virtual bool operator==(const char* text) const;
  virtual bool operator==(const ZString& other) const;
  virtual ZString& Append(const ZString& other);
  virtual ZString& operator=(const ZString& other);
  virtual void Reserved();
  virtual bool GetCString(char* buffer) const;
  virtual bool GetPascalString(unsigned char* buffer) const;
  virtual bool ToFloat(float* value) const;
  virtual ZString& ToUpper();
  virtual void Assign(const char* text);
  virtual void Assign(const ZString& other);
  virtual void Assign(CFStringRef text);

  bool operator!=(const ZString& other) const { return !(*this == other); }
  bool IsNull() const { return text_ == nullptr; }
  CFMutableStringRef GetCFString() const { return text_; }
  // A new buffer of Length() UTF-16 units (no terminator); the caller deletes it with delete[].
  UniChar* GetUniChars() const;
  std::string ToStdString() const;
  int Find(const ZString& what, int start) const;

  static char* DuplicateCString(const char* text);

 private:
  void Release();
  CFMutableStringRef text_;
};

}  // namespace tarvo

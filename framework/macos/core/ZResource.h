// ZResource: a named block of bytes read from a bundle resource file. It owns the block (from the
// C heap) and frees it with itself. The bytes are not NUL-terminated.
#pragma once

#include <cstdint>

#include "ZString.h"

namespace tarvo {

class ZResource {
 public:
  // Takes ownership of `data` (allocated with malloc); the type is not used.
  ZResource(const ZString& name, const char* type, void* data, uint32_t size);
  virtual ~ZResource();
  ZResource(const ZResource&) = delete;
  ZResource& operator=(const ZResource&) = delete;

  virtual const char* GetData() const { return static_cast<const char*>(data); }
  virtual uint32_t GetSize() const { return size; }
  const ZString& GetName() const { return name; }

 private:
  ZString name;
  void* data;
  uint32_t size;
};

}  // namespace tarvo

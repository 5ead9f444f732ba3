/*
 * Holds one Core Foundation UUID by reference count: construction creates it, copying and
 * assignment retain the other id's object, and destruction releases it.
 */
#include "ZUniqueId.h"

#include <cstring>

namespace tarvo {

ZUniqueId::ZUniqueId() : uuid(CFUUIDCreate(kCFAllocatorDefault)) {}

ZUniqueId::ZUniqueId(const ZUniqueId& other) : uuid(static_cast<CFUUIDRef>(CFRetain(other.uuid))) {}

ZUniqueId::~ZUniqueId() { CFRelease(uuid); }

boost::shared_ptr<ZString> ZUniqueId::ToString() const {
  CFStringRef text = CFUUIDCreateString(kCFAllocatorDefault, uuid);
  boost::shared_ptr<ZString> result(new ZString(text));
  // Balances the reference that CFUUIDCreateString returned.
  CFRelease(text);
  return result;
}

bool ZUniqueId::IsEqual(const ZUniqueId& other) const {
  // Copies share one object, so the pointer test settles them before any bytes are compared.
  return uuid == other.uuid || std::memcmp(uuid->bytes, other.uuid->bytes, sizeof uuid->bytes) == 0;
}

ZUniqueId& ZUniqueId::operator=(const ZUniqueId& other) { return Assign(other); }

ZUniqueId& ZUniqueId::Assign(const ZUniqueId& other) {
  // Equal pointers, self-assignment included, already hold their references.
  if (uuid != other.uuid) {
    CFRetain(other.uuid);
    CFRelease(uuid);
    uuid = other.uuid;
  }
  return *this;
}

}  // namespace tarvo

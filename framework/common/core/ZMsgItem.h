// ZMsgItem: one named value of a ZMessage, with its type erased. The message owns its items.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>

namespace tarvo {

class ZMsgItem {
 public:
  virtual ~ZMsgItem();
  // The type-information name of the value's type; "none" for the base.
  virtual std::string GetTypeName() const;
  // The type of the value held; void for the base.
  virtual const std::type_info& GetValueType() const;
  // Copies the value into `out` when it is an integer or an enumeration (bool excepted) of exactly
  // `size` bytes; false for every other value.
  virtual bool CopyInteger(void* out, size_t size) const;
};

}  // namespace tarvo

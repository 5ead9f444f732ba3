// ZMsgTemplateItem<T>: the message item holding one value of type T, copied in at construction
// and released with the item (a shared pointer drops its reference; a raw pointer is not
// followed).
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "ZMsgItem.h"

namespace tarvo {

// The values that ZMessage::FindItem may hand across types: integers and enumerations of one
// size, whatever their signedness ("MouseMods" is added unsigned and read signed, 64-bit counts
// as long or long long). bool stays apart: not every byte is a bool.
template <typename T>
struct ZIsMsgInteger
    : std::integral_constant<bool, (std::is_integral<T>::value && !std::is_same<T, bool>::value) ||
                                       std::is_enum<T>::value> {};

template <typename T>
class ZMsgTemplateItem : public ZMsgItem {
 public:
  explicit ZMsgTemplateItem(const T& value) : value(value), typeName(typeid(T).name()) {}
  ~ZMsgTemplateItem() override {}

  std::string GetTypeName() const override { return typeName; }
  const std::type_info& GetValueType() const override { return typeid(T); }
  bool CopyInteger(void* out, size_t size) const override {
    if constexpr (ZIsMsgInteger<T>::value) {
      if (size != sizeof(T)) return false;
      std::memcpy(out, &value, size);
      return true;
    } else {
      return false;
    }
  }

  const T& GetValue() const { return value; }

 private:
  T value;
  std::string typeName;
};

}  // namespace tarvo

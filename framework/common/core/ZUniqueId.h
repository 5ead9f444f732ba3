// ZUniqueId: a universally unique identifier made at construction. Copies made with Assign share
// the same UUID.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZString.h"

namespace tarvo {

class ZUniqueId {
 public:
  ZUniqueId();
  ZUniqueId(const ZUniqueId& other);
  virtual ~ZUniqueId();

  // The standard 36-character upper-case form (8-4-4-4-12 hexadecimal digits).
  virtual boost::shared_ptr<ZString> ToString() const;
  // Two ids are equal when they hold the same 128 bits.
  virtual bool IsEqual(const ZUniqueId& other) const;
  virtual ZUniqueId& operator=(const ZUniqueId& other);
  virtual ZUniqueId& Assign(const ZUniqueId& other);

 private:
  CFUUIDRef uuid;  // one reference held by each id
};

}  // namespace tarvo

// ZDictionary: a message of id 0 used as a bag of named, typed values (the audio drivers' property
// sets, the preference document's values).
#pragma once

#include "ZMessage.h"

namespace tarvo {

class ZDictionary : public ZMessage {
 public:
  ZDictionary();
  ~ZDictionary() override;
};

}  // namespace tarvo

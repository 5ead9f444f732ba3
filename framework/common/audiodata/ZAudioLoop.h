// ZAudioLoop: a named loop of a block of audio data. The audio data only stores and copies loops;
// the fields belong to the format the loop came from, so a copy keeps every value.
#pragma once

#include <cstdint>

#include "ZString.h"

namespace tarvo {

struct ZAudioLoop {
  int16_t id = 0;
  ZString name;
  uint16_t mode = 0;
  uint16_t count = 0;
  int64_t start = 0;
  int64_t end = 0;
};

}  // namespace tarvo

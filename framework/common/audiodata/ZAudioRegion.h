// ZAudioRegion: a named region of a block of audio data. The audio data only stores and copies
// regions; the fields belong to the format the region came from, so a copy keeps every value.
#pragma once

#include <cstdint>

#include "ZString.h"

namespace tarvo {

struct ZAudioRegion {
  virtual ~ZAudioRegion() {}

  int16_t id = 0;
  ZString name;
  int64_t start = 0;
  int64_t length = 0;
  int64_t offset = 0;
};

}  // namespace tarvo

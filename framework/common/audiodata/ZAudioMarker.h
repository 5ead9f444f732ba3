// ZAudioMarker: a named point of a block of audio data. The audio data stores, copies and finds
// markers by id and position; the other fields belong to the format the marker came from and are
// only carried along, so a copy keeps every value.
#pragma once

#include <cstdint>

#include "ZString.h"

namespace tarvo {

struct ZAudioMarker {
  int16_t id = 0;
  ZString name;
  int64_t position = 0;  // frames from the start of the data
  uint8_t type = 0;
  uint8_t flags = 0;
  uint16_t extra = 0;
};

}  // namespace tarvo

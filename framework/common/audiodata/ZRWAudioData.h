// ZRWAudioData: audio data that can also be written, block by block, from one ZBuffer per channel
// at its current position. The write driver of an offline render appends each rendered block with
// WriteMono (a one-channel target) or WriteStereo (a two-channel target); a driver that holds its
// target as ZAudioData reaches these through boost::dynamic_pointer_cast<ZRWAudioData>.
//
// Thread rule: as the concrete kind says (ZRawData guards its position and transfers).
#pragma once

#include <cstdint>

#include "ZAudioData.h"

namespace tarvo {

class ZRWAudioData : public ZAudioData {
 public:
  ZRWAudioData();
  ~ZRWAudioData() override;

  // Writes `frames` frames from sample 0 on of one buffer per channel at the current position and
  // moves the position after them; answers the frames written. A channel count other than the
  // data's raises ZException 0 and writes nothing.
  virtual uint32_t WriteChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames) = 0;
  // Called once on new data before a render fills it; nothing here.
  virtual void BeginWrite();

  // WriteChannels with the one buffer, or the two, as channels 0 and 1.
  uint32_t WriteMono(ZBuffer* channel, uint32_t frames);
  uint32_t WriteStereo(ZBuffer* left, ZBuffer* right, uint32_t frames);
};

}  // namespace tarvo

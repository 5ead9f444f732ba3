/*
 * Puts one or two separate channel buffers into an array, left before right, and hands it to the
 * virtual WriteChannels, returning its frame count.
 */
#include "ZRWAudioData.h"

namespace tarvo {

ZRWAudioData::ZRWAudioData() {}

ZRWAudioData::~ZRWAudioData() {}

void ZRWAudioData::BeginWrite() {}

uint32_t ZRWAudioData::WriteMono(ZBuffer* channel, uint32_t frames) {
  ZBuffer* buffers[1] = {channel};
  return WriteChannels(buffers, 1, frames);
}

uint32_t ZRWAudioData::WriteStereo(ZBuffer* left, ZBuffer* right, uint32_t frames) {
  ZBuffer* buffers[2] = {left, right};
  return WriteChannels(buffers, 2, frames);
}

}  // namespace tarvo

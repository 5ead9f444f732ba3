/*
 * Keeps sound in one vector per channel behind a single position, from which reads and writes both
 * start and which both move forward. Calls to ReadChannels are counted, so a test can check how
 * often its data was fetched.
 */
#include "MemoryAudioData.h"

#include <algorithm>

#include "ZBuffer.h"
#include "ZException.h"

namespace tarvo {
namespace test {

MemoryAudioData::MemoryAudioData(int32_t channels, float sampleRate)
    : samples(size_t(channels)), position(0), reads(0) {
  SetChannelCount(channels);
  SetSampleRate(sampleRate);
  SetBitDepth(2);
}

boost::shared_ptr<MemoryAudioData> MemoryAudioData::Make(int32_t channels, int64_t frames,
                                                         const std::function<float(int32_t, int64_t)>& value) {
  boost::shared_ptr<MemoryAudioData> data(new MemoryAudioData(channels));
  for (int32_t c = 0; c < channels; ++c) {
    data->samples[size_t(c)].resize(size_t(frames));
    for (int64_t i = 0; i < frames; ++i) data->samples[size_t(c)][size_t(i)] = value(c, i);
  }
  return data;
}

// Channel 0 speaks for all channels, so they must stay equally long; WriteChannels extends each to
// the same end.
int64_t MemoryAudioData::GetLength() { return samples.empty() ? 0 : int64_t(samples[0].size()); }

int64_t MemoryAudioData::GetPosition() { return position; }

void MemoryAudioData::SetPosition(int64_t frame) { position = std::max<int64_t>(0, std::min(frame, GetLength())); }

uint32_t MemoryAudioData::ReadChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames, int64_t from) {
  ++reads;
  // A negative `from` carries on at the current position. The count and the move come before the
  // channel check, so a refused read has already changed both.
  if (from >= 0) SetPosition(from);
  if (channelCount != GetChannelCount()) ZTHROW(0, "please pass a buffer per channel");
  // With 10 frames, position 8 and 4 asked for, n is 2 and the position ends at 10; the next read
  // returns 0.
  const int64_t n = std::min<int64_t>(frames, GetLength() - position);
  for (int32_t c = 0; c < channelCount; ++c) {
    buffers[c]->Clear();
    std::copy(samples[size_t(c)].begin() + position, samples[size_t(c)].begin() + position + n, buffers[c]->GetData());
  }
  position += n;
  return uint32_t(n);
}

uint32_t MemoryAudioData::WriteChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames) {
  if (channelCount != GetChannelCount()) ZTHROW(0, "please pass a buffer per channel");
  // Writing 4 frames at position 8 of 10 extends the channels to 12; at position 0 the length
  // stays 10.
  const size_t end = size_t(position) + frames;
  for (int32_t c = 0; c < channelCount; ++c) {
    std::vector<float>& channel = samples[size_t(c)];
    if (channel.size() < end) channel.resize(end);
    std::copy(buffers[c]->GetData(), buffers[c]->GetData() + frames, channel.begin() + position);
  }
  position += frames;
  return frames;
}

}  // namespace test
}  // namespace tarvo

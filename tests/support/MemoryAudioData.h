// MemoryAudioData: writable audio data held in memory, one vector of samples per channel, for
// tests of the code that reads and writes audio data. Reads past the end deliver what there is and
// leave the rest of each buffer at 0.0; writes overwrite from the position and extend the length.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <vector>

#include "ZRWAudioData.h"

namespace tarvo {
namespace test {

class MemoryAudioData : public ZRWAudioData {
 public:
  explicit MemoryAudioData(int32_t channels, float sampleRate = 44100.0f);
  // `frames` frames whose sample of channel c at frame i is value(c, i).
  static boost::shared_ptr<MemoryAudioData> Make(int32_t channels, int64_t frames,
                                                 const std::function<float(int32_t, int64_t)>& value);

  int64_t GetLength() override;
  int64_t GetPosition() override;
  void SetPosition(int64_t frame) override;  // clamped to [0, length]
  uint32_t ReadChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames, int64_t position) override;
  uint32_t WriteChannels(ZBuffer** buffers, int32_t channelCount, uint32_t frames) override;

  std::vector<std::vector<float>>& Samples() { return samples; }
  int ReadCount() const { return reads; }

 private:
  std::vector<std::vector<float>> samples;  // one vector per channel, all of one length
  int64_t position;
  int reads;
};

}  // namespace test
}  // namespace tarvo

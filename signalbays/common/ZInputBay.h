// ZInputBay: the signal graph's source end, made and owned by the signal looper. Each channel has
// a sample FIFO that the host (or a driver) writes into and an audio export "output" that
// delivers those samples to the graph, export i from FIFO i. It has no imports. A reset leaves
// the FIFOs as they are.
//
// Thread rule: ProcessBuffer on the thread that renders the graph (audio thread, lock-free);
// ResizeFifos on the looper thread between blocks.
#pragma once

#include <cstdint>

#include "ZFifoList.h"
#include "ZSignalBay.h"

namespace tarvo {

class ZFifoBuffer;

class ZInputBay : public ZSignalBay {
 public:
  // `channels` audio exports, no FIFO until ResizeFifos.
  ZInputBay(const char* name, int32_t channels);
  ~ZInputBay() override;

  int32_t GetOutputChannelCount() override;  // the channel count
  // Export i offers what FIFO i holds, up to `frames`: those samples move into the export's
  // buffer from sample 0 and its available frames say how many. The position is not used.
  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exportCount) override;

  // New empty FIFOs of `frames` frames, one per channel; samples still queued are dropped. Raises
  // the FIFO's ZException for a capacity that is not a power of two, keeping the old FIFOs.
  void ResizeFifos(uint32_t frames);
  // Null for a channel outside the count or before ResizeFifos.
  ZFifoBuffer* GetFifo(int32_t channel) const { return fifos.Get(channel); }

 private:
  ZFifoList fifos{"input"};
  int32_t channelCount;
};

}  // namespace tarvo

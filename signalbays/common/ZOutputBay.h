// ZOutputBay: the signal graph's sink, made and owned by the signal looper. Each channel has an
// audio import (named after the bay) and a sample FIFO that the host (or a driver) reads from;
// import i feeds FIFO i. It has no exports. It marks itself as the sink and activates itself when
// prepared, so routes into it pull the graph; a reset empties its FIFOs.
//
// It also makes the element "OutputPower" (float 0.0 to 1.0, value 1.0, not archivable), which it
// does not apply to the signal.
//
// Thread rule: ProcessBuffer and GetFramesProduced on the thread that renders the graph (audio
// thread, lock-free); Reset on the thread that drains the looper's queue, which is the rendering
// thread or, between fills, the looper thread; the rest on the looper thread between blocks.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZFifoList.h"
#include "ZSignalBay.h"

namespace tarvo {

class ZElement;
class ZFifoBuffer;

class ZOutputBay : public ZSignalBay {
 public:
  // `channels` audio imports, no FIFO until ResizeFifos, and "OutputPower" made without a
  // looper.
  ZOutputBay(const char* name, int32_t channels);
  ~ZOutputBay() override;

  int32_t GetInputChannelCount() override;  // the channel count
  // Marks the bay as the sink and activates it, then prepares it as a signal bay.
  bool Prepare() override;
  // Empties every FIFO, then resets as a signal bay.
  void Reset() override;
  // Import i moves what it offers into FIFO i, as much as fits; the frames produced are the last
  // channel's count. The position and the frame count are not used: the cycle already holds the
  // count to the smallest import.
  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exportCount) override;
  // The frames the last ProcessBuffer produced.
  virtual uint32_t GetFramesProduced();

  // New empty FIFOs of `frames` frames, one per channel; samples still queued are dropped. Raises
  // the FIFO's ZException for a capacity that is not a power of two, keeping the old FIFOs.
  void ResizeFifos(uint32_t frames);
  // Null for a channel outside the count or before ResizeFifos.
  ZFifoBuffer* GetFifo(int32_t channel) const { return fifos.Get(channel); }
  boost::shared_ptr<ZElement> GetOutputPower() const { return outputPower; }

 private:
  ZFifoList fifos{"output"};
  uint32_t framesProduced;
  int32_t channelCount;
  boost::shared_ptr<ZElement> outputPower;
};

}  // namespace tarvo

// ZFifoBuffer: the first-in first-out queue of 32-bit float samples that carries one channel of
// audio between the host's buffers and the signal graph (the signal looper's input and output
// bays keep one per channel). A frame is one sample of the channel, 4 bytes.
//
// It is strict where the ring beneath is lenient: a read of more frames than are stored raises
// "Write first", a write of more than fit raises "Read first", and neither moves anything. Callers
// that move whatever there is ask FramesReadable or FramesWritable first and pass the smaller
// count; the host path always does, so nothing is raised on the audio thread.
//
// Thread rule: one writer and one reader at a time, possibly on two threads, without a lock (see
// ZRingBuffer). Reset, construction and destruction need exclusive access.
#pragma once

#include <cstdint>
#include <memory>

#include "ZRingBuffer.h"

namespace tarvo {

class ZBuffer;

class ZFifoBuffer {
 public:
  // The largest capacity accepted, in frames.
  static constexpr uint32_t kMaxFrames = uint32_t(ZRingBuffer::kMaxSize) / 4u;

  // Holds exactly `frames` frames, empty at first. A capacity that is not a power of two (0
  // passes) raises ZException -1 "Fifo Buffer must have power of 2 size"; one above kMaxFrames
  // ZException -1; storage that cannot be had ZException 2.
  explicit ZFifoBuffer(uint32_t frames);
  ~ZFifoBuffer();
  ZFifoBuffer(const ZFifoBuffer&) = delete;
  ZFifoBuffer& operator=(const ZFifoBuffer&) = delete;

  // Empties the FIFO. Exclusive access.
  void Reset();
  uint32_t FramesWritable() const;  // frames of room; either side, lock-free
  uint32_t FramesReadable() const;  // frames stored; either side, lock-free
  uint32_t GetCapacity() const { return mCapacity; }  // frames

  // Moves `frames` frames, oldest first, into `destination` (a ZBuffer from its sample 0, which
  // must hold that many) and answers `frames`. More than are stored raises ZException -1 "Write
  // first" and moves nothing. Reader only; audio thread, lock-free.
  uint32_t Read(float* destination, uint32_t frames);
  uint32_t Read(ZBuffer* destination, uint32_t frames);
  // Appends `frames` frames from `source` (a ZBuffer from its sample 0) and answers `frames`. More
  // than fit raises ZException -1 "Read first" and writes nothing. Writer only; audio thread,
  // lock-free.
  uint32_t Write(const float* source, uint32_t frames);
  uint32_t Write(const ZBuffer* source, uint32_t frames);

 private:
  uint32_t mCapacity;                  // frames
  std::unique_ptr<ZRingBuffer> mRing;  // capacity * 4 bytes
};

}  // namespace tarvo

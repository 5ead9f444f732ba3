/*
 * Queues float samples on a byte ring, converting between frames and bytes at 4 bytes each. Read
 * and Write compare the count with what is stored or free before moving anything, and the ZBuffer
 * forms end in the float forms.
 */
#include "ZFifoBuffer.h"

#include <string>

#include "ZBuffer.h"
#include "ZException.h"

namespace tarvo {

namespace {

const uint32_t kFrameBytes = sizeof(float);

// The ring's size for a capacity; a capacity whose bytes would not count in 32 bits is refused
// before the product can wrap into a size the ring would accept.
int32_t RingSize(uint32_t frames) {
  if (frames > ZFifoBuffer::kMaxFrames)
    ZTHROW(-1, "Fifo Buffer of " + std::to_string(frames) + " frames is larger than " +
                   std::to_string(ZFifoBuffer::kMaxFrames) + " frames");
  // 2^30 frames would wrap to 0 bytes here, had the limit above not stopped them.
  return int32_t(frames * kFrameBytes);
}

}  // namespace

ZFifoBuffer::ZFifoBuffer(uint32_t frames) : mCapacity(frames), mRing(new ZRingBuffer(RingSize(frames))) {}

ZFifoBuffer::~ZFifoBuffer() {}

void ZFifoBuffer::Reset() { mRing->Reset(); }

uint32_t ZFifoBuffer::FramesWritable() const { return mRing->BytesWritable() >> 2; }

uint32_t ZFifoBuffer::FramesReadable() const { return mRing->BytesReadable() >> 2; }

uint32_t ZFifoBuffer::Read(float* destination, uint32_t frames) {
  // Passing this test also bounds frames by the capacity, so the byte count below fits in int32_t.
  if (frames > FramesReadable()) ZTHROW(-1, "Write first");
  return uint32_t(mRing->Read(destination, int32_t(frames * kFrameBytes))) >> 2;
}

uint32_t ZFifoBuffer::Read(ZBuffer* destination, uint32_t frames) {
  if (frames > FramesReadable()) ZTHROW(-1, "Write first");
  // Zero frames return before the pointer is used, so it may be null then.
  if (frames == 0) return 0;
  return Read(destination->GetData(), frames);
}

uint32_t ZFifoBuffer::Write(const float* source, uint32_t frames) {
  if (frames > FramesWritable()) ZTHROW(-1, "Read first");
  return uint32_t(mRing->Write(source, int32_t(frames * kFrameBytes))) >> 2;
}

uint32_t ZFifoBuffer::Write(const ZBuffer* source, uint32_t frames) {
  if (frames > FramesWritable()) ZTHROW(-1, "Read first");
  if (frames == 0) return 0;
  return Write(source->GetData(), frames);
}

}  // namespace tarvo

// ZDelayBuffer: a delay line for one channel. Blocks are written after the newest sample, and
// blocks are read that end a given number of samples before the newest one. The ring holds a
// power of two of samples (at least 2), so positions are found by masking.
//
// Thread rule: one thread at a time, no lock. Create and Init allocate (set-up only); Write, Read
// and Clear allocate nothing and may run on the audio thread.
#pragma once

#include <cstdint>

#include "ZDSPObject.h"

namespace tarvo {

class ZBuffer;

class ZDelayBuffer : public ZDSPObject {
 public:
  ZDelayBuffer();  // named "ZDelayBuffer"; no ring until Init
  ~ZDelayBuffer() override;

  // A new delay line for n samples, owned by the caller; passes on the errors of Init.
  static ZDelayBuffer* Create(uint32_t n);

  // A zeroed ring of the smallest power of two at least n (at least 2) and a write index of 0.
  // Raises ZException 2 "Unable to allocate zfloat buffer." when the ring cannot be made (also
  // when n is above 2^31, the largest ring); on an error the old ring stays.
  void Init(uint32_t n);
  // Stores the block's L samples (L <= size) after the newest one; the last becomes the newest.
  void Write(const ZBuffer* block);
  // Fills out (L samples, L >= 1, delay + L <= size) with the samples whose last one was written
  // `delay` samples before the newest.
  void Read(ZBuffer* out, uint32_t delay) const;
  void Clear();  // zeroes the ring (nothing to do on one not written since); write index 0

  uint32_t GetSize() const { return size; }

 private:
  float* ring;          // size samples, owned (C allocator)
  uint32_t writeIndex;  // the newest sample; grows without bound (wrapping at 2^32), masked when used
  uint32_t size;        // a power of two
  uint32_t mask;        // size - 1
  // Samples written since the ring was made or zeroed, held at the size; blocks of +0.0 before the
  // first other one are not written, nor counted. The calloc'd pages of a new ring stay untouched
  // until a write reaches them: Clear leaves a ring nothing was written to, and a read of samples
  // older than any written gives zeros without reading the ring.
  uint32_t written;
};

}  // namespace tarvo

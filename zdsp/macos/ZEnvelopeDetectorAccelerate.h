// ZEnvelopeDetectorAccelerate: ZEnvelopeDetector on the vector library. The squares of a block go
// to a work array, which the mean, the peak and the clip count then read. Results equal the
// scalar class's, except that squares too small for a normal float are kept rather than flushed.
//
// The work array grows when a longer block first arrives (set-up, or the first block of a new
// length) and is kept. If it cannot grow, Process answers -144 and changes nothing, and the next
// block tries again.
//
// Thread rule: as ZEnvelopeDetector.
#pragma once

#include <cstdint>

#include "ZEnvelopeDetector.h"

namespace tarvo {

class ZEnvelopeDetectorAccelerate : public ZEnvelopeDetector {
 public:
  ZEnvelopeDetectorAccelerate();  // named "ZEnvelopeDetectorAccelerate"
  ~ZEnvelopeDetectorAccelerate() override;

  float Process(const ZBuffer* block) override;

 private:
  float* scratch;            // squares of the current block; owned
  uint32_t scratchCapacity;  // samples scratch holds
};

}  // namespace tarvo

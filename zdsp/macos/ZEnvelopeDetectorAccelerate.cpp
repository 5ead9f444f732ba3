/*
 * Turns each block into a smoothed level while keeping a held peak and a clip count. Process
 * squares the samples once, and everything after that works on power, not amplitude.
 */
#include "ZEnvelopeDetectorAccelerate.h"

#include <new>

#include "ZBuffer.h"
#include "ZDebug.h"
#include "accelerate/vDSP.h"

namespace tarvo {

ZEnvelopeDetectorAccelerate::ZEnvelopeDetectorAccelerate() : scratch(nullptr), scratchCapacity(0) {
  SetName("ZEnvelopeDetectorAccelerate");
}

ZEnvelopeDetectorAccelerate::~ZEnvelopeDetectorAccelerate() { delete[] scratch; }

float ZEnvelopeDetectorAccelerate::Process(const ZBuffer* block) {
  const uint32_t n = block->GetLength();
  ZAssert(n > 0);
  if (n > scratchCapacity) {
    float* larger = new (std::nothrow) float[n];
    if (!larger) return -144.0f;
    delete[] scratch;
    scratch = larger;
    scratchCapacity = n;
  }
  UpdateBlockCoefficients(n);

  vsq(block->GetData(), 1, scratch, 1, n);
  float meanPower = 0.0f;
  // Squares are never negative, so the mean of magnitudes is their plain mean.
  vDSP_meamgv(scratch, 1, &meanPower, n);
  Smooth(PowerToTarget(meanPower));

  // Ageing comes before the comparison, so a peak found in this block starts at age 0.
  AgeHeldPeak(n);
  float largest = 0.0f;
  vDSP_maxmgv(scratch, 1, &largest, n);
  if (largest > peakPower) {
    peakPower = largest;
    timeSincePeak = 0.0f;
  }
  CountClips(scratch, n);
  return level;
}

}  // namespace tarvo

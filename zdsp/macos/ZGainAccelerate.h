// ZGainAccelerate: ZGain on the vector library. The results are the scalar class's except:
//   - no product guard: tiny products are kept, not flushed to 0;
//   - MultiplyDot leaves `a` unchanged and returns the dot product;
//   - PowerToDb gives 10 log10(x + 1e-20) (a power of 0 gives -200 dB, not -96), and
//     PowerToDbFloor gives 10 log10(x + 10^(floorDb / 10)): equal to the floor at 0 and smooth
//     above it rather than clamped.
// MultiplyRangeTo, MultiplyAdd, MultiplyAddCount, RampAdd, ScaleMinMax, ScaleAddAt and
// AmplitudeToDb are the scalar class's own.
//
// The object caches the last gain ramp (same length and end points: no recomputation) and keeps
// the work space of ComplexMultiply; both grow when a longer vector first arrives and are kept,
// so steady-state calls allocate nothing.
//
// Thread rule: one thread at a time: even the read-only operations update the caches.
#pragma once

#include <cstdint>

#include "ZGain.h"

namespace tarvo {

class ZGainAccelerate : public ZGain {
 public:
  ZGainAccelerate();  // named "ZGainAccelerate"
  ~ZGainAccelerate() override;

  void Scale(ZBuffer& buf, float g) override;
  void Multiply(ZBuffer& buf, const ZBuffer& b) override;
  void Ramp(ZBuffer& buf, float g0, float g1) override;
  float MultiplyDot(ZBuffer& a, const ZBuffer& b, uint32_t count) override;
  void ScaleTo(const ZBuffer& src, float g, ZBuffer& dst) override;
  void MultiplyTo(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) override;
  void RampTo(const ZBuffer& src, float g0, float g1, ZBuffer& dst) override;
  void ScaleAdd(const ZBuffer& src, float g, ZBuffer& dst) override;
  void ScaleAddCount(const ZBuffer& src, float g, ZBuffer& dst, uint32_t count) override;
  float ScalePeak(ZBuffer& buf, float g) override;
  float MultiplyPeak(ZBuffer& buf, const ZBuffer& b) override;
  float RampPeak(ZBuffer& buf, float g0, float g1) override;
  float ScaleToPeak(const ZBuffer& src, float g, ZBuffer& dst) override;
  float MultiplyToPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) override;
  float RampToPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst) override;
  float ScaleAddPeak(const ZBuffer& src, float g, ZBuffer& dst) override;
  float MultiplyAddPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) override;
  float RampAddPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst) override;
  void PowerToDb(ZBuffer& buf) override;
  void PowerToDbFloor(ZBuffer& buf, float floorDb) override;
  void ComplexMultiply(const ZBuffer& aRe, const ZBuffer& aIm, const ZBuffer& bRe, const ZBuffer& bIm,
                       ZBuffer& outRe, ZBuffer& outIm) override;

 private:
  // The gains of a ramp of n samples from g0 to g1: g0 + i (g1 - g0) / (n - 1).
  const float* RampFor(uint32_t n, float g0, float g1);

  uint32_t rampLength;    // gains in the cached ramp; 0 before the first ramp
  float rampStart;
  float rampEnd;
  uint32_t rampCapacity;  // gains the ramp array holds
  float* ramp;            // owned
  uint32_t scratchCapacity;  // samples in each scratch array
  float* scratchA;           // owned; ComplexMultiply work space
  float* scratchB;           // owned
};

}  // namespace tarvo

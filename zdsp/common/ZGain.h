// ZGain: element-wise vector operations on ZBuffers: scaling, multiplying, gain ramps,
// accumulation, the same returning the peak of what they wrote, a minimum and maximum search,
// power and amplitude to decibels, and split-complex multiplication.
//
// This is the scalar class. ZGainAccelerate (made by Create on SSE and SSE2 processors) gives the
// same results through the vector library, except where its header says otherwise: it has no
// product guard and its power-to-dB conversions add an offset instead of clamping to a floor.
//
// Product guard: in the operations marked "guarded" a product is taken as 0 when the operands'
// stored exponent fields (each biased by 127) add up to less than 128, that is when the exponents
// alone put it below the normal float range. The test reads exponents, not the product: a zero
// or denormal operand times anything under 2 gives 0.
//
// n is the length of the first buffer argument unless the operation takes a count. Every buffer
// touched must hold the samples the operation reads or writes, and the first buffer must not be
// empty: these are the caller's obligations, not checked. A "peak" is the largest magnitude among
// the values written (0 when n is 0). Ramps: gain(0) = g0, gain(i + 1) = gain(i) + (g1 - g0) /
// (n - 1), accumulated in single precision; a ramp of one sample uses g0.
//
// Thread rule: one thread at a time (each user owns its own object). No operation allocates in
// this class; the audio thread may call every operation.
#pragma once

#include <cstdint>

#include "ZDSPObject.h"

namespace tarvo {

class ZBuffer;

class ZGain : public ZDSPObject {
 public:
  ZGain();  // named "ZGain"
  ~ZGain() override;

  // generic true gives this class on any processor; otherwise processor types 1 and 2 give this
  // class and 3 and 4 ZGainAccelerate. Raises ZException 2 "Could not create a ZGain object"
  // for any other type. The caller owns the object.
  static ZGain* Create(bool generic);

  virtual void Scale(ZBuffer& buf, float g);                        // buf = g buf
  virtual void Multiply(ZBuffer& buf, const ZBuffer& b);            // buf = buf b
  virtual void Ramp(ZBuffer& buf, float g0, float g1);              // buf = gain(i) buf
  // n = count; a = a b; returns the sum of the products, accumulated in index order
  virtual float MultiplyDot(ZBuffer& a, const ZBuffer& b, uint32_t count);
  virtual void ScaleTo(const ZBuffer& src, float g, ZBuffer& dst);                 // guarded
  virtual void MultiplyTo(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst);       // guarded
  virtual void RampTo(const ZBuffer& src, float g0, float g1, ZBuffer& dst);       // guarded
  // n = count; dst[dstOffset + i] = a[aOffset + i] b[bOffset + i]; guarded; dst may be b
  virtual void MultiplyRangeTo(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst, uint32_t aOffset,
                               uint32_t dstOffset, uint32_t bOffset, uint32_t count);
  virtual void ScaleAdd(const ZBuffer& src, float g, ZBuffer& dst);                // dst += g src; guarded
  virtual void ScaleAddCount(const ZBuffer& src, float g, ZBuffer& dst, uint32_t count);
  virtual void MultiplyAdd(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst);      // dst += a b; guarded
  virtual void MultiplyAddCount(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst, uint32_t count);
  virtual void RampAdd(const ZBuffer& src, float g0, float g1, ZBuffer& dst);      // guarded
  // buf = g buf; *min and *max (starting at 100 and -100) receive the smallest and largest value
  virtual void ScaleMinMax(ZBuffer& buf, float g, float* min, float* max);
  virtual float ScalePeak(ZBuffer& buf, float g);
  virtual float MultiplyPeak(ZBuffer& buf, const ZBuffer& b);
  virtual float RampPeak(ZBuffer& buf, float g0, float g1);
  virtual float ScaleToPeak(const ZBuffer& src, float g, ZBuffer& dst);            // guarded
  virtual float MultiplyToPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst);  // guarded
  virtual float RampToPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst);  // guarded
  virtual float ScaleAddPeak(const ZBuffer& src, float g, ZBuffer& dst);           // guarded; peak of the sums
  virtual float MultiplyAddPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst); // guarded
  virtual float RampAddPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst); // guarded
  // dst[dstOffset + i] += g src[i]; guarded
  virtual void ScaleAddAt(const ZBuffer& src, float g, ZBuffer& dst, uint32_t dstOffset);
  // In place: 10 log10(x), and -96 dB for powers at or below 10^-9.6.
  virtual void PowerToDb(ZBuffer& buf);
  // In place: 10 log10(x) (the factor 10 guarded), and floorDb for x at or below 10^(floorDb / 10).
  virtual void PowerToDbFloor(ZBuffer& buf, float floorDb);
  // In place: 20 log10(x), and -96 dB for amplitudes at or below 10^-4.8.
  virtual void AmplitudeToDb(ZBuffer& buf);
  // n = length of outRe; out = a b as complex numbers. The outputs may be the input buffers.
  virtual void ComplexMultiply(const ZBuffer& aRe, const ZBuffer& aIm, const ZBuffer& bRe, const ZBuffer& bIm,
                               ZBuffer& outRe, ZBuffer& outIm);
};

}  // namespace tarvo

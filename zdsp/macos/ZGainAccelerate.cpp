/*
 * Applies gains, products, ramps, mixes, decibel conversion and complex products to float buffers
 * with vector calls. The plain operations take their length from the buffer changed in place or
 * from the first source, and the other buffers must hold at least that many samples. Most Peak
 * forms run the matching plain operation and then scan its result in a second pass. The ramp forms
 * share one cached gain array, so a ramp with other values replaces the one before.
 */
#include "ZGainAccelerate.h"

#include <cmath>
#include <cstring>

#include "ZBuffer.h"
#include "accelerate/vDSP.h"

namespace tarvo {

namespace {

// Sign is ignored: for -0.8 and 0.5 the answer is 0.8.
float Peak(const float* values, uint32_t n) {
  float peak = 0.0f;
  vDSP_maxmgv(values, 1, &peak, n);
  return peak;
}

}  // namespace

ZGainAccelerate::ZGainAccelerate()
    : rampLength(0),
      rampStart(0.0f),
      rampEnd(0.0f),
      rampCapacity(0),
      ramp(nullptr),
      scratchCapacity(0),
      scratchA(nullptr),
      scratchB(nullptr) {
  SetName("ZGainAccelerate");
}

ZGainAccelerate::~ZGainAccelerate() {
  delete[] ramp;
  delete[] scratchA;
  delete[] scratchB;
}

// The array returned belongs to this object and holds these gains only until a call with another
// length or end point, so callers use it at once and do not keep it.
const float* ZGainAccelerate::RampFor(uint32_t n, float g0, float g1) {
  // The end points must match exactly; a steady fade repeated over several buffers of one length
  // is computed once.
  if (rampLength == n && rampStart == g0 && rampEnd == g1) return ramp;
  if (n > rampCapacity) {
    delete[] ramp;
    ramp = nullptr;
    rampLength = 0;
    ramp = new float[n];
    rampCapacity = n;
  }
  rampLength = n;
  rampStart = g0;
  rampEnd = g1;
  // Dividing by n - 1 makes the last sample reach g1: 5 samples from 0 to 1 step by 0.25 and give
  // 0, 0.25, 0.5, 0.75, 1. A single sample has no interval to divide, so it takes g0.
  const float step = n > 1 ? (g1 - g0) / float(n - 1) : 0.0f;
  vDSP_vramp(&g0, &step, ramp, 1, n);
  return ramp;
}

void ZGainAccelerate::Scale(ZBuffer& buf, float g) {
  vsmul(buf.GetData(), 1, &g, buf.GetData(), 1, buf.GetLength());
}

void ZGainAccelerate::Multiply(ZBuffer& buf, const ZBuffer& b) {
  vmul(buf.GetData(), 1, b.GetData(), 1, buf.GetData(), 1, buf.GetLength());
}

void ZGainAccelerate::Ramp(ZBuffer& buf, float g0, float g1) {
  const uint32_t n = buf.GetLength();
  vmul(RampFor(n, g0, g1), 1, buf.GetData(), 1, buf.GetData(), 1, n);
}

// Sums the products of the first count samples; count must not exceed the length of either buffer.
float ZGainAccelerate::MultiplyDot(ZBuffer& a, const ZBuffer& b, uint32_t count) {
  float sum = 0.0f;
  dotpr(a.GetData(), 1, b.GetData(), 1, &sum, count);
  return sum;
}

void ZGainAccelerate::ScaleTo(const ZBuffer& src, float g, ZBuffer& dst) {
  vsmul(src.GetData(), 1, &g, dst.GetData(), 1, src.GetLength());
}

void ZGainAccelerate::MultiplyTo(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) {
  vmul(a.GetData(), 1, b.GetData(), 1, dst.GetData(), 1, a.GetLength());
}

void ZGainAccelerate::RampTo(const ZBuffer& src, float g0, float g1, ZBuffer& dst) {
  const uint32_t n = src.GetLength();
  vmul(RampFor(n, g0, g1), 1, src.GetData(), 1, dst.GetData(), 1, n);
}

// Mixes src into dst over the length of src; samples of dst beyond that stay as they were.
void ZGainAccelerate::ScaleAdd(const ZBuffer& src, float g, ZBuffer& dst) {
  vDSP_vsma(src.GetData(), 1, &g, dst.GetData(), 1, dst.GetData(), 1, src.GetLength());
}

// The caller's count replaces the buffer length here, so both buffers must hold at least count
// samples.
void ZGainAccelerate::ScaleAddCount(const ZBuffer& src, float g, ZBuffer& dst, uint32_t count) {
  vDSP_vsma(src.GetData(), 1, &g, dst.GetData(), 1, dst.GetData(), 1, count);
}

float ZGainAccelerate::ScalePeak(ZBuffer& buf, float g) {
  Scale(buf, g);
  return Peak(buf.GetData(), buf.GetLength());
}

float ZGainAccelerate::MultiplyPeak(ZBuffer& buf, const ZBuffer& b) {
  Multiply(buf, b);
  return Peak(buf.GetData(), buf.GetLength());
}

float ZGainAccelerate::RampPeak(ZBuffer& buf, float g0, float g1) {
  Ramp(buf, g0, g1);
  return Peak(buf.GetData(), buf.GetLength());
}

float ZGainAccelerate::ScaleToPeak(const ZBuffer& src, float g, ZBuffer& dst) {
  ScaleTo(src, g, dst);
  return Peak(dst.GetData(), src.GetLength());
}

float ZGainAccelerate::MultiplyToPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) {
  MultiplyTo(a, b, dst);
  return Peak(dst.GetData(), a.GetLength());
}

float ZGainAccelerate::RampToPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst) {
  RampTo(src, g0, g1, dst);
  return Peak(dst.GetData(), src.GetLength());
}

// The peak is that of the finished mix, not of the signal added: 0.5 at gain 0.5 onto 0.5 gives
// 0.75.
float ZGainAccelerate::ScaleAddPeak(const ZBuffer& src, float g, ZBuffer& dst) {
  ScaleAdd(src, g, dst);
  return Peak(dst.GetData(), src.GetLength());
}

float ZGainAccelerate::MultiplyAddPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) {
  const uint32_t n = a.GetLength();
  vDSP_vma(a.GetData(), 1, b.GetData(), 1, dst.GetData(), 1, dst.GetData(), 1, n);
  return Peak(dst.GetData(), n);
}

// No plain counterpart is called here: each sample of src is multiplied by its ramp gain and added
// to dst in one pass.
float ZGainAccelerate::RampAddPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst) {
  const uint32_t n = src.GetLength();
  vDSP_vma(RampFor(n, g0, g1), 1, src.GetData(), 1, dst.GetData(), 1, dst.GetData(), 1, n);
  return Peak(dst.GetData(), n);
}

void ZGainAccelerate::PowerToDb(ZBuffer& buf) {
  // The offset keeps the logarithm away from 0 and is lost in rounding at ordinary powers: 0.01
  // still gives -20 dB.
  const float offset = 1.0e-20f;
  const float reference = 1.0f;
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  vDSP_vsadd(d, 1, &offset, d, 1, n);
  // The final 0 selects the power form, 10 log10, rather than the amplitude form, 20 log10.
  vDSP_vdbcon(d, 1, &reference, d, 1, n, 0);
}

void ZGainAccelerate::PowerToDbFloor(ZBuffer& buf, float floorDb) {
  // The floor turned into a power: -90 dB becomes 1e-9. A power of 0 then reads -90 dB, and a
  // power equal to the offset reads about -87 dB, because the two add.
  const float offset = std::pow(10.0f, floorDb / 10.0f);
  const float reference = 1.0f;
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  vDSP_vsadd(d, 1, &offset, d, 1, n);
  vDSP_vdbcon(d, 1, &reference, d, 1, n, 0);
}

// Computes (aRe + i aIm)(bRe + i bIm) for each element over the length of outRe. For (1 + 2i)(3 +
// 4i) the real part is 3 - 8 = -5 and the imaginary part is 4 + 6 = 10.
void ZGainAccelerate::ComplexMultiply(const ZBuffer& aRe, const ZBuffer& aIm, const ZBuffer& bRe,
                                      const ZBuffer& bIm, ZBuffer& outRe, ZBuffer& outIm) {
  const uint32_t n = outRe.GetLength();
  if (n > scratchCapacity) {
    delete[] scratchA;
    delete[] scratchB;
    scratchA = scratchB = nullptr;
    // Set to 0 before allocating, so that if either allocation throws, the next call allocates
    // both arrays again instead of using a missing one.
    scratchCapacity = 0;
    scratchA = new float[n];
    scratchB = new float[n];
    scratchCapacity = n;
  }
  // The real part goes to scratch first, so the outputs may be the input buffers.
  vmul(aIm.GetData(), 1, bIm.GetData(), 1, scratchA, 1, n);
  // Subtracts scratchA from the product of the first two inputs, which frees scratchA for the
  // imaginary part.
  vDSP_vmsb(aRe.GetData(), 1, bRe.GetData(), 1, scratchA, 1, scratchB, 1, n);
  vmul(aIm.GetData(), 1, bRe.GetData(), 1, scratchA, 1, n);
  // This is the first write to an output; no input is read after it, since the real part already
  // waits in scratchB.
  vDSP_vma(aRe.GetData(), 1, bIm.GetData(), 1, scratchA, 1, outIm.GetData(), 1, n);
  std::memcpy(outRe.GetData(), scratchB, size_t(n) * sizeof(float));
}

}  // namespace tarvo

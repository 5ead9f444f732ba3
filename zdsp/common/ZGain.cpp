/*
 * Runs each vector operation as a plain loop over the samples, with three helpers shared between
 * them: RampGains supplies the moving gain, GuardedProduct flushes tiny products to zero, and
 * WritePeak stores results while tracking their magnitude. The in-place scaling operations
 * multiply plainly; the real-valued ones that write to or add into another buffer go through the
 * guard. The object keeps no signal state between calls, so operations may come in any order, and
 * a ramp starts afresh from its g0 each time.
 */
#include "ZGain.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ZBuffer.h"
#include "ZException.h"
#include "ZGainAccelerate.h"

namespace tarvo {

namespace {

// Copies the bits out with memcpy because reading a float through an integer pointer would break
// the aliasing rules. 1.0 gives 127 and 0.5 gives 126; zero and denormals give 0, infinities and
// NaNs 255.
uint32_t ExponentField(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits >> 23) & 0xFFu;
}

// x y, or +0 when the stored exponents (each biased by 127) add up to less than 254 - 126. The
// product is masked rather than chosen by a branch, so that the loops around it vectorise.
inline float GuardedProduct(float x, float y) {
  const float product = x * y;
  // The comparison gives 1 or 0, and subtracting it from 0 gives a mask of all ones or all zeros.
  // 1.0 times 2^-126 has fields 127 + 1 = 128 and is kept; 0.5 times 2^-126 has 126 + 1 = 127 and
  // becomes +0. An infinite or NaN operand has field 255, so its product is kept.
  const uint32_t keep = 0u - uint32_t(ExponentField(x) + ExponentField(y) >= 128u);
  uint32_t bits;
  std::memcpy(&bits, &product, sizeof bits);
  bits &= keep;
  float result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

// Walks the gains of a ramp of n samples in order, accumulating the step in single precision.
class RampGains {
 public:
  // The test on n avoids a division by zero for one sample and the wrap of n - 1 for none. From 0
  // to 1 over 5 samples the step is 0.25 and the gains are 0, 0.25, 0.5, 0.75 and 1. Where the
  // step is not exact, the rounding adds up and the last gain can miss g1 slightly.
  RampGains(float g0, float g1, uint32_t n) : gain(g0), step(n > 1 ? (g1 - g0) / float(n - 1) : 0.0f) {}
  float Next() {
    const float g = gain;
    gain += step;
    return g;
  }

 private:
  float gain;
  float step;
};

// Writes value(i) to dst[i] for i below n, in order; answers the largest magnitude written.
template <typename Value>
float WritePeak(float* dst, uint32_t n, Value value) {
  float peak = 0.0f;
  for (uint32_t i = 0; i < n; ++i) {
    // Each index is evaluated once, and before dst[i] is overwritten. The in-place callers rely on
    // this to read the old sample, and the ramp callers because every evaluation advances their
    // gain.
    const float v = value(i);
    dst[i] = v;
    const float m = std::fabs(v);
    // A NaN fails this comparison: it is written to dst but leaves the peak as it was.
    if (m > peak) peak = m;
  }
  return peak;
}

}  // namespace

ZGain::ZGain() { SetName("ZGain"); }

ZGain::~ZGain() = default;

ZGain* ZGain::Create(bool generic) {
  ZGain* gain = nullptr;
  if (generic) {
    gain = new (std::nothrow) ZGain;
  } else {
    switch (GetProcessorType()) {
      case kProcessorScalar:
      case kProcessorAltiVec:
        gain = new (std::nothrow) ZGain;
        break;
      case kProcessorSSE:
      case kProcessorSSE2:
        gain = new (std::nothrow) ZGainAccelerate;
        break;
    }
  }
  // Reached with null for an unlisted processor type as well as after a failed allocation, since
  // the nothrow form of new returns null instead of raising.
  if (!gain) ZTHROW(2, "Could not create a ZGain object");
  return gain;
}

void ZGain::Scale(ZBuffer& buf, float g) {
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  for (uint32_t i = 0; i < n; ++i) d[i] = g * d[i];
}

void ZGain::Multiply(ZBuffer& buf, const ZBuffer& b) {
  float* d = buf.GetData();
  const float* m = b.GetData();
  const uint32_t n = buf.GetLength();
  for (uint32_t i = 0; i < n; ++i) d[i] = d[i] * m[i];
}

void ZGain::Ramp(ZBuffer& buf, float g0, float g1) {
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  RampGains gains(g0, g1, n);
  for (uint32_t i = 0; i < n; ++i) d[i] = gains.Next() * d[i];
}

float ZGain::MultiplyDot(ZBuffer& a, const ZBuffer& b, uint32_t count) {
  float* x = a.GetData();
  const float* y = b.GetData();
  float sum = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    x[i] = x[i] * y[i];
    // Adds the product just stored, so the sum matches what is left in a. With the same buffer
    // passed twice, the samples become their squares and the result is their sum: 1, 2, 3 gives
    // 14.
    sum += x[i];
  }
  return sum;
}

void ZGain::ScaleTo(const ZBuffer& src, float g, ZBuffer& dst) {
  const float* s = src.GetData();
  float* d = dst.GetData();
  const uint32_t n = src.GetLength();
  for (uint32_t i = 0; i < n; ++i) d[i] = GuardedProduct(g, s[i]);
}

void ZGain::MultiplyTo(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) {
  const float* x = a.GetData();
  const float* y = b.GetData();
  float* d = dst.GetData();
  const uint32_t n = a.GetLength();
  for (uint32_t i = 0; i < n; ++i) d[i] = GuardedProduct(x[i], y[i]);
}

void ZGain::RampTo(const ZBuffer& src, float g0, float g1, ZBuffer& dst) {
  const float* s = src.GetData();
  float* d = dst.GetData();
  const uint32_t n = src.GetLength();
  RampGains gains(g0, g1, n);
  for (uint32_t i = 0; i < n; ++i) d[i] = GuardedProduct(gains.Next(), s[i]);
}

// The loop runs upwards, so when dst is also b and the ranges overlap, dstOffset must not exceed
// bOffset. With dstOffset 1 and bOffset 0, the value written at i = 0 would be read back as b[1]
// at i = 1.
void ZGain::MultiplyRangeTo(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst, uint32_t aOffset,
                            uint32_t dstOffset, uint32_t bOffset, uint32_t count) {
  const float* x = a.GetData() + aOffset;
  const float* y = b.GetData() + bOffset;
  float* d = dst.GetData() + dstOffset;
  for (uint32_t i = 0; i < count; ++i) d[i] = GuardedProduct(x[i], y[i]);
}

void ZGain::ScaleAdd(const ZBuffer& src, float g, ZBuffer& dst) {
  // The qualified name bypasses virtual dispatch, so a derived class that overrides only
  // ScaleAddCount does not change ScaleAdd.
  ZGain::ScaleAddCount(src, g, dst, src.GetLength());
}

void ZGain::ScaleAddCount(const ZBuffer& src, float g, ZBuffer& dst, uint32_t count) {
  const float* s = src.GetData();
  float* d = dst.GetData();
  for (uint32_t i = 0; i < count; ++i) d[i] = d[i] + GuardedProduct(g, s[i]);
}

void ZGain::MultiplyAdd(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) {
  ZGain::MultiplyAddCount(a, b, dst, a.GetLength());
}

void ZGain::MultiplyAddCount(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst, uint32_t count) {
  const float* x = a.GetData();
  const float* y = b.GetData();
  float* d = dst.GetData();
  for (uint32_t i = 0; i < count; ++i) d[i] = d[i] + GuardedProduct(x[i], y[i]);
}

void ZGain::RampAdd(const ZBuffer& src, float g0, float g1, ZBuffer& dst) {
  const float* s = src.GetData();
  float* d = dst.GetData();
  const uint32_t n = src.GetLength();
  RampGains gains(g0, g1, n);
  for (uint32_t i = 0; i < n; ++i) d[i] = d[i] + GuardedProduct(gains.Next(), s[i]);
}

void ZGain::ScaleMinMax(ZBuffer& buf, float g, float* min, float* max) {
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  // The start values bound the answers: values all above 100 report a minimum of 100.
  float lo = 100.0f;
  float hi = -100.0f;
  for (uint32_t i = 0; i < n; ++i) {
    const float v = g * d[i];
    d[i] = v;
    // Both tests run for every value because the first one usually has to set both bounds. Samples
    // 0.2 and -0.5 with g = 2 become 0.4 and -1, giving a maximum of 0.4 and a minimum of -1.
    if (v > hi) hi = v;
    if (v < lo) lo = v;
  }
  *min = lo;
  *max = hi;
}

float ZGain::ScalePeak(ZBuffer& buf, float g) {
  float* d = buf.GetData();
  return WritePeak(d, buf.GetLength(), [&](uint32_t i) { return g * d[i]; });
}

float ZGain::MultiplyPeak(ZBuffer& buf, const ZBuffer& b) {
  float* d = buf.GetData();
  const float* m = b.GetData();
  return WritePeak(d, buf.GetLength(), [&](uint32_t i) { return d[i] * m[i]; });
}

float ZGain::RampPeak(ZBuffer& buf, float g0, float g1) {
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  RampGains gains(g0, g1, n);
  return WritePeak(d, n, [&](uint32_t i) { return gains.Next() * d[i]; });
}

float ZGain::ScaleToPeak(const ZBuffer& src, float g, ZBuffer& dst) {
  const float* s = src.GetData();
  return WritePeak(dst.GetData(), src.GetLength(), [&](uint32_t i) { return GuardedProduct(g, s[i]); });
}

float ZGain::MultiplyToPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) {
  const float* x = a.GetData();
  const float* y = b.GetData();
  return WritePeak(dst.GetData(), a.GetLength(), [&](uint32_t i) { return GuardedProduct(x[i], y[i]); });
}

float ZGain::RampToPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst) {
  const float* s = src.GetData();
  const uint32_t n = src.GetLength();
  RampGains gains(g0, g1, n);
  return WritePeak(dst.GetData(), n, [&](uint32_t i) { return GuardedProduct(gains.Next(), s[i]); });
}

float ZGain::ScaleAddPeak(const ZBuffer& src, float g, ZBuffer& dst) {
  const float* s = src.GetData();
  float* d = dst.GetData();
  // The magnitude is taken after the addition: 0.5 in dst plus a product of -0.75 stores -0.25 and
  // counts as 0.25.
  return WritePeak(d, src.GetLength(), [&](uint32_t i) { return d[i] + GuardedProduct(g, s[i]); });
}

float ZGain::MultiplyAddPeak(const ZBuffer& a, const ZBuffer& b, ZBuffer& dst) {
  const float* x = a.GetData();
  const float* y = b.GetData();
  float* d = dst.GetData();
  return WritePeak(d, a.GetLength(), [&](uint32_t i) { return d[i] + GuardedProduct(x[i], y[i]); });
}

float ZGain::RampAddPeak(const ZBuffer& src, float g0, float g1, ZBuffer& dst) {
  const float* s = src.GetData();
  float* d = dst.GetData();
  const uint32_t n = src.GetLength();
  RampGains gains(g0, g1, n);
  return WritePeak(d, n, [&](uint32_t i) { return d[i] + GuardedProduct(gains.Next(), s[i]); });
}

// Only the destination is shifted, so dst must hold at least dstOffset plus the length of src.
void ZGain::ScaleAddAt(const ZBuffer& src, float g, ZBuffer& dst, uint32_t dstOffset) {
  const float* s = src.GetData();
  float* d = dst.GetData() + dstOffset;
  const uint32_t n = src.GetLength();
  for (uint32_t i = 0; i < n; ++i) d[i] = d[i] + GuardedProduct(g, s[i]);
}

// The thresholds are the powers whose decibel value is the floor, so each curve is continuous.
void ZGain::PowerToDb(ZBuffer& buf) {
  static const float threshold = std::pow(10.0f, -9.6f);
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  // Comparing first keeps zero and negative values away from the logarithm; they get the floor. A
  // power of 0.001 gives -30 dB, and 0 gives -96 dB.
  for (uint32_t i = 0; i < n; ++i) d[i] = d[i] <= threshold ? -96.0f : 10.0f * std::log10(d[i]);
}

void ZGain::PowerToDbFloor(ZBuffer& buf, float floorDb) {
  // The threshold follows the argument, so it is worked out on each call: a floor of -60 gives
  // 10^-6, so a power of 10^-7 reads -60 and 0.01 reads -20.
  const float threshold = std::pow(10.0f, floorDb / 10.0f);
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  for (uint32_t i = 0; i < n; ++i) d[i] = d[i] <= threshold ? floorDb : GuardedProduct(10.0f, std::log10(d[i]));
}

void ZGain::AmplitudeToDb(ZBuffer& buf) {
  static const float threshold = float(std::pow(10.0, double(-4.8f)));
  float* d = buf.GetData();
  const uint32_t n = buf.GetLength();
  // No magnitude is taken here, so a sample of -0.5 falls under the threshold and reads -96 dB,
  // while 0.5 reads about -6 dB. Signed signals need their absolute values taken beforehand.
  for (uint32_t i = 0; i < n; ++i) d[i] = d[i] <= threshold ? -96.0f : 20.0f * std::log10(d[i]);
}

void ZGain::ComplexMultiply(const ZBuffer& aRe, const ZBuffer& aIm, const ZBuffer& bRe, const ZBuffer& bIm,
                            ZBuffer& outRe, ZBuffer& outIm) {
  const float* ar = aRe.GetData();
  const float* ai = aIm.GetData();
  const float* br = bRe.GetData();
  const float* bi = bIm.GetData();
  float* re = outRe.GetData();
  float* im = outIm.GetData();
  const uint32_t n = outRe.GetLength();
  // All four inputs of a sample are read before either output is written: outputs may alias.
  for (uint32_t i = 0; i < n; ++i) {
    const float xr = ar[i], xi = ai[i], yr = br[i], yi = bi[i];
    // For 1 + 2i times 3 + 4i this gives 4 + 6 = 10, and the real part below 3 - 8 = -5.
    im[i] = xr * yi + yr * xi;
    re[i] = xr * yr - xi * yi;
  }
}

}  // namespace tarvo

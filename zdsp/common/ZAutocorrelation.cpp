#include "ZAutocorrelation.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZException.h"
#include "ZFftwPlanner.h"

namespace tarvo {

namespace {

const int kMinLog2m = 2;
const int kMaxLog2m = 20;

}  // namespace

ZAutocorrelation::ZAutocorrelation(int log2m)
    : size(0), packed(nullptr), halves(nullptr), twiddles(nullptr), lags(nullptr), plan(nullptr) {
  if (log2m < kMinLog2m || log2m > kMaxLog2m) ZTHROW(2, "Could not create a ZFourierTransform object");
  size = uint32_t(1) << log2m;
  const uint32_t half = size / 2;
  packed = fftwf_alloc_real(size);
  halves = fftwf_alloc_real(size);
  twiddles = fftwf_alloc_real(2 * (half + 1));
  lags = fftwf_alloc_real(half + 1);
  if (packed && halves && twiddles && lags) {
    for (uint32_t m = 0; m <= half; ++m) {
      const double angle = 2.0 * M_PI * double(m) / double(size);
      twiddles[m] = float(std::cos(angle));
      twiddles[half + 1 + m] = float(std::sin(angle));
    }
    MakeFftwPlannerThreadSafe();
    plan = fftwf_plan_dft_1d(int(half), reinterpret_cast<fftwf_complex*>(packed),
                             reinterpret_cast<fftwf_complex*>(halves), FFTW_FORWARD, FFTW_ESTIMATE);
  }
  if (!plan) {
    Free();
    ZTHROW(2, "Could not create a ZFourierTransform object");
  }
}

ZAutocorrelation::~ZAutocorrelation() { Free(); }

void ZAutocorrelation::Free() {
  if (plan) {
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    plan = nullptr;
  }
  for (float** array : {&packed, &halves, &twiddles, &lags}) {
    fftwf_free(*array);
    *array = nullptr;
  }
}

// With x the M-point even extension of the weighted spectrum S (x[k] = S[k] up to M/2, x[M - k] =
// S[k]) and Z the transform of z[j] = x[2j] + i x[2j + 1], the transforms of x's even and odd
// entries are E[m] = (Z[m] + conj Z[M/2 - m]) / 2 and O[m] = (Z[m] - conj Z[M/2 - m]) / 2i, and
// r[m] = E[m] + e^(-2 pi i m / M) O[m], which is real because x is even. Only the lags asked for
// are separated.
const float* ZAutocorrelation::Transform(const float* power, const float* weights, uint32_t bins, uint32_t count) {
  const uint32_t half = size / 2;
  bins = std::min(bins, half + 1);
  count = count == 0 ? half + 1 : std::min(count, half + 1);
  for (uint32_t k = 0; k < bins; ++k) packed[k] = power[k] * weights[k];
  std::fill(packed + bins, packed + size, 0.0f);
  for (uint32_t k = 1; k < bins && k < half; ++k) packed[size - k] = packed[k];
  fftwf_execute(static_cast<fftwf_plan>(plan));
  const float* cosines = twiddles;
  const float* sines = twiddles + half + 1;
  // Lags 0 and M/2 pair the first point with itself.
  lags[0] = halves[0] + halves[1];
  uint32_t m = 1;
  for (; m < count && m < half; ++m) {
    const float a = halves[2 * m], b = halves[2 * m + 1];
    const float c = halves[2 * (half - m)], d = halves[2 * (half - m) + 1];
    lags[m] = 0.5f * ((a + c) + cosines[m] * (b + d) - sines[m] * (a - c));
  }
  if (count == half + 1) lags[half] = halves[0] - halves[1];
  return lags;
}

}  // namespace tarvo

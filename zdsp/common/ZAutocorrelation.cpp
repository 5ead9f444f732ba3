#include "ZAutocorrelation.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ZException.h"
#include "ZFftwPlanner.h"

namespace tarvo {

namespace {

const int kMinLog2m = 2;
const int kMaxLog2m = 20;

}  // namespace

ZAutocorrelation::ZAutocorrelation(int log2m) : size(0), spectrum(nullptr), lags(nullptr), plan(nullptr) {
  if (log2m < kMinLog2m || log2m > kMaxLog2m) ZTHROW(2, "Could not create a ZFourierTransform object");
  size = uint32_t(1) << log2m;
  spectrum = fftwf_alloc_real(size + 2);
  lags = fftwf_alloc_real(size);
  if (spectrum && lags) {
    MakeFftwPlannerThreadSafe();
    plan = fftwf_plan_dft_c2r_1d(int(size), reinterpret_cast<fftwf_complex*>(spectrum), lags, FFTW_ESTIMATE);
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
  fftwf_free(spectrum);
  fftwf_free(lags);
  spectrum = lags = nullptr;
}

// The spectrum is written whole for every transform: FFTW's complex-to-real transform overwrites
// its input.
const float* ZAutocorrelation::Transform(const float* power, const float* weights, uint32_t bins) {
  const uint32_t half = size / 2 + 1;
  bins = std::min(bins, half);
  uint32_t k = 0;
#if defined(__SSE2__)
  // Four bins a step: their weighted powers, each beside the zero of its imaginary part.
  const __m128 zero = _mm_setzero_ps();
  for (; k + 4 <= bins; k += 4) {
    const __m128 values = _mm_mul_ps(_mm_loadu_ps(power + k), _mm_loadu_ps(weights + k));
    _mm_storeu_ps(spectrum + 2 * k, _mm_unpacklo_ps(values, zero));
    _mm_storeu_ps(spectrum + 2 * k + 4, _mm_unpackhi_ps(values, zero));
  }
#endif
  for (; k < bins; ++k) {
    spectrum[2 * k] = power[k] * weights[k];
    spectrum[2 * k + 1] = 0.0f;
  }
  std::memset(spectrum + 2 * bins, 0, sizeof(float) * 2 * (half - bins));
  fftwf_execute(static_cast<fftwf_plan>(plan));
  return lags;
}

}  // namespace tarvo

#include "ZPrunedFourierTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "ZException.h"
#include "ZFftwPlanner.h"

namespace tarvo {

namespace {

const int kMinLog2n = 2;
const int kMaxLog2n = 20;

// Arrays written whole before they are read are left as they come: zeroing them first would
// only touch their pages sooner (and the input's pages past the frame never).
float* NewFloats(size_t count) { return fftwf_alloc_real(count); }

float* NewZeroedFloats(size_t count) {
  float* p = fftwf_alloc_real(count);
  if (p) std::fill(p, p + count, 0.0f);
  return p;
}

}  // namespace

ZPrunedFourierTransform::ZPrunedFourierTransform(int log2n, int log2d, uint32_t maxBins)
    : size(0),
      decimation(0),
      decimationLog2(0),
      points(0),
      tableBins(0),
      input(nullptr),
      gathered(0),
      sequences(nullptr),
      spectra(nullptr),
      splitCos(nullptr),
      splitSin(nullptr),
      combineCos(nullptr),
      combineSin(nullptr),
      plan(nullptr) {
  if (log2n < kMinLog2n || log2n > kMaxLog2n || log2d < 0 || log2d > log2n - 2)
    ZTHROW(2, "Could not create a ZFourierTransform object");
  size = uint32_t(1) << log2n;
  decimation = uint32_t(1) << log2d;
  decimationLog2 = log2d;
  const uint32_t length = size / decimation;  // L
  points = length / 2;
  const uint32_t bins = maxBins == 0 ? size / 2 + 1 : std::min(maxBins, size / 2 + 1);
  tableBins = bins;
  input = NewFloats(size);
  sequences = NewZeroedFloats(size);  // the transforms read all of it, Forward writes the frame
  spectra = NewFloats(size);
  splitCos = NewFloats(points + 1);
  splitSin = NewFloats(points + 1);
  combineCos = NewFloats(size_t(decimation) * bins);
  combineSin = NewFloats(size_t(decimation) * bins);
  if (input && sequences && spectra && splitCos && splitSin && combineCos && combineSin) {
    const int n = int(points);
    fftwf_complex* in = reinterpret_cast<fftwf_complex*>(sequences);
    fftwf_complex* out = reinterpret_cast<fftwf_complex*>(spectra);
    MakeFftwPlannerThreadSafe();
    plan = fftwf_plan_many_dft(1, &n, int(decimation), in, nullptr, 1, n, out, nullptr, 1, n, FFTW_FORWARD,
                               FFTW_ESTIMATE);
  }
  if (!plan) {
    Free();
    ZTHROW(2, "Could not create a ZFourierTransform object");
  }
  for (uint32_t k = 0; k <= points; ++k) {
    const double angle = 2.0 * M_PI * double(k) / double(length);
    splitCos[k] = float(std::cos(angle));
    splitSin[k] = float(std::sin(angle));
  }
  const double scale = 0.5 / double(size);
  for (uint32_t r = 0; r < decimation; ++r) {
    for (uint32_t k = 0; k < bins; ++k) {
      // r k reduced modulo N keeps the angle, and so its rounding, small.
      const double angle = 2.0 * M_PI * double((uint64_t(r) * k) % size) / double(size);
      combineCos[r * bins + k] = float(std::cos(angle) * scale);
      combineSin[r * bins + k] = float(std::sin(angle) * scale);
    }
  }
}

ZPrunedFourierTransform::~ZPrunedFourierTransform() { Free(); }

void ZPrunedFourierTransform::Free() {
  if (plan) {
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    plan = nullptr;
  }
  for (float** p : {&input, &sequences, &spectra, &splitCos, &splitSin, &combineCos, &combineSin}) {
    fftwf_free(*p);
    *p = nullptr;
  }
}

namespace {

// The arithmetic of one bin's share from one sequence, written once for every width: a lane is a
// float or a vector of them (__m128, __m256), whose + - * act lane by lane, so the scalar bins and
// the vector ones take the same steps in the same order and come out the same to the bit. With z_k
// and z_j the sequence's points k and L/2 - k, (sr, si) their sum and (dr, di) their difference,
// twice the sequence's bin is y = (sr - (ws dr - wc di), si - (ws di + wc dr)).
// The lanes come by reference: these functions are compiled for the baseline processor, and an
// __m256 passed by value from the AVX function that inlines them would be an argument whose
// passing differs with the processor's features, which clang refuses.
template <typename Lane>
inline __attribute__((always_inline)) void SplitBin(const Lane& zkr, const Lane& zki, const Lane& zjr,
                                                     const Lane& zji, const Lane& wc, const Lane& ws, Lane& yr,
                                                     Lane& yi) {
  const Lane sr = zkr + zjr, si = zki - zji;
  const Lane dr = zkr - zjr, di = zki + zji;
  yr = sr - (ws * dr - wc * di);
  yi = si - (ws * di + wc * dr);
}

// That share turned to the frame's bin by the twiddle (c, sn) and added to the bin's sums.
template <typename Lane>
inline __attribute__((always_inline)) void AddTurned(const Lane& yr, const Lane& yi, const Lane& c, const Lane& sn,
                                                      Lane& sumRe, Lane& sumIm) {
  sumRe = sumRe + (c * yr + sn * yi);
  sumIm = sumIm + (c * yi - sn * yr);
}

}  // namespace

// Sample D t + r is point t / 2 of sequence r, its real part for even t and its imaginary part
// for odd t. With Z_r that sequence's transform, a = Z_r[k] and b = conj Z_r[L/2 - k] (indices
// modulo L/2), twice the sequence's bin k is 2 Y_r[k] = (a + b) - i e^(-2 pi i k / L) (a - b).
// Bins 1 to L/2 - 1 take that form directly, four at a time where the vector unit allows (each
// lane doing the scalar steps in their order, so the results are the same); bin 0 and the bins
// from L/2 up, where the indices wrap or Y_r[L - k] = conj Y_r[k] enters, one at a time.
void ZPrunedFourierTransform::Forward(uint32_t samples, uint32_t bins, float* re, float* im) {
  const uint32_t total = size / 2 + 1;
  bins = std::min(bins, tableBins);
  samples = std::min(samples, size);
  if (bins == 0) return;
  // Row t holds samples D t to D t + D - 1, one for each sequence; the rows past the samples
  // that the last frame left in the sequences are cleared.
  const size_t stride = 2 * size_t(points);
  const uint32_t fullRows = samples >> decimationLog2;
  const uint32_t rows = (std::max(samples, gathered) + decimation - 1) >> decimationLog2;
  uint32_t t = 0;
#if defined(__SSE2__)
  // Four sequences: two whole rows are one complex point of each, (row 2m, row 2m + 1) side by side.
  if (decimation == 4) {
    for (; t + 2 <= fullRows; t += 2) {
      const __m128 even = _mm_loadu_ps(input + 4 * t), odd = _mm_loadu_ps(input + 4 * t + 4);
      const __m128 low = _mm_unpacklo_ps(even, odd), high = _mm_unpackhi_ps(even, odd);
      float* to = sequences + t;  // point t / 2 of sequence 0
      _mm_storel_pi(reinterpret_cast<__m64*>(to), low);
      _mm_storeh_pi(reinterpret_cast<__m64*>(to + stride), low);
      _mm_storel_pi(reinterpret_cast<__m64*>(to + 2 * stride), high);
      _mm_storeh_pi(reinterpret_cast<__m64*>(to + 3 * stride), high);
    }
  }
#endif
  for (; t < rows; ++t) {
    float* to = sequences + 2 * (t >> 1) + (t & 1);
    const float* from = input + (size_t(t) << decimationLog2);
    if (t < fullRows) {
      for (uint32_t r = 0; r < decimation; ++r) to[r * stride] = from[r];
    } else {
      const uint32_t first = t << decimationLog2;
      for (uint32_t r = 0; r < decimation; ++r) to[r * stride] = first + r < samples ? from[r] : 0.0f;
    }
  }
  gathered = samples;
  fftwf_execute(static_cast<fftwf_plan>(plan));

  Assemble(0, bins, re, im);
  im[0] = 0.0f;
  if (bins == total) im[total - 1] = 0.0f;
}

#if defined(__x86_64__)
namespace {

// Eight direct bins at a time from bin k on while they stay below `direct`, with the vector unit
// twice as wide where the processor has it: each lane does the scalar steps in their order, so the
// results are the four-at-a-time ones. Returns the first bin left.
__attribute__((target("avx"))) uint32_t AssembleEight(uint32_t k, uint32_t direct, uint32_t first, uint32_t points,
                                                    uint32_t decimation, uint32_t tableBins, const float* spectra,
                                                    const float* splitCos, const float* splitSin,
                                                    const float* combineCos, const float* combineSin, float* re,
                                                    float* im) {
  for (; k + 8 <= direct; k += 8) {
    const uint32_t j = points - k;  // points j - 7 .. j pair with k + 7 .. k
    const __m256 wc = _mm256_loadu_ps(splitCos + k), ws = _mm256_loadu_ps(splitSin + k);
    __m256 sumRe = _mm256_setzero_ps(), sumIm = _mm256_setzero_ps();
    for (uint32_t r = 0; r < decimation; ++r) {
      const float* z = spectra + 2 * r * points;
      const __m128 a0 = _mm_loadu_ps(z + 2 * k), a1 = _mm_loadu_ps(z + 2 * k + 4);
      const __m128 a2 = _mm_loadu_ps(z + 2 * k + 8), a3 = _mm_loadu_ps(z + 2 * k + 12);
      const __m128 b0 = _mm_loadu_ps(z + 2 * (j - 3)), b1 = _mm_loadu_ps(z + 2 * (j - 1));
      const __m128 b2 = _mm_loadu_ps(z + 2 * (j - 7)), b3 = _mm_loadu_ps(z + 2 * (j - 5));
      const __m256 zkr = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0))),
                                              _mm_shuffle_ps(a2, a3, _MM_SHUFFLE(2, 0, 2, 0)), 1);
      const __m256 zki = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1))),
                                              _mm_shuffle_ps(a2, a3, _MM_SHUFFLE(3, 1, 3, 1)), 1);
      const __m256 zjr = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_shuffle_ps(b1, b0, _MM_SHUFFLE(0, 2, 0, 2))),
                                              _mm_shuffle_ps(b3, b2, _MM_SHUFFLE(0, 2, 0, 2)), 1);
      const __m256 zji = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_shuffle_ps(b1, b0, _MM_SHUFFLE(1, 3, 1, 3))),
                                              _mm_shuffle_ps(b3, b2, _MM_SHUFFLE(1, 3, 1, 3)), 1);
      __m256 yr, yi;
      SplitBin(zkr, zki, zjr, zji, wc, ws, yr, yi);
      AddTurned(yr, yi, _mm256_loadu_ps(combineCos + r * tableBins + k), _mm256_loadu_ps(combineSin + r * tableBins + k),
                sumRe, sumIm);
    }
    _mm256_storeu_ps(re + (k - first), sumRe);
    _mm256_storeu_ps(im + (k - first), sumIm);
  }
  return k;
}

bool HasWideVectors() {
  __builtin_cpu_init();  // this may run among the static initialisers, before the library's own
  return __builtin_cpu_supports("avx") != 0;
}

const bool kWideVectors = HasWideVectors();

}  // namespace
#endif

// Bins first to end - 1 into re[0] and im[0] onwards, bin by bin, each sequence's share added in
// turn: the direct bins four at a time where the vector unit allows (each lane doing the scalar
// steps in their order, so the results are the same), the others one at a time.
void ZPrunedFourierTransform::Assemble(uint32_t first, uint32_t end, float* re, float* im) const {
  const uint32_t direct = std::min(end, points);  // bins 1 .. direct - 1 take the direct form
  uint32_t k = std::max(first, uint32_t(1));
#if defined(__x86_64__)
  if (kWideVectors)
    k = AssembleEight(k, direct, first, points, decimation, tableBins, spectra, splitCos, splitSin, combineCos, combineSin,
                      re, im);
#endif
#if defined(__SSE2__)
  for (; k + 4 <= direct; k += 4) {
    const uint32_t j = points - k;  // points j - 3 .. j pair with k + 3 .. k
    const __m128 wc = _mm_loadu_ps(splitCos + k), ws = _mm_loadu_ps(splitSin + k);
    __m128 sumRe = _mm_setzero_ps(), sumIm = _mm_setzero_ps();
    for (uint32_t r = 0; r < decimation; ++r) {
      const float* z = spectra + 2 * r * points;
      const __m128 a0 = _mm_loadu_ps(z + 2 * k), a1 = _mm_loadu_ps(z + 2 * k + 4);
      const __m128 b0 = _mm_loadu_ps(z + 2 * (j - 3)), b1 = _mm_loadu_ps(z + 2 * (j - 1));
      const __m128 zkr = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 zki = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
      const __m128 zjr = _mm_shuffle_ps(b1, b0, _MM_SHUFFLE(0, 2, 0, 2));
      const __m128 zji = _mm_shuffle_ps(b1, b0, _MM_SHUFFLE(1, 3, 1, 3));
      __m128 yr, yi;
      SplitBin(zkr, zki, zjr, zji, wc, ws, yr, yi);
      AddTurned(yr, yi, _mm_loadu_ps(combineCos + r * tableBins + k), _mm_loadu_ps(combineSin + r * tableBins + k), sumRe,
                sumIm);
    }
    _mm_storeu_ps(re + (k - first), sumRe);
    _mm_storeu_ps(im + (k - first), sumIm);
  }
#endif
  for (; k < end; ++k) Bin(k, re[k - first], im[k - first]);
  if (first == 0 && end > 0) {
    re[0] = im[0] = 0.0f;
    for (uint32_t r = 0; r < decimation; ++r) AddShare(r, 0, re[0], im[0]);
  }
}

void ZPrunedFourierTransform::Bins(uint32_t first, uint32_t count, float* re, float* im) const {
  const uint32_t end = std::min(first + count, gathered == 0 ? 0 : tableBins);
  const uint32_t given = end > first ? end - first : 0;
  if (given > 0) {
    Assemble(first, end, re, im);
    if (first == 0) im[0] = 0.0f;
    if (end > size / 2 && first <= size / 2) im[size / 2 - first] = 0.0f;
  }
  std::fill(re + given, re + count, 0.0f);
  std::fill(im + given, im + count, 0.0f);
}

// Four bins a stride apart at a time where they all take the direct form, their lanes gathered;
// each lane does Bin's steps in their order, so the results are Bin's.
void ZPrunedFourierTransform::Bins(uint32_t first, uint32_t count, uint32_t stride, float* re, float* im) const {
  if (stride <= 1) {
    Bins(first, count, re, im);
    return;
  }
  uint32_t i = 0;
#if defined(__SSE2__)
  if (gathered != 0) {
    for (; i + 4 <= count; i += 4) {
      const uint32_t k0 = first + i * stride;
      const uint32_t k3 = k0 + 3 * stride;
      if (k0 == 0 || k3 >= points || k3 >= tableBins) break;
      const uint32_t k1 = k0 + stride, k2 = k1 + stride;
      __m128 sumRe = _mm_setzero_ps(), sumIm = _mm_setzero_ps();
      const __m128 wc = _mm_setr_ps(splitCos[k0], splitCos[k1], splitCos[k2], splitCos[k3]);
      const __m128 ws = _mm_setr_ps(splitSin[k0], splitSin[k1], splitSin[k2], splitSin[k3]);
      for (uint32_t r = 0; r < decimation; ++r) {
        const float* z = spectra + 2 * r * points;
        const float* cc = combineCos + r * tableBins;
        const float* cs = combineSin + r * tableBins;
        const uint32_t j0 = points - k0, j1 = points - k1, j2 = points - k2, j3 = points - k3;
        const __m128 zkr = _mm_setr_ps(z[2 * k0], z[2 * k1], z[2 * k2], z[2 * k3]);
        const __m128 zki = _mm_setr_ps(z[2 * k0 + 1], z[2 * k1 + 1], z[2 * k2 + 1], z[2 * k3 + 1]);
        const __m128 zjr = _mm_setr_ps(z[2 * j0], z[2 * j1], z[2 * j2], z[2 * j3]);
        const __m128 zji = _mm_setr_ps(z[2 * j0 + 1], z[2 * j1 + 1], z[2 * j2 + 1], z[2 * j3 + 1]);
        __m128 yr, yi;
        SplitBin(zkr, zki, zjr, zji, wc, ws, yr, yi);
        AddTurned(yr, yi, _mm_setr_ps(cc[k0], cc[k1], cc[k2], cc[k3]), _mm_setr_ps(cs[k0], cs[k1], cs[k2], cs[k3]), sumRe,
                  sumIm);
      }
      _mm_storeu_ps(re + i, sumRe);
      _mm_storeu_ps(im + i, sumIm);
    }
  }
#endif
  for (; i < count; ++i) Bin(first + i * stride, re[i], im[i]);
}

// Each sequence's share in the order Forward adds them, so that a bin comes out as Forward gives it.
void ZPrunedFourierTransform::Bin(uint32_t bin, float& re, float& im) const {
  re = im = 0.0f;
  if (bin >= tableBins || gathered == 0) return;
  for (uint32_t r = 0; r < decimation; ++r) AddShare(r, bin, re, im);
  if (bin == 0 || bin == size / 2) im = 0.0f;
}

void ZPrunedFourierTransform::AddShare(uint32_t r, uint32_t bin, float& re, float& im) const {
  const float* z = spectra + 2 * r * points;
  const float* cc = combineCos + r * tableBins;
  const float* cs = combineSin + r * tableBins;
  const uint32_t length = 2 * points;
  uint32_t q = bin % length;
  const bool mirrored = q > points;
  if (mirrored) q = length - q;
  const uint32_t a = q % points, b = (points - q) % points;
  float yr, yi;
  SplitBin(z[2 * a], z[2 * a + 1], z[2 * b], z[2 * b + 1], splitCos[q], splitSin[q], yr, yi);
  if (mirrored) yi = -yi;
  AddTurned(yr, yi, cc[bin], cs[bin], re, im);
}

}  // namespace tarvo

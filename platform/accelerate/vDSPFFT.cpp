#include "accelerate/vDSP.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const vDSP_Length kMinLog2n = 2;
const vDSP_Length kMaxLog2n = 20;

// FFTW's planner is not thread-safe; plans are only made and destroyed under this lock.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The plans of one size and the work arrays they run on, all made by create_fftsetup. The caller's
// split-complex data is copied into and out of the work arrays: FFTW runs a plan on other arrays
// only when they keep the planned layout (including the distance between real and imaginary
// parts), which separate buffers do not, and the copies also take care of strides and aliasing.
//
// The real transform works as the packed form suggests: the N/2 pairs (even sample, odd sample)
// are one complex sequence of N/2 points, transformed by FFTW and then separated into the
// spectrum of the N real samples with the twiddles e^(-2 pi i k / N). At the sizes in use this
// runs faster than FFTW's own real transform under FFTW_ESTIMATE.
struct OpaqueFFTSetup {
  vDSP_Length log2n = 0;
  size_t n = 0;                          // points of the transforms
  fftwf_complex* complexWork = nullptr;  // n interleaved complex values
  fftwf_plan forward = nullptr;          // n points, in place on complexWork, e^(-i...)
  fftwf_plan backward = nullptr;         // n points, in place on complexWork, e^(+i...)
  fftwf_plan halfForward = nullptr;      // n/2 points, in place on complexWork
  fftwf_plan halfBackward = nullptr;     // n/2 points, in place on complexWork
  float* cosines = nullptr;              // cos(2 pi k / n) for k = 0 .. n/4
  float* sines = nullptr;                // sin(2 pi k / n) for k = 0 .. n/4
};

namespace {

void FreeSetup(OpaqueFFTSetup* s) {
  {
    std::lock_guard<std::mutex> guard(PlannerLock());
    for (fftwf_plan p : {s->forward, s->backward, s->halfForward, s->halfBackward})
      if (p) fftwf_destroy_plan(p);
  }
  fftwf_free(s->complexWork);
  fftwf_free(s->cosines);
  fftwf_free(s->sines);
  delete s;
}

// The setup serves only its own size; any other call leaves the data as it was.
bool Serves(const OpaqueFFTSetup* s, vDSP_Length log2n) { return s && log2n == s->log2n; }

// to[2k] = re[k * stride], to[2k + 1] = im[k * stride] for k below n.
void Interleave(const float* re, const float* im, vDSP_Stride stride, float* to, size_t n) {
  if (stride == 1) {
    for (size_t k = 0; k < n; ++k) {
      to[2 * k] = re[k];
      to[2 * k + 1] = im[k];
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      to[2 * k] = re[k * stride];
      to[2 * k + 1] = im[k * stride];
    }
  }
}

// re[k * stride] = from[2k], im[k * stride] = from[2k + 1] for k below n.
void Deinterleave(const float* from, float* re, float* im, vDSP_Stride stride, size_t n) {
  if (stride == 1) {
    for (size_t k = 0; k < n; ++k) {
      re[k] = from[2 * k];
      im[k] = from[2 * k + 1];
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      re[k * stride] = from[2 * k];
      im[k * stride] = from[2 * k + 1];
    }
  }
}

// The forward unpacking of bins k and half - k for k from 1 to the last k below `end` that
// leaves a whole group of four, on contiguous output; answers the first k left for the scalar
// loop. Every lane does the scalar loop's operations in its order, so the results are the same.
size_t UnpackForwardContiguous(const fftwf_complex* z, const float* cosines, const float* sines, float* re,
                               float* im, size_t half, size_t end) {
  size_t k = 1;
#if defined(__SSE2__)
  const __m128 sign = _mm_set1_ps(-0.0f);
  for (; k + 4 <= end; k += 4) {
    const size_t j = half - k;  // bins j - 3 .. j pair with k + 3 .. k
    // z[k .. k + 3] and z[j - 3 .. j], split into real and imaginary parts, the latter reversed.
    const __m128 a0 = _mm_loadu_ps(&z[k][0]), a1 = _mm_loadu_ps(&z[k + 2][0]);
    const __m128 b0 = _mm_loadu_ps(&z[j - 3][0]), b1 = _mm_loadu_ps(&z[j - 1][0]);
    const __m128 zkr = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 zki = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 zjr = _mm_shuffle_ps(b1, b0, _MM_SHUFFLE(0, 2, 0, 2));
    const __m128 zji = _mm_shuffle_ps(b1, b0, _MM_SHUFFLE(1, 3, 1, 3));
    const __m128 er = _mm_add_ps(zkr, zjr), ei = _mm_sub_ps(zki, zji);
    const __m128 dr = _mm_sub_ps(zkr, zjr), di = _mm_add_ps(zki, zji);
    const __m128 cs = _mm_loadu_ps(cosines + k), sn = _mm_loadu_ps(sines + k);
    const __m128 t1 = _mm_sub_ps(_mm_mul_ps(cs, di), _mm_mul_ps(sn, dr));
    const __m128 t2 = _mm_add_ps(_mm_mul_ps(cs, dr), _mm_mul_ps(sn, di));
    _mm_storeu_ps(re + k, _mm_add_ps(er, t1));
    _mm_storeu_ps(im + k, _mm_sub_ps(ei, t2));
    const __m128 rj = _mm_sub_ps(er, t1);
    const __m128 ij = _mm_sub_ps(_mm_xor_ps(ei, sign), t2);
    _mm_storeu_ps(re + j - 3, _mm_shuffle_ps(rj, rj, _MM_SHUFFLE(0, 1, 2, 3)));
    _mm_storeu_ps(im + j - 3, _mm_shuffle_ps(ij, ij, _MM_SHUFFLE(0, 1, 2, 3)));
  }
#endif
  return k;
}

void RunComplex(OpaqueFFTSetup* s, const float* inRe, const float* inIm, vDSP_Stride inStride, float* outRe,
                float* outIm, vDSP_Stride outStride, FFTDirection direction) {
  float* w = &s->complexWork[0][0];
  Interleave(inRe, inIm, inStride, w, s->n);
  fftwf_execute(direction == kFFTDirection_Forward ? s->forward : s->backward);
  Deinterleave(w, outRe, outIm, outStride, s->n);
}

}  // namespace

FFTSetup create_fftsetup(vDSP_Length log2n, FFTRadix radix) {
  if (radix != kFFTRadix2 || log2n < kMinLog2n || log2n > kMaxLog2n) return nullptr;
  OpaqueFFTSetup* s = new (std::nothrow) OpaqueFFTSetup;
  if (!s) return nullptr;
  s->log2n = log2n;
  s->n = size_t(1) << log2n;
  const int n = int(s->n);
  const size_t quarter = s->n / 4;
  s->complexWork = fftwf_alloc_complex(s->n);
  s->cosines = fftwf_alloc_real(quarter + 1);
  s->sines = fftwf_alloc_real(quarter + 1);
  if (!s->complexWork || !s->cosines || !s->sines) {
    FreeSetup(s);
    return nullptr;
  }
  for (size_t k = 0; k <= quarter; ++k) {
    const double angle = 2.0 * M_PI * double(k) / double(s->n);
    s->cosines[k] = float(std::cos(angle));
    s->sines[k] = float(std::sin(angle));
  }
  {
    // FFTW_ESTIMATE plans without running trial transforms: set-up stays quick and the chosen
    // algorithm, hence every rounding, is the same on every run.
    std::lock_guard<std::mutex> guard(PlannerLock());
    fftwf_complex* w = s->complexWork;
    s->forward = fftwf_plan_dft_1d(n, w, w, FFTW_FORWARD, FFTW_ESTIMATE);
    s->backward = fftwf_plan_dft_1d(n, w, w, FFTW_BACKWARD, FFTW_ESTIMATE);
    s->halfForward = fftwf_plan_dft_1d(n / 2, w, w, FFTW_FORWARD, FFTW_ESTIMATE);
    s->halfBackward = fftwf_plan_dft_1d(n / 2, w, w, FFTW_BACKWARD, FFTW_ESTIMATE);
  }
  if (!s->forward || !s->backward || !s->halfForward || !s->halfBackward) {
    FreeSetup(s);
    return nullptr;
  }
  return s;
}

void destroy_fftsetup(FFTSetup setup) {
  if (setup) FreeSetup(setup);
}

void fft_zip(FFTSetup setup, const DSPSplitComplex* c, vDSP_Stride strideC, vDSP_Length log2n,
             FFTDirection direction) {
  if (!Serves(setup, log2n)) return;
  RunComplex(setup, c->realp, c->imagp, strideC, c->realp, c->imagp, strideC, direction);
}

void fft_zop(FFTSetup setup, const DSPSplitComplex* a, vDSP_Stride strideA, const DSPSplitComplex* c,
             vDSP_Stride strideC, vDSP_Length log2n, FFTDirection direction) {
  if (!Serves(setup, log2n)) return;
  RunComplex(setup, a->realp, a->imagp, strideA, c->realp, c->imagp, strideC, direction);
}

void fft_zrip(FFTSetup setup, const DSPSplitComplex* c, vDSP_Stride strideC, vDSP_Length log2n,
              FFTDirection direction) {
  if (!Serves(setup, log2n)) return;
  const size_t half = setup->n / 2;
  float* re = c->realp;
  float* im = c->imagp;
  fftwf_complex* z = setup->complexWork;
  const float* cosines = setup->cosines;
  const float* sines = setup->sines;
  if (direction == kFFTDirection_Forward) {
    // Z = the DFT of z[m] = x[2m] + i x[2m + 1]. With E = Z[k] + conj Z[N/2 - k] and
    // D = Z[k] - conj Z[N/2 - k], twice the DFT of x is 2X[k] = E - i e^(-2 pi i k / N) D, and
    // bin N/2 - k follows from the same E and D. Bins 0 and N/2 are Re Z[0] +- Im Z[0].
    Interleave(re, im, strideC, &z[0][0], half);
    fftwf_execute(setup->halfForward);
    re[0] = 2.0f * (z[0][0] + z[0][1]);
    im[0] = 2.0f * (z[0][0] - z[0][1]);
    // The pairs up to half / 2 - 1 never share a bin; bin half / 2 pairs with itself and is
    // written last, as the scalar loop writes it.
    const size_t first = strideC == 1 ? UnpackForwardContiguous(z, cosines, sines, re, im, half, half / 2) : 1;
    for (size_t k = first; k <= half / 2; ++k) {
      const size_t j = half - k;
      const float er = z[k][0] + z[j][0], ei = z[k][1] - z[j][1];
      const float dr = z[k][0] - z[j][0], di = z[k][1] + z[j][1];
      const float cs = cosines[k], sn = sines[k];
      re[k * strideC] = er + (cs * di - sn * dr);
      im[k * strideC] = ei - (cs * dr + sn * di);
      re[j * strideC] = er - (cs * di - sn * dr);
      im[j * strideC] = -ei - (cs * dr + sn * di);
    }
  } else {
    // The reverse: Y[k] = S + i e^(+2 pi i k / N) D with S = A[k] + conj A[N/2 - k] and
    // D = A[k] - conj A[N/2 - k], then the unscaled inverse DFT of Y gives x[2m] + i x[2m + 1]
    // for x[n] = A0 + A(N/2) (-1)^n + 2 Re sum A[k] e^(+2 pi i k n / N).
    z[0][0] = re[0] + im[0];
    z[0][1] = re[0] - im[0];
    for (size_t k = 1; k <= half / 2; ++k) {
      const size_t j = half - k;
      const float ar = re[k * strideC], ai = im[k * strideC];
      const float br = re[j * strideC], bi = im[j * strideC];
      const float sr = ar + br, si = ai - bi;
      const float dr = ar - br, di = ai + bi;
      const float cs = cosines[k], sn = sines[k];
      z[k][0] = sr - (cs * di + sn * dr);
      z[k][1] = si + (cs * dr - sn * di);
      z[j][0] = sr + (cs * di + sn * dr);
      z[j][1] = -si + (cs * dr - sn * di);
    }
    fftwf_execute(setup->halfBackward);
    Deinterleave(&z[0][0], re, im, strideC, half);
  }
}

void ctoz(const DSPComplex* c, vDSP_Stride strideC, const DSPSplitComplex* z, vDSP_Stride strideZ,
          vDSP_Length n) {
  const float* from = reinterpret_cast<const float*>(c);
  float* re = z->realp;
  float* im = z->imagp;
  if (strideC == 2) {
    Deinterleave(from, re, im, strideZ, n);
    return;
  }
  for (vDSP_Length k = 0; k < n; ++k) {
    re[k * strideZ] = from[k * strideC];
    im[k * strideZ] = from[k * strideC + 1];
  }
}

void ztoc(const DSPSplitComplex* z, vDSP_Stride strideZ, DSPComplex* c, vDSP_Stride strideC,
          vDSP_Length n) {
  float* to = reinterpret_cast<float*>(c);
  const float* re = z->realp;
  const float* im = z->imagp;
  if (strideC == 2) {
    Interleave(re, im, strideZ, to, n);
    return;
  }
  for (vDSP_Length k = 0; k < n; ++k) {
    to[k * strideC] = re[k * strideZ];
    to[k * strideC + 1] = im[k * strideZ];
  }
}

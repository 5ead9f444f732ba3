#include "accelerate/vDSP.h"

#include <fftw3.h>

#include <mutex>
#include <new>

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
struct OpaqueFFTSetup {
  vDSP_Length log2n = 0;
  size_t n = 0;                         // points of the transforms
  fftwf_complex* complexWork = nullptr;  // n interleaved complex values
  float* real = nullptr;                // n real samples of the real transform
  fftwf_complex* spectrum = nullptr;    // n/2 + 1 bins of the real transform, unscaled DFT
  fftwf_plan forward = nullptr;         // complex, in place on complexWork, e^(-i...)
  fftwf_plan backward = nullptr;        // complex, in place on complexWork, e^(+i...)
  fftwf_plan forwardReal = nullptr;     // real -> spectrum
  fftwf_plan inverseReal = nullptr;     // spectrum -> real (destroys the spectrum)
};

namespace {

void FreeSetup(OpaqueFFTSetup* s) {
  {
    std::lock_guard<std::mutex> guard(PlannerLock());
    for (fftwf_plan p : {s->forward, s->backward, s->forwardReal, s->inverseReal})
      if (p) fftwf_destroy_plan(p);
  }
  fftwf_free(s->complexWork);
  fftwf_free(s->real);
  fftwf_free(s->spectrum);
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

// re[k * stride] = scale from[2k], im[k * stride] = scale from[2k + 1] for k below n.
void Deinterleave(const float* from, float scale, float* re, float* im, vDSP_Stride stride, size_t n) {
  if (stride == 1) {
    for (size_t k = 0; k < n; ++k) {
      re[k] = scale * from[2 * k];
      im[k] = scale * from[2 * k + 1];
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      re[k * stride] = scale * from[2 * k];
      im[k * stride] = scale * from[2 * k + 1];
    }
  }
}

void RunComplex(OpaqueFFTSetup* s, const float* inRe, const float* inIm, vDSP_Stride inStride, float* outRe,
                float* outIm, vDSP_Stride outStride, FFTDirection direction) {
  float* w = &s->complexWork[0][0];
  Interleave(inRe, inIm, inStride, w, s->n);
  fftwf_execute(direction == kFFTDirection_Forward ? s->forward : s->backward);
  Deinterleave(w, 1.0f, outRe, outIm, outStride, s->n);
}

}  // namespace

FFTSetup create_fftsetup(vDSP_Length log2n, FFTRadix radix) {
  if (radix != kFFTRadix2 || log2n < kMinLog2n || log2n > kMaxLog2n) return nullptr;
  OpaqueFFTSetup* s = new (std::nothrow) OpaqueFFTSetup;
  if (!s) return nullptr;
  s->log2n = log2n;
  s->n = size_t(1) << log2n;
  const int n = int(s->n);
  s->complexWork = fftwf_alloc_complex(s->n);
  s->real = fftwf_alloc_real(s->n);
  s->spectrum = fftwf_alloc_complex(s->n / 2 + 1);
  if (!s->complexWork || !s->real || !s->spectrum) {
    FreeSetup(s);
    return nullptr;
  }
  {
    // FFTW_ESTIMATE plans without running trial transforms: set-up stays quick and the chosen
    // algorithm, hence every rounding, is the same on every run.
    std::lock_guard<std::mutex> guard(PlannerLock());
    s->forward = fftwf_plan_dft_1d(n, s->complexWork, s->complexWork, FFTW_FORWARD, FFTW_ESTIMATE);
    s->backward = fftwf_plan_dft_1d(n, s->complexWork, s->complexWork, FFTW_BACKWARD, FFTW_ESTIMATE);
    s->forwardReal = fftwf_plan_dft_r2c_1d(n, s->real, s->spectrum, FFTW_ESTIMATE);
    s->inverseReal = fftwf_plan_dft_c2r_1d(n, s->spectrum, s->real, FFTW_ESTIMATE);
  }
  if (!s->forward || !s->backward || !s->forwardReal || !s->inverseReal) {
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
  float* x = setup->real;
  fftwf_complex* bins = setup->spectrum;
  if (direction == kFFTDirection_Forward) {
    Interleave(re, im, strideC, x, half);
    fftwf_execute(setup->forwardReal);
    // The packed form holds twice the DFT, with the (real) Nyquist bin in the DC imaginary slot.
    const float nyquist = bins[half][0];
    Deinterleave(&bins[0][0], 2.0f, re, im, strideC, half);
    im[0] = 2.0f * nyquist;
  } else {
    Interleave(re, im, strideC, &bins[0][0], half);
    bins[half][0] = im[0];
    bins[half][1] = 0.0f;
    bins[0][1] = 0.0f;
    // The unscaled Hermitian inverse: A0 + A(N/2) (-1)^n + 2 Re sum A[k] e^(+2 pi i k n / N).
    fftwf_execute(setup->inverseReal);
    Deinterleave(x, 1.0f, re, im, strideC, half);
  }
}

void ctoz(const DSPComplex* c, vDSP_Stride strideC, const DSPSplitComplex* z, vDSP_Stride strideZ,
          vDSP_Length n) {
  const float* from = reinterpret_cast<const float*>(c);
  float* re = z->realp;
  float* im = z->imagp;
  if (strideC == 2) {
    Deinterleave(from, 1.0f, re, im, strideZ, n);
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

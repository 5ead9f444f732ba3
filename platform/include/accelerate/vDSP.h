// vDSP stand-in: the subset of the Accelerate vector library that the DSP toolkit calls, with
// vDSP's names, argument order, strides and scaling conventions.
//
// FFTs (on single-precision FFTW):
//   fft_zip / fft_zop  complex split-complex transform of 2^log2n points, unscaled both ways:
//                      forward X[k] = sum x[n] e^(-2 pi i k n / N), inverse with e^(+...).
//   fft_zrip           real transform of N = 2^log2n points in the packed split-complex form that
//                      ctoz makes (even samples in realp, odd samples in imagp, N/2 of each).
//                      Forward gives TWICE the DFT: realp[0] = 2 X[0], imagp[0] = 2 X[N/2] (the
//                      Nyquist value, packed into the DC imaginary slot), realp[k] + i imagp[k] =
//                      2 X[k] for 0 < k < N/2. Inverse takes that packed form A and gives, packed,
//                      x[n] = A0 + A(N/2) (-1)^n + 2 Re sum_{0<k<N/2} A[k] e^(+2 pi i k n / N), so
//                      forward then inverse returns 2N times the input.
//   A setup made by create_fftsetup(log2n, kFFTRadix2) serves transforms of exactly that log2n
//   (2 to 20) at any stride; a call for another size does nothing. All FFTW plans and work space
//   are made in create_fftsetup, so a transform never plans or allocates. A setup keeps work
//   space: one thread at a time may use it.
//
// Vector operations are plain loops that the compiler vectorises (the maximum search uses SSE
// directly, the decibel conversion the C library's vector logarithm), with the results stated
// beside each. An output may be the same array as an input (in place); partially overlapping
// arrays are not supported.
//
// Thread rule: any thread; create_fftsetup and destroy_fftsetup serialise FFTW's planner.
#pragma once

#include <cstddef>

typedef unsigned long vDSP_Length;
typedef long vDSP_Stride;
typedef int FFTDirection;
typedef int FFTRadix;

enum { kFFTDirection_Forward = 1, kFFTDirection_Inverse = -1 };
enum { kFFTRadix2 = 0, kFFTRadix3 = 1, kFFTRadix5 = 2 };

struct DSPComplex {
  float real;
  float imag;
};

struct DSPSplitComplex {
  float* realp;
  float* imagp;
};

typedef struct OpaqueFFTSetup* FFTSetup;

// Null when the radix is not 2, log2n lies outside 2 to 20, or memory runs out.
FFTSetup create_fftsetup(vDSP_Length log2n, FFTRadix radix);
void destroy_fftsetup(FFTSetup setup);  // null is allowed

void fft_zip(FFTSetup setup, const DSPSplitComplex* c, vDSP_Stride strideC, vDSP_Length log2n,
             FFTDirection direction);
void fft_zop(FFTSetup setup, const DSPSplitComplex* a, vDSP_Stride strideA, const DSPSplitComplex* c,
             vDSP_Stride strideC, vDSP_Length log2n, FFTDirection direction);
void fft_zrip(FFTSetup setup, const DSPSplitComplex* c, vDSP_Stride strideC, vDSP_Length log2n,
              FFTDirection direction);

// Interleaved <-> split complex. The interleaved stride counts floats (2 for contiguous pairs).
void ctoz(const DSPComplex* c, vDSP_Stride strideC, const DSPSplitComplex* z, vDSP_Stride strideZ,
          vDSP_Length n);
void ztoc(const DSPSplitComplex* z, vDSP_Stride strideZ, DSPComplex* c, vDSP_Stride strideC,
          vDSP_Length n);

// c = a * b (b a scalar)
void vsmul(const float* a, vDSP_Stride ia, const float* b, float* c, vDSP_Stride ic, vDSP_Length n);
// c = a * b
void vmul(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, float* c, vDSP_Stride ic,
          vDSP_Length n);
// *c = sum a * b, accumulated in single precision in index order
void dotpr(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, float* c, vDSP_Length n);
// c = a * a
void vsq(const float* a, vDSP_Stride ia, float* c, vDSP_Stride ic, vDSP_Length n);
// d = a * b + c (b a scalar)
void vDSP_vsma(const float* a, vDSP_Stride ia, const float* b, const float* c, vDSP_Stride ic, float* d,
               vDSP_Stride id, vDSP_Length n);
// d = a * b + c
void vDSP_vma(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, const float* c,
              vDSP_Stride ic, float* d, vDSP_Stride id, vDSP_Length n);
// d = a * b - c
void vDSP_vmsb(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, const float* c,
               vDSP_Stride ic, float* d, vDSP_Stride id, vDSP_Length n);
// c[k] = *a + k * *b, with k converted to float
void vDSP_vramp(const float* a, const float* b, float* c, vDSP_Stride ic, vDSP_Length n);
// *c = the largest |a[k]| (0 for n = 0; NaNs are passed over)
void vDSP_maxmgv(const float* a, vDSP_Stride ia, float* c, vDSP_Length n);
// *c = (sum |a[k]|) / n, accumulated in single precision in index order (0 for n = 0)
void vDSP_meamgv(const float* a, vDSP_Stride ia, float* c, vDSP_Length n);
// c = a + b (b a scalar)
void vDSP_vsadd(const float* a, vDSP_Stride ia, const float* b, float* c, vDSP_Stride ic, vDSP_Length n);
// c = alpha * log10(a / *b) in single precision; alpha is 10 for flag 0 (power), 20 for flag 1
// (amplitude). The logarithm comes from a vector math library where there is one, so it may
// differ from log10f in the last few bits; the same input always gives the same output.
void vDSP_vdbcon(const float* a, vDSP_Stride ia, const float* b, float* c, vDSP_Stride ic, vDSP_Length n,
                 unsigned int flag);

// ZAutocorrelation: a frame's autocorrelation from its power spectrum, at lags a step apart. The
// power spectrum of an N-point transform is real and even; its inverse DFT is the frame's circular
// autocorrelation. Taken over M = 2^log2m points (M at most N, the bins from M/2 on zero), the
// inverse gives that autocorrelation at every (N / M)-th lag:
//
//   r[m] = P[0] + (-1)^m P[M/2] + 2 sum over k from 1 to M/2 - 1 of P[k] cos(2 pi k m / M)
//
// for m = 0 to M/2. The bins are weighted on the way in (a taper that keeps the result smooth
// between the lags it is sampled at), and nothing is scaled: r[0] is the weighted power summed.
//
// The M-point spectrum, extended evenly, is real, so its transform is taken as one of M/2 complex
// points (its even entries as the real parts, its odd ones as the imaginary parts) and the two
// halves are then separated with a twiddle per lag. FFTW plans complex transforms far more cheaply
// than real ones (a real plan of 1024 points cost 6.5 million instructions, forty times the complex
// plan of 512), and the engine plans at start-up.
//
// Thread rule: one thread at a time. The constructor allocates and plans (set-up only); Transform
// allocates nothing and may run on the audio thread.
#pragma once

#include <cstdint>

namespace tarvo {

class ZAutocorrelation {
 public:
  // log2m 2 to 20. Raises ZException 2 "Could not create a ZFourierTransform object" for other
  // sizes or when the plan or its arrays cannot be made.
  explicit ZAutocorrelation(int log2m);
  ~ZAutocorrelation();
  ZAutocorrelation(const ZAutocorrelation&) = delete;
  ZAutocorrelation& operator=(const ZAutocorrelation&) = delete;

  uint32_t GetSize() const { return size; }  // M
  // r[0] to r[count - 1] (count 0, or more than M/2 + 1: to r[M/2]) of the spectrum
  // power[k] x weights[k] for k below `bins` (at most M/2 + 1), every other bin zero. The result
  // stays valid until the next Transform.
  const float* Transform(const float* power, const float* weights, uint32_t bins, uint32_t count = 0);

 private:
  void Free();

  uint32_t size;     // M
  float* packed;     // owned; M/2 complex points, interleaved: the even extension's entries in pairs
  float* halves;     // owned; their transform, M/2 complex points
  float* twiddles;   // owned; for m = 0 .. M/2: cos(2 pi m / M), then sin(2 pi m / M)
  float* lags;       // owned; M/2 + 1 values
  void* plan;        // owned
};

}  // namespace tarvo

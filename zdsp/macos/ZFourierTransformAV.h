// ZFourierTransformAV: ZFourierTransform on the vector library's radix-2 split-complex FFT. The
// library's real transform works on the packed form (N/2 complex pairs, the Nyquist value kept in
// the DC imaginary slot) and yields twice the DFT; this class unpacks it into bins 0 to N/2 and
// scales every forward result to the DFT divided by N.
//
// Thread rule: one thread at a time. Init makes the FFT setup (set-up only); the transforms
// allocate nothing.
#pragma once

#include <cstdint>

#include "ZFourierTransform.h"
#include "accelerate/vDSP.h"

namespace tarvo {

class ZGain;

class ZFourierTransformAV : public ZFourierTransform {
 public:
  ZFourierTransformAV();
  ~ZFourierTransformAV() override;

  // log2n 2 to 20, else ZException 2 "Could not create a ZFourierTransform object" (also when
  // the setup cannot be made); an inverse flag other than 0 or 1 raises ZException -1 "This
  // should be impossible.". On an error the object keeps its previous set-up.
  void Init(int log2n, int inverse, int real) override;
  void ComplexInPlace(ZBuffer* re, ZBuffer* im) override;
  void ComplexOutOfPlace(ZBuffer* inRe, ZBuffer* inIm, ZBuffer* outRe, ZBuffer* outIm) override;
  void Real(ZBuffer* time, ZBuffer* re, ZBuffer* im) override;

 private:
  void ScaleForward(ZBuffer* re, ZBuffer* im, float factor);

  ZGain* gain;        // owned; scales the forward results
  FFTSetup setup;     // owned
  int32_t direction;  // kFFTDirection_Forward or kFFTDirection_Inverse
  int32_t log2n;
};

}  // namespace tarvo

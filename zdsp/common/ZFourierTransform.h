// ZFourierTransform: a fast Fourier transform of one power-of-two size N = 2^log2n, in a complex
// in-place, a complex out-of-place and a real form, on split-complex ZBuffers (real parts in one
// buffer, imaginary parts in another).
//
// Conventions of every implementation:
//   forward  X[k] = (1/N) sum x[n] e^(-2 pi i k n / N)   (the DFT divided by N)
//   inverse  x[n] = sum X[k] e^(+2 pi i k n / N)          (unscaled)
// so forward then inverse gives back the input. The real form takes N samples and gives bins 0
// to N/2 in two buffers of at least N/2 + 1 samples, with the imaginary parts of bins 0 and N/2
// zero; its inverse takes that layout back (and uses the spectrum buffers as work space).
//
// This base class only answers the interface: its transforms raise ZException -1. Create makes
// the implementation on the vector library (ZFourierTransformAV).
//
// Thread rule: one thread at a time. Create and Init allocate and plan (set-up only); the
// transforms allocate nothing and may run on the audio thread.
#pragma once

#include <cstdint>

#include "ZDSPObject.h"

namespace tarvo {

class ZBuffer;

class ZFourierTransform : public ZDSPObject {
 public:
  ZFourierTransform();  // named "ZFourierTransform"
  ~ZFourierTransform() override;

  // A transform of 2^log2n points (log2n 2 to 20); inverse and real are 0 or 1. Raises
  // ZException 2 "Could not create a ZFourierTransform object" when no implementation can be
  // made, and passes on the errors of Init. The caller owns the object.
  static ZFourierTransform* Create(int log2n, int inverse, int real);

  virtual void Init(int log2n, int inverse, int real);  // nothing in this class
  // re and im hold N samples each; transformed in place.
  virtual void ComplexInPlace(ZBuffer* re, ZBuffer* im);
  // All four buffers at least N long; the inputs are kept.
  virtual void ComplexOutOfPlace(ZBuffer* inRe, ZBuffer* inIm, ZBuffer* outRe, ZBuffer* outIm);
  // time holds N samples; re and im at least N/2 + 1 each. Forward reads time, inverse writes it.
  virtual void Real(ZBuffer* time, ZBuffer* re, ZBuffer* im);

  uint32_t GetSize() const { return size; }
  int IsInverse() const { return inverse; }
  int IsReal() const { return real; }

 protected:
  uint32_t size;    // N; 0 until Init
  int32_t inverse;  // 0 forward, 1 inverse
  int32_t real;     // 1 for the real transform, 0 for the complex ones
};

}  // namespace tarvo

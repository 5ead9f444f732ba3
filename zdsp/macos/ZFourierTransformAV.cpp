/*
 * Runs power-of-two FFTs, complex or real, on separate real and imaginary buffers. Init must
 * succeed before a transform, since it makes the setup, size and direction that the transforms
 * read. Forward results are scaled and inverse ones are left as the library gives them, so a
 * forward pass followed by an inverse one returns the input, within rounding.
 */
#include "ZFourierTransformAV.h"

#include <memory>

#include "ZBuffer.h"
#include "ZException.h"
#include "ZGain.h"

namespace tarvo {

namespace {
// Transforms run from 4 to 1048576 points.
const int kMinLog2n = 2;
const int kMaxLog2n = 20;
}  // namespace

ZFourierTransformAV::ZFourierTransformAV() : gain(nullptr), setup(nullptr), direction(0), log2n(0) {}

ZFourierTransformAV::~ZFourierTransformAV() {
  delete gain;
  destroy_fftsetup(setup);
}

void ZFourierTransformAV::Init(int newLog2n, int newInverse, int newReal) {
  if (newLog2n < kMinLog2n || newLog2n > kMaxLog2n) ZTHROW(2, "Could not create a ZFourierTransform object");
  std::unique_ptr<ZGain> newGain(ZGain::Create(false));
  int32_t newDirection;
  if (newInverse == 0)
    newDirection = kFFTDirection_Forward;
  else if (newInverse == 1)
    newDirection = kFFTDirection_Inverse;
  else
    ZTHROW(-1, "This should be impossible.");
  FFTSetup newSetup = create_fftsetup(vDSP_Length(newLog2n), kFFTRadix2);
  if (!newSetup) ZTHROW(2, "Could not create a ZFourierTransform object");

  // Whatever can fail has been done by now, so the old set-up is given up only when its
  // replacement is complete.
  delete gain;
  destroy_fftsetup(setup);
  gain = newGain.release();
  setup = newSetup;
  log2n = newLog2n;
  size = uint32_t(1) << newLog2n;
  inverse = newInverse;
  real = newReal;
  direction = newDirection;
}

void ZFourierTransformAV::ScaleForward(ZBuffer* re, ZBuffer* im, float factor) {
  gain->Scale(*re, factor);
  gain->Scale(*im, factor);
}

void ZFourierTransformAV::ComplexInPlace(ZBuffer* re, ZBuffer* im) {
  DSPSplitComplex data = {re->GetData(), im->GetData()};
  fft_zip(setup, &data, 1, vDSP_Length(log2n), direction);
  if (direction == kFFTDirection_Forward) ScaleForward(re, im, 1.0f / float(size));
}

void ZFourierTransformAV::ComplexOutOfPlace(ZBuffer* inRe, ZBuffer* inIm, ZBuffer* outRe, ZBuffer* outIm) {
  DSPSplitComplex in = {inRe->GetData(), inIm->GetData()};
  DSPSplitComplex out = {outRe->GetData(), outIm->GetData()};
  fft_zop(setup, &in, 1, &out, 1, vDSP_Length(log2n), direction);
  if (direction == kFFTDirection_Forward) ScaleForward(outRe, outIm, 1.0f / float(size));
}

// re and im each need N/2 + 1 elements: with log2n 10 that is bins 0 to 512.
void ZFourierTransformAV::Real(ZBuffer* time, ZBuffer* re, ZBuffer* im) {
  const uint32_t half = size / 2;
  float* reData = re->GetData();
  float* imData = im->GetData();
  DSPSplitComplex packed = {reData, imData};
  if (direction == kFFTDirection_Forward) {
    // Even samples go to re and odd ones to im; the stride of 2 counts floats, not pairs.
    ctoz(reinterpret_cast<const DSPComplex*>(time->GetData()), 2, &packed, 1, half);
    fft_zrip(setup, &packed, 1, vDSP_Length(log2n), direction);
    // Unpack the Nyquist value from the DC imaginary slot; both bins are real.
    reData[half] = imData[0];
    // Cleared only after the Nyquist value has been copied out of this slot.
    imData[0] = 0.0f;
    imData[half] = 0.0f;
    // The library's packed transform is twice the DFT.
    ScaleForward(re, im, 0.5f / float(size));
  } else {
    // The inverse works inside re and im, so the caller's spectrum is overwritten. Whatever
    // imData[0] held is ignored.
    imData[0] = reData[half];
    fft_zrip(setup, &packed, 1, vDSP_Length(log2n), direction);
    ztoc(&packed, 1, reinterpret_cast<DSPComplex*>(time->GetData()), 2, half);
  }
}

}  // namespace tarvo

/*
 * Checks a Fourier transform made by Create from the log2 of its size, an inverse flag and a real
 * flag. The forward direction divides by N, so a constant lands in bin 0 as its mean and the
 * inverse needs no scaling. Small sizes are compared with DftOverN, a direct sum in double
 * precision; larger ones with the complex transform or by a round trip. The real transform of N
 * samples gives N/2 + 1 bins in separate real and imaginary buffers. The last group covers refused
 * arguments and the base class, whose transforms raise an error.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "ZBuffer.h"
#include "ZException.h"
#include "ZFourierTransform.h"
#include "ZFourierTransformAV.h"

using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZFourierTransform;
using tarvo::ZFourierTransformAV;

namespace {

using tarvo::test::Raised;

typedef std::unique_ptr<ZBuffer> BufferPtr;
typedef std::unique_ptr<ZFourierTransform> TransformPtr;
typedef std::complex<double> Complex;

BufferPtr Buffer(size_t n, float value = 0.0f) {
  BufferPtr b(new ZBuffer(uint32_t(n), "ZBuffer"));
  std::fill(b->GetData(), b->GetData() + n, value);
  return b;
}

// The same seed gives the same samples, which lets a test rebuild its input after a transform has
// overwritten it.
BufferPtr Noise(size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  BufferPtr b = Buffer(n);
  for (size_t i = 0; i < n; ++i) b->GetData()[i] = uniform(engine);
  return b;
}

// (1/N) sum x[n] e^(-2 pi i k n / N) in double precision.
std::vector<Complex> DftOverN(const float* re, const float* im, size_t n) {
  std::vector<Complex> out(n);
  for (size_t k = 0; k < n; ++k) {
    // k * j is taken modulo n because whole turns change nothing, and a smaller angle keeps the
    // sine and cosine accurate.
    for (size_t j = 0; j < n; ++j)
      out[k] += Complex(re[j], im ? im[j] : 0.0) * std::polar(1.0, -2.0 * M_PI * double(k * j % n) / double(n));
    out[k] /= double(n);
  }
  return out;
}

// --- the real transform ---

TEST(ZFourierTransformReal, AConstantGoesToTheMeanInBinZero) {
  TransformPtr fft(ZFourierTransform::Create(3, 0, 1));
  // The bins start at 7, so one that the transform leaves unwritten fails the check.
  BufferPtr time = Buffer(8, 1.0f), re = Buffer(5, 7.0f), im = Buffer(5, 7.0f);
  fft->Real(time.get(), re.get(), im.get());
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(re->GetData()[k], k == 0 ? 1.0f : 0.0f, 1e-7f) << k;
    EXPECT_NEAR(im->GetData()[k], 0.0f, 1e-7f) << k;
  }
}

TEST(ZFourierTransformReal, ACosineOfOneCyclePutsHalfInBinOne) {
  TransformPtr fft(ZFourierTransform::Create(3, 0, 1));
  BufferPtr time = Buffer(8), re = Buffer(5), im = Buffer(5);
  // A real cosine splits evenly between bin 1 and its mirror, bin 7; the five bins returned hold
  // the first half, 0.5.
  for (int i = 0; i < 8; ++i) time->GetData()[i] = float(std::cos(2 * M_PI * i / 8));
  fft->Real(time.get(), re.get(), im.get());
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(re->GetData()[k], k == 1 ? 0.5f : 0.0f, 1e-6f) << k;
    EXPECT_NEAR(im->GetData()[k], 0.0f, 1e-6f) << k;
  }
}

TEST(ZFourierTransformReal, TheNyquistBinIsUnpackedAndBothEndBinsAreReal) {
  TransformPtr fft(ZFourierTransform::Create(4, 0, 1));
  BufferPtr time = Buffer(16), re = Buffer(9), im = Buffer(9, 5.0f);
  // The samples alternate between 0.75 and -0.25: a mean of 0.25 for bin 0 and a swing of 0.5 at
  // the Nyquist frequency, which has no mirror bin to share with and keeps its full 0.5.
  for (int i = 0; i < 16; ++i) time->GetData()[i] = (i % 2 ? -0.5f : 0.5f) + 0.25f;
  fft->Real(time.get(), re.get(), im.get());
  EXPECT_FLOAT_EQ(re->GetData()[0], 0.25f);
  EXPECT_FLOAT_EQ(re->GetData()[8], 0.5f);
  EXPECT_EQ(im->GetData()[0], 0.0f);
  EXPECT_EQ(im->GetData()[8], 0.0f);
}

TEST(ZFourierTransformReal, ForwardIsTheDftDividedByNInEveryBin) {
  for (int log2n : {2, 3, 4, 6}) {
    SCOPED_TRACE(log2n);
    const size_t n = size_t(1) << log2n;
    TransformPtr fft(ZFourierTransform::Create(log2n, 0, 1));
    BufferPtr time = Noise(n, 1), re = Buffer(n / 2 + 1), im = Buffer(n / 2 + 1);
    // The direct sum takes n * n steps, 4096 for the largest size here.
    const std::vector<Complex> expected = DftOverN(time->GetData(), nullptr, n);
    fft->Real(time.get(), re.get(), im.get());
    for (size_t k = 0; k <= n / 2; ++k) {
      EXPECT_NEAR(re->GetData()[k], expected[k].real(), 1e-6) << k;
      EXPECT_NEAR(im->GetData()[k], expected[k].imag(), 1e-6) << k;
    }
  }
}

TEST(ZFourierTransformReal, AgreesWithTheComplexTransformAtTheEngineSizes) {
  for (int log2n : {11, 12, 13}) {
    SCOPED_TRACE(log2n);
    const size_t n = size_t(1) << log2n;
    TransformPtr real(ZFourierTransform::Create(log2n, 0, 1));
    TransformPtr complex(ZFourierTransform::Create(log2n, 0, 0));
    BufferPtr time = Noise(n, unsigned(log2n)), re = Buffer(n / 2 + 1), im = Buffer(n / 2 + 1);
    // fullRe uses the same seed as time, so both transforms see the same signal, here with a zero
    // imaginary part.
    BufferPtr fullRe = Noise(n, unsigned(log2n)), fullIm = Buffer(n);
    real->Real(time.get(), re.get(), im.get());
    complex->ComplexInPlace(fullRe.get(), fullIm.get());
    float worst = 0.0f;
    for (size_t k = 0; k <= n / 2; ++k) {
      worst = std::max(worst, std::fabs(re->GetData()[k] - fullRe->GetData()[k]));
      worst = std::max(worst, std::fabs(im->GetData()[k] - fullIm->GetData()[k]));
    }
    // Bins of noise are about 1 / sqrt(3N); single precision keeps them to a few 1e-8.
    EXPECT_LT(worst, 1e-7f);
  }
}

TEST(ZFourierTransformReal, ForwardThenInverseGivesTheSamplesBackAtEverySize) {
  for (int log2n = 2; log2n <= 16; ++log2n) {
    SCOPED_TRACE(log2n);
    const size_t n = size_t(1) << log2n;
    TransformPtr forward(ZFourierTransform::Create(log2n, 0, 1));
    TransformPtr inverse(ZFourierTransform::Create(log2n, 1, 1));
    BufferPtr time = Noise(n, unsigned(log2n)), back = Buffer(n), re = Buffer(n / 2 + 1), im = Buffer(n / 2 + 1);
    forward->Real(time.get(), re.get(), im.get());
    inverse->Real(back.get(), re.get(), im.get());
    float worst = 0.0f;
    for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(back->GetData()[i] - time->GetData()[i]));
    // The bound grows with log2n, as rounding builds up over the stages: 4e-6 for 4 samples,
    // 3.2e-5 for 65536.
    EXPECT_LT(worst, 2e-6f * float(log2n));
  }
}

// --- the complex transforms ---

TEST(ZFourierTransformComplex, AnImpulseSpreadsOneOverNOverEveryBin) {
  TransformPtr fft(ZFourierTransform::Create(4, 0, 0));
  BufferPtr re = Buffer(16), im = Buffer(16);
  re->GetData()[0] = 1.0f;
  fft->ComplexInPlace(re.get(), im.get());
  for (int k = 0; k < 16; ++k) {
    // 1/16 is a power of two and so an exact float, which allows an exact comparison.
    EXPECT_EQ(re->GetData()[k], 1.0f / 16) << k;
    EXPECT_EQ(im->GetData()[k], 0.0f) << k;
  }
}

TEST(ZFourierTransformComplex, ForwardIsTheDftDividedByNInAndOutOfPlace) {
  const size_t n = 32;
  BufferPtr inRe = Noise(n, 2), inIm = Noise(n, 3);
  const std::vector<Complex> expected = DftOverN(inRe->GetData(), inIm->GetData(), n);
  TransformPtr fft(ZFourierTransform::Create(5, 0, 0));
  BufferPtr outRe = Buffer(n), outIm = Buffer(n);
  fft->ComplexOutOfPlace(inRe.get(), inIm.get(), outRe.get(), outIm.get());
  BufferPtr re = Buffer(n), im = Buffer(n);
  // The in-place call overwrites its buffers, so it works on copies.
  re->Copy(inRe.get());
  im->Copy(inIm.get());
  fft->ComplexInPlace(re.get(), im.get());
  for (size_t k = 0; k < n; ++k) {
    EXPECT_NEAR(outRe->GetData()[k], expected[k].real(), 1e-6) << k;
    EXPECT_NEAR(outIm->GetData()[k], expected[k].imag(), 1e-6) << k;
    // Both forms must agree exactly, not just within the tolerance used against the direct sum.
    EXPECT_EQ(re->GetData()[k], outRe->GetData()[k]) << k;
    EXPECT_EQ(im->GetData()[k], outIm->GetData()[k]) << k;
  }
}

TEST(ZFourierTransformComplex, ForwardThenInverseGivesTheInputBackAndKeepsTheInputs) {
  const size_t n = 1024;
  TransformPtr forward(ZFourierTransform::Create(10, 0, 0));
  TransformPtr inverse(ZFourierTransform::Create(10, 1, 0));
  BufferPtr re = Noise(n, 4), im = Noise(n, 5);
  BufferPtr specRe = Buffer(n), specIm = Buffer(n), backRe = Buffer(n), backIm = Buffer(n);
  forward->ComplexOutOfPlace(re.get(), im.get(), specRe.get(), specIm.get());
  inverse->ComplexOutOfPlace(specRe.get(), specIm.get(), backRe.get(), backIm.get());
  BufferPtr inPlaceRe = Noise(n, 4), inPlaceIm = Noise(n, 5);
  forward->ComplexInPlace(inPlaceRe.get(), inPlaceIm.get());
  // The round trip stays inside one pair of buffers: the spectrum replaces the signal, then the
  // signal replaces the spectrum.
  inverse->ComplexInPlace(inPlaceRe.get(), inPlaceIm.get());
  BufferPtr originalRe = Noise(n, 4), originalIm = Noise(n, 5);
  for (size_t i = 0; i < n; ++i) {
    // The out-of-place call must leave its input as it was, which shows against noise made again
    // from the same seed.
    EXPECT_EQ(re->GetData()[i], originalRe->GetData()[i]);
    EXPECT_NEAR(backRe->GetData()[i], re->GetData()[i], 1e-5f) << i;
    EXPECT_NEAR(backIm->GetData()[i], im->GetData()[i], 1e-5f) << i;
    EXPECT_NEAR(inPlaceRe->GetData()[i], re->GetData()[i], 1e-5f) << i;
    EXPECT_NEAR(inPlaceIm->GetData()[i], im->GetData()[i], 1e-5f) << i;
  }
}

// --- construction and errors ---

TEST(ZFourierTransformCreate, MakesTheVectorLibraryTransformWithItsSizeAndFlags) {
  TransformPtr fft(ZFourierTransform::Create(11, 1, 1));
  EXPECT_NE(dynamic_cast<ZFourierTransformAV*>(fft.get()), nullptr);
  EXPECT_STREQ(fft->GetName(), "ZFourierTransform");
  EXPECT_EQ(fft->GetSize(), 2048u);
  EXPECT_EQ(fft->IsInverse(), 1);
  EXPECT_EQ(fft->IsReal(), 1);
}

TEST(ZFourierTransformCreate, RefusesAnInverseFlagOtherThanZeroOrOneAndSizesOutsideItsRange) {
  EXPECT_EQ(Raised([] { ZFourierTransform::Create(3, 2, 0); }), "-1 This should be impossible.");
  // Sizes from 2^2 to 2^20 are accepted: 1 and 21 lie just outside, and 20 succeeds below.
  for (int log2n : {-1, 0, 1, 21, 40}) {
    SCOPED_TRACE(log2n);
    // Create must raise here, so the pointer it would return is not kept.
    EXPECT_EQ(Raised([&] { ZFourierTransform::Create(log2n, 0, 1); }),
              "2 Could not create a ZFourierTransform object");
  }
  ZFourierTransform* largest = ZFourierTransform::Create(20, 0, 1);
  EXPECT_EQ(largest->GetSize(), 1u << 20);
  delete largest;
}

TEST(ZFourierTransformCreate, AFailedInitKeepsThePreviousSetUp) {
  ZFourierTransformAV fft;
  fft.Init(3, 0, 1);
  // The size 4 is valid and the flag 7 is not; the error must leave the set-up for 8 samples
  // untouched, since the next lines still transform with it.
  EXPECT_EQ(Raised([&] { fft.Init(4, 7, 1); }), "-1 This should be impossible.");
  EXPECT_EQ(fft.GetSize(), 8u);
  BufferPtr time = Buffer(8, 1.0f), re = Buffer(5), im = Buffer(5);
  fft.Real(time.get(), re.get(), im.get());
  EXPECT_FLOAT_EQ(re->GetData()[0], 1.0f);
}

TEST(ZFourierTransformCreate, TheBaseClassTransformsAreNotSupported) {
  ZFourierTransform base;
  // Init on the base class does not raise, yet the size still reads 0 at the end.
  base.Init(3, 0, 1);
  BufferPtr a = Buffer(8), b = Buffer(8), c = Buffer(8), d = Buffer(8);
  const char kUnsupported[] = "-1 Fourier Transform is not supported on your processor.";
  EXPECT_EQ(Raised([&] { base.ComplexInPlace(a.get(), b.get()); }), kUnsupported);
  EXPECT_EQ(Raised([&] { base.ComplexOutOfPlace(a.get(), b.get(), c.get(), d.get()); }), kUnsupported);
  EXPECT_EQ(Raised([&] { base.Real(a.get(), b.get(), c.get()); }), kUnsupported);
  EXPECT_EQ(base.GetSize(), 0u);
}

}  // namespace

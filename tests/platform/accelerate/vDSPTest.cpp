/*
 * Checks single-precision FFTs, vector operations and processor-setting queries against results
 * worked out independently. In the transform tests, seeded noise is packed into split real and
 * imaginary arrays, run through a setup made for that size, and compared with a slow
 * double-precision DFT or with a second path through the same routine. Tolerances are used where
 * float results meet the double reference, and exact equality where two paths must agree or the
 * arithmetic is exact. Buffers and setups are local to a test, and a setup has to exist before its
 * transform runs.
 */
#include <atomic>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "accelerate/sysctl.h"
#include "accelerate/vDSP.h"

namespace {

typedef std::complex<double> Complex;

// The plain DFT of a complex sequence, in double precision: sign -1 forward, +1 inverse, unscaled.
std::vector<Complex> Dft(const std::vector<Complex>& x, int sign) {
  // The double loop costs n squared steps, which is fine for the 16 and 32 points used here. It
  // shares no code with the transforms under test, so an error in them can't cancel out.
  const size_t n = x.size();
  std::vector<Complex> out(n);
  // Reducing k * j modulo n keeps the angle within one turn, where sine and cosine lose the least
  // precision. With n = 16, k = 3 and j = 6 the product 18 becomes 2, which is the same point on
  // the circle.
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < n; ++j) out[k] += x[j] * std::polar(1.0, sign * 2.0 * M_PI * double(k * j % n) / double(n));
  return out;
}

// A fixed seed makes the sequence repeatable from run to run, so a failure can be reproduced.
// Tests pass different seeds where they need unrelated data, such as separate real and imaginary
// parts.
std::vector<float> Noise(size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = uniform(engine);
  return v;
}

// Lets a unique_ptr release a setup through the library's own destroy call when a test ends or an
// assertion returns early. unique_ptr skips the deleter for a null pointer, so a refused setup
// needs no special handling.
struct SetupDeleter {
  void operator()(OpaqueFFTSetup* s) const { destroy_fftsetup(s); }
};
typedef std::unique_ptr<OpaqueFFTSetup, SetupDeleter> SetupPtr;

// Takes the exponent, not the length: 4 means 16 points. The result is null when the size is
// refused, as for the exponents 1 and 21 in the first test.
SetupPtr MakeSetup(vDSP_Length log2n) { return SetupPtr(create_fftsetup(log2n, kFFTRadix2)); }

// --- FFT setups ---

TEST(vDSPSetup, ServesRadixTwoFromFourToAMillionPoints) {
  struct Case {
    vDSP_Length log2n;
    FFTRadix radix;
    bool made;
  };
  // The cases sit on both sides of each limit: exponents 2 and 20 (4 and 1,048,576 points)
  // succeed, while 1 and 21 are refused. Radix 3 is refused even at exponent 3, which radix 2
  // could serve.
  const Case cases[] = {{1, kFFTRadix2, false}, {2, kFFTRadix2, true},  {20, kFFTRadix2, true},
                        {21, kFFTRadix2, false}, {3, kFFTRadix3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log2n);
    SetupPtr s(create_fftsetup(c.log2n, c.radix));
    EXPECT_EQ(s != nullptr, c.made);
  }
  // SetupPtr doesn't pass null to its deleter, so this direct call is what covers destroying a
  // null setup.
  destroy_fftsetup(nullptr);
}

// Stresses creation, use and destruction of setups in parallel. The threads count failures in an
// atomic rather than asserting, and the main thread checks the total after joining them all.
TEST(vDSPSetup, SetupsMadeAndDestroyedOnManyThreadsAtOnceAllTransformCorrectly) {
  const int kThreads = 8, kRounds = 20;
  std::atomic<int> waiting(kThreads);
  std::atomic<int> failures(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Start gate: each thread lowers the count and spins until it reaches zero, so all eight
      // enter the loop at nearly the same moment. Its start value has to equal the number of
      // threads, or the spin wouldn't end.
      --waiting;
      while (waiting.load() > 0) {
      }
      for (int r = 0; r < kRounds; ++r) {
        // Exponents run from 2 to 9, that is 4 to 512 points. For the same r the eight threads use
        // eight different sizes, and over 20 rounds each thread comes back to every size at least
        // twice.
        const vDSP_Length log2n = 2 + vDSP_Length((t + r) % 8);
        const size_t half = (size_t(1) << log2n) / 2;
        SetupPtr s = MakeSetup(log2n);
        // A constant 1 transforms to 2N at DC and nothing else.
        std::vector<float> re(half, 1.0f), im(half, 1.0f);
        DSPSplitComplex d = {re.data(), im.data()};
        fft_zrip(s.get(), &d, 1, log2n, kFFTDirection_Forward);
        // N is 2 * half, so the expected DC value 2N is 4 * half: with log2n = 3, half is 4 and
        // re[0] must be 16. Sums of ones are exact in float, which allows equality. im[0] holds
        // the Nyquist term, which is zero for a constant.
        if (!s || re[0] != float(4 * half) || im[0] != 0.0f) ++failures;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// --- real transform: packing and scaling ---

TEST(vDSPRealFFT, ForwardGivesTwiceTheDftWithNyquistInTheDcImaginarySlot) {
  // A real signal of n points is handled as n / 2 complex pairs, so the split arrays are half as
  // long as the input.
  const size_t n = 16, half = n / 2;
  std::vector<float> x = Noise(n, 1);
  std::vector<float> re(half), im(half);
  DSPSplitComplex packed = {re.data(), im.data()};
  SetupPtr s = MakeSetup(4);
  // Even samples go to the real array and odd ones to the imaginary array, the packing fft_zrip
  // expects. The stride on the interleaved side counts floats, so 2 means adjacent pairs.
  ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &packed, 1, half);
  fft_zrip(s.get(), &packed, 1, 4, kFFTDirection_Forward);

  std::vector<Complex> expected = Dft(std::vector<Complex>(x.begin(), x.end()), -1);
  // For real input the DC and Nyquist bins have no imaginary part. That frees im[0] to carry the
  // real Nyquist value, bin n / 2, and n / 2 slots are enough for the whole spectrum.
  EXPECT_NEAR(re[0], 2 * expected[0].real(), 1e-4);
  EXPECT_NEAR(im[0], 2 * expected[half].real(), 1e-4);
  // Starts at 1 because slot 0 holds two separate real values and was checked above.
  for (size_t k = 1; k < half; ++k) {
    EXPECT_NEAR(re[k], 2 * expected[k].real(), 1e-4) << k;
    EXPECT_NEAR(im[k], 2 * expected[k].imag(), 1e-4) << k;
  }
}

// The forward pass contributes a factor of 2 and the unscaled inverse a factor of N. With n = 64
// the input comes back 128 times larger, so a sample of 0.5 returns as 64. A caller wanting the
// original signal must divide by 2N.
TEST(vDSPRealFFT, ForwardThenInverseGivesTwoNTimesTheInput) {
  const size_t n = 64, half = n / 2;
  const std::vector<float> x = Noise(n, 2);
  std::vector<float> re(half), im(half), back(n);
  DSPSplitComplex packed = {re.data(), im.data()};
  SetupPtr s = MakeSetup(6);
  ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &packed, 1, half);
  fft_zrip(s.get(), &packed, 1, 6, kFFTDirection_Forward);
  fft_zrip(s.get(), &packed, 1, 6, kFFTDirection_Inverse);
  ztoc(&packed, 1, reinterpret_cast<DSPComplex*>(back.data()), 2, half);
  for (size_t i = 0; i < n; ++i) EXPECT_NEAR(back[i], 2.0 * n * x[i], 1e-3) << i;
}

TEST(vDSPRealFFT, AStrideOnTheSplitSideReadsAndWritesEveryOtherElement) {
  const size_t n = 8, half = n / 2;
  const std::vector<float> x = Noise(n, 3);
  // The fill value -7 lies outside the noise range of -1 to 1, so a stray write into a gap shows
  // up. With half = 4 the sparse buffer has real parts at 0, 2, 4, 6 and imaginary parts at 8, 10,
  // 12, 14.
  std::vector<float> dense(2 * half), sparse(4 * half, -7.0f);
  DSPSplitComplex denseSplit = {dense.data(), dense.data() + half};
  DSPSplitComplex sparseSplit = {sparse.data(), sparse.data() + 2 * half};
  SetupPtr s = MakeSetup(3);
  ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &denseSplit, 1, half);
  ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &sparseSplit, 2, half);
  fft_zrip(s.get(), &denseSplit, 1, 3, kFFTDirection_Forward);
  fft_zrip(s.get(), &sparseSplit, 2, 3, kFFTDirection_Forward);
  for (size_t k = 0; k < half; ++k) {
    EXPECT_FLOAT_EQ(sparse[2 * k], dense[k]);
    EXPECT_FLOAT_EQ(sparse[2 * half + 2 * k], dense[half + k]);
    EXPECT_EQ(sparse[2 * k + 1], -7.0f);  // the gaps are left alone
  }
}

// Runs stride 1 and stride 2 on the same data for 4 to 8192 points and demands equal results
// without a tolerance. Any change to the order of arithmetic in one path has to be made in the
// other too. ASSERT stops at the first difference instead of reporting thousands.
TEST(vDSPRealFFT, TheContiguousForwardPathMatchesTheStridedOneBitForBit) {
  for (vDSP_Length log2n = 2; log2n <= 13; ++log2n) {
    SCOPED_TRACE(log2n);
    const size_t n = size_t(1) << log2n, half = n / 2;
    const std::vector<float> x = Noise(n, unsigned(log2n));
    std::vector<float> dense(2 * half), sparse(4 * half);
    DSPSplitComplex denseSplit = {dense.data(), dense.data() + half};
    DSPSplitComplex sparseSplit = {sparse.data(), sparse.data() + 2 * half};
    SetupPtr s = MakeSetup(log2n);
    ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &denseSplit, 1, half);
    ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &sparseSplit, 2, half);
    fft_zrip(s.get(), &denseSplit, 1, log2n, kFFTDirection_Forward);
    fft_zrip(s.get(), &sparseSplit, 2, log2n, kFFTDirection_Forward);
    for (size_t k = 0; k < half; ++k) {
      ASSERT_EQ(sparse[2 * k], dense[k]) << k;
      ASSERT_EQ(sparse[2 * half + 2 * k], dense[half + k]) << k;
    }
  }
}

// --- complex transforms ---

// Complex data in split form at a chosen misalignment (in floats) from a 64-byte boundary.
struct SplitData {
  // Sized from re alone, so im must have the same length. The spare 64 floats cover the search for
  // the boundary (at most 15 floats) and the 16-float gap between the parts, with room left over.
  SplitData(const std::vector<float>& re, const std::vector<float>& im, size_t shift)
      : storage(2 * re.size() + 64 + 2 * shift) {
    float* base = storage.data();
    while (reinterpret_cast<uintptr_t>(base) % 64) ++base;
    // The shift counts floats, so 3 puts the data 12 bytes past the boundary. The 16-float gap is
    // 64 bytes, so for lengths that are a multiple of 16, as used here, both parts get the same
    // misalignment.
    realp = base + shift;
    imagp = realp + re.size() + 16;
    std::copy(re.begin(), re.end(), realp);
    std::copy(im.begin(), im.end(), imagp);
    split = {realp, imagp};
  }
  // Owns the memory that realp, imagp and split point into. A copied SplitData would still point
  // into the original's buffer, so objects are used where they are built.
  std::vector<float> storage;
  float* realp;
  float* imagp;
  DSPSplitComplex split;
};

TEST(vDSPComplexFFT, InPlaceIsTheUnscaledDftBothWaysAtAnyAlignment) {
  const size_t n = 32;
  const std::vector<float> re = Noise(n, 4), im = Noise(n, 5);
  std::vector<Complex> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = Complex(re[i], im[i]);
  SetupPtr s = MakeSetup(5);
  for (FFTDirection direction : {kFFTDirection_Forward, kFFTDirection_Inverse}) {
    // The transform direction sets only the sign of the exponent. Neither way is divided by n,
    // unlike the common convention for an inverse.
    const std::vector<Complex> expected = Dft(x, direction == kFFTDirection_Forward ? -1 : +1);
    for (size_t shift : {0, 1, 3}) {
      SCOPED_TRACE(::testing::Message() << "direction " << direction << ", shift " << shift);
      // Built afresh for each run because the in-place transform overwrites its input.
      SplitData d(re, im, shift);
      fft_zip(s.get(), &d.split, 1, 5, direction);
      for (size_t k = 0; k < n; ++k) {
        EXPECT_NEAR(d.realp[k], expected[k].real(), 1e-4);
        EXPECT_NEAR(d.imagp[k], expected[k].imag(), 1e-4);
      }
    }
  }
}

TEST(vDSPComplexFFT, OutOfPlaceKeepsItsInputAndMayAlsoRunInPlace) {
  const size_t n = 16;
  const std::vector<float> re = Noise(n, 6), im = Noise(n, 7);
  std::vector<Complex> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = Complex(re[i], im[i]);
  const std::vector<Complex> expected = Dft(x, -1);
  SetupPtr s = MakeSetup(4);

  // Three buffers separate the two claims: in must come through unchanged while out receives the
  // result, and same is passed as both source and destination and must hold the same spectrum.
  SplitData in(re, im, 0);
  const std::vector<float> zeros(n, 0.0f);
  SplitData out(zeros, zeros, 0);
  fft_zop(s.get(), &in.split, 1, &out.split, 1, 4, kFFTDirection_Forward);
  SplitData same(re, im, 0);
  fft_zop(s.get(), &same.split, 1, &same.split, 1, 4, kFFTDirection_Forward);
  for (size_t k = 0; k < n; ++k) {
    EXPECT_EQ(in.realp[k], re[k]);
    EXPECT_EQ(in.imagp[k], im[k]);
    EXPECT_NEAR(out.realp[k], expected[k].real(), 1e-4);
    EXPECT_NEAR(out.imagp[k], expected[k].imag(), 1e-4);
    EXPECT_NEAR(same.realp[k], expected[k].real(), 1e-4);
    EXPECT_NEAR(same.imagp[k], expected[k].imag(), 1e-4);
  }
}

// The setup is for 16 points but both calls ask for 8. Neither function returns a status, so a
// caller with a mismatched setup sees nothing except data that was not transformed.
TEST(vDSPComplexFFT, ACallForAnotherSizeLeavesTheDataAlone) {
  SetupPtr s = MakeSetup(4);
  std::vector<float> re(8, 1.0f), im(8, 2.0f);
  DSPSplitComplex d = {re.data(), im.data()};
  fft_zip(s.get(), &d, 1, 3, kFFTDirection_Forward);
  fft_zrip(s.get(), &d, 1, 3, kFFTDirection_Forward);
  EXPECT_EQ(re, std::vector<float>(8, 1.0f));
  EXPECT_EQ(im, std::vector<float>(8, 2.0f));
}

// --- vector operations ---

TEST(vDSPVector, ElementwiseOperationsGiveTheirStatedResultsAlsoInPlace) {
  // Nine elements leave one over after groups of four or eight, so a vectorised loop has to handle
  // its tail as well. The values are small binary fractions whose products and sums are exact in
  // float, which is why the results can be compared with EXPECT_EQ.
  const std::vector<float> a = {1.0f, -2.0f, 3.0f, 0.5f, 4.0f, -1.5f, 2.0f, 8.0f, -3.0f};
  const std::vector<float> b = {2.0f, 0.5f, -1.0f, 4.0f, 0.25f, 2.0f, -2.0f, 0.125f, 3.0f};
  const std::vector<float> c = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f};
  const vDSP_Length n = a.size();
  const float g = 3.0f;
  struct Case {
    const char* name;
    std::function<void(float* out)> run;  // out starts as a copy of c
    std::function<float(size_t i)> expected;
  };
  const Case cases[] = {
      {"vsmul", [&](float* o) { vsmul(a.data(), 1, &g, o, 1, n); }, [&](size_t i) { return a[i] * g; }},
      {"vmul", [&](float* o) { vmul(a.data(), 1, b.data(), 1, o, 1, n); }, [&](size_t i) { return a[i] * b[i]; }},
      {"vmul in place", [&](float* o) { vmul(o, 1, b.data(), 1, o, 1, n); }, [&](size_t i) { return c[i] * b[i]; }},
      {"vsq", [&](float* o) { vsq(a.data(), 1, o, 1, n); }, [&](size_t i) { return a[i] * a[i]; }},
      {"vsma in place", [&](float* o) { vDSP_vsma(a.data(), 1, &g, o, 1, o, 1, n); },
       [&](size_t i) { return a[i] * g + c[i]; }},
      {"vma in place", [&](float* o) { vDSP_vma(a.data(), 1, b.data(), 1, o, 1, o, 1, n); },
       [&](size_t i) { return a[i] * b[i] + c[i]; }},
      {"vmsb", [&](float* o) { vDSP_vmsb(a.data(), 1, b.data(), 1, c.data(), 1, o, 1, n); },
       [&](size_t i) { return a[i] * b[i] - c[i]; }},
      {"vsadd", [&](float* o) { vDSP_vsadd(a.data(), 1, &g, o, 1, n); }, [&](size_t i) { return a[i] + g; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Starting from c gives the in-place cases a known operand: o is read as c and then
    // overwritten. The expected lambdas read c itself, which stays unchanged.
    std::vector<float> out = c;
    k.run(out.data());
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], k.expected(i)) << i;
  }
}

TEST(vDSPVector, StridedOperationsSkipTheElementsBetween) {
  // The 100s sit in the gaps, so reading one would show in the products or turn the peak from 3
  // into 100. The count of 3 is in elements, not floats: with stride 2 it reaches indices 0, 2 and
  // 4.
  const std::vector<float> a = {1, 100, 2, 100, 3, 100};
  std::vector<float> out(6, -1.0f);
  const float g = 2.0f;
  vsmul(a.data(), 2, &g, out.data(), 2, 3);
  EXPECT_EQ(out, (std::vector<float>{2, -1, 4, -1, 6, -1}));
  float peak = 0.0f;
  vDSP_maxmgv(a.data(), 2, &peak, 3);
  EXPECT_EQ(peak, 3.0f);
}

TEST(vDSPVector, RampStartsAtTheFirstValueAndAddsTheStepTimesTheIndex) {
  const float start = 1.0f, step = -0.25f;
  std::vector<float> out(5);
  vDSP_vramp(&start, &step, out.data(), 1, out.size());
  // Element 4 is 1 + 4 * -0.25 = 0. Quarters are exact in binary, so no tolerance is needed.
  EXPECT_EQ(out, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f}));
}

TEST(vDSPVector, ReductionsAnswerPeakMeanAndDotProduct) {
  struct Case {
    const char* name;
    std::vector<float> values;
    float peak;
    float mean;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Both reductions work on magnitudes. In the third case the mean is (8 * 1 + 9) / 9 = 17 / 9,
  // and in the fourth (5 + 1 + 2) / 10 = 0.8. A NaN is ignored by the peak but carries through to
  // the mean.
  const std::vector<Case> cases = {
      {"empty", {}, 0.0f, 0.0f},
      {"one negative", {-2.0f}, 2.0f, 2.0f},
      {"peak in the tail after the lanes", {1, 1, 1, 1, 1, 1, 1, 1, -9}, 9.0f, 17.0f / 9.0f},
      {"peak in the lanes", {0, 0, -5, 0, 0, 0, 0, 0, 1, 2}, 5.0f, 0.8f},
      {"NaN is passed over by the peak", {nan, -3.0f, 1.0f, 0, 0, 0, 0, 0, 0}, 3.0f, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither result can be negative, so -1 shows whether the function wrote its output, which it
    // must do even for an empty input.
    float peak = -1.0f, mean = -1.0f;
    vDSP_maxmgv(c.values.data(), 1, &peak, c.values.size());
    vDSP_meamgv(c.values.data(), 1, &mean, c.values.size());
    EXPECT_EQ(peak, c.peak);
    // NaN compares unequal to itself, so an ordinary equality check could not pass here.
    if (std::isnan(c.mean))
      EXPECT_TRUE(std::isnan(mean));
    else
      EXPECT_FLOAT_EQ(mean, c.mean);
  }
}

TEST(vDSPVector, DotProductAccumulatesInIndexOrder) {
  // 1e8 + 1 - 1e8 is 0 in single precision when summed left to right, 1 when summed otherwise.
  const std::vector<float> a = {1e8f, 1.0f, -1e8f, 1.0f};
  const std::vector<float> ones(4, 1.0f);
  float sum = -1.0f;
  dotpr(a.data(), 1, ones.data(), 1, &sum, 4);
  // Floats near 1e8 are 8 apart, so adding 1 is lost: left to right the sum is 1e8, 1e8, 0, 1.
  // Adding the two large terms together first would give 2, so a version with parallel lanes would
  // fail here.
  float expected = 0.0f;
  for (float x : a) expected += x;
  EXPECT_EQ(sum, expected);
}

TEST(vDSPVector, DecibelConversionUsesTenForPowerAndTwentyForAmplitude) {
  const std::vector<float> a = {1.0f, 100.0f, 0.01f};
  const float reference = 1.0f, tenth = 0.1f;
  std::vector<float> power(3), amplitude(3), relative(3);
  // The last argument picks the factor: 0 gives 10 * log10(a / reference) and 1 gives 20 * log10.
  // For a = 100 that is 20 and 40 dB. With reference 0.1 the ratio for a = 1 is 10, hence 10 dB.
  vDSP_vdbcon(a.data(), 1, &reference, power.data(), 1, 3, 0);
  vDSP_vdbcon(a.data(), 1, &reference, amplitude.data(), 1, 3, 1);
  vDSP_vdbcon(a.data(), 1, &tenth, relative.data(), 1, 3, 0);
  EXPECT_EQ(power, (std::vector<float>{0.0f, 20.0f, -20.0f}));
  EXPECT_EQ(amplitude, (std::vector<float>{0.0f, 40.0f, -40.0f}));
  EXPECT_FLOAT_EQ(relative[0], 10.0f);
}

TEST(vDSPVector, DecibelConversionGivesTheSameValueWhereverTheSampleStands) {
  const std::vector<float> a = {3e-7f, 0.5f, 2.0f, 1e6f, 0.001f, 7.0f, 1e-20f, 0.25f, 42.0f};
  const float reference = 1.0f;
  // Stride 1 and stride 2 must give identical values for a sample, so neither its position nor the
  // path taken may affect rounding.
  std::vector<float> contiguous(a.size()), strided(2 * a.size()), gathered(2 * a.size());
  for (size_t i = 0; i < a.size(); ++i) gathered[2 * i] = a[i];
  vDSP_vdbcon(a.data(), 1, &reference, contiguous.data(), 1, a.size(), 0);
  vDSP_vdbcon(gathered.data(), 2, &reference, strided.data(), 2, a.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i]);
    EXPECT_EQ(strided[2 * i], contiguous[i]);
    const float exact = float(10.0 * std::log10(double(a[i])));
    // The bound grows with the result: for 1e6, which is 60 dB, it is about 2.5e-5. The fixed 1e-6
    // keeps it usable for samples near 1, where the decibel value approaches zero.
    EXPECT_NEAR(contiguous[i], exact, 4e-7f * std::fabs(exact) + 1e-6f);
  }
}

TEST(vDSPVector, ComplexPackingMovesPairsBetweenInterleavedAndSplitForms) {
  const std::vector<float> interleaved = {1, 2, 3, 4, 5, 6};
  std::vector<float> re(3), im(3), back(6);
  DSPSplitComplex z = {re.data(), im.data()};
  // The pairs (1,2), (3,4), (5,6) split into 1, 3, 5 and 2, 4, 6. The final count is of complex
  // pairs, so 3 covers six floats.
  ctoz(reinterpret_cast<const DSPComplex*>(interleaved.data()), 2, &z, 1, 3);
  EXPECT_EQ(re, (std::vector<float>{1, 3, 5}));
  EXPECT_EQ(im, (std::vector<float>{2, 4, 6}));
  ztoc(&z, 1, reinterpret_cast<DSPComplex*>(back.data()), 2, 3);
  EXPECT_EQ(back, interleaved);
}

// --- processor settings ---

TEST(SysctlStandIn, AnswersTheProcessorSettingsAsFourByteIntegers) {
  struct Case {
    const char* name;
    bool known;
    int32_t value;
  };
#if defined(__x86_64__)
  const Case cases[] = {{"hw.optional.sse", true, 1},
                        {"hw.optional.sse2", true, 1},
                        {"sysctl.proc_native", true, 1},
                        {"hw.optional.altivec", false, 0},
                        {"hw.nonsense", false, 0}};
#else
  const Case cases[] = {{"hw.optional.sse2", false, 0}, {"sysctl.proc_native", true, 1}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value -5 matches no expected answer, so finding it afterwards proves that an unknown
    // name leaves the buffer untouched.
    int32_t value = -5;
    size_t size = sizeof value;
    // Cleared so that ENOENT below can only come from this call.
    errno = 0;
    const int result = sysctlbyname(c.name, &value, &size, nullptr, 0);
    if (c.known) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(size, 4u);
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(errno, ENOENT);
      EXPECT_EQ(value, -5);
    }
  }
}

TEST(SysctlStandIn, RefusesWritesAndShortResultBuffers) {
  int32_t value = 0;
  // The size is both input and output, so it is set again before each call. Two bytes can't hold
  // the four-byte answer, giving ENOMEM. Passing a new value gives EPERM, and a null result buffer
  // with no new value is a size query that reports 4.
  size_t size = 2;
  EXPECT_EQ(sysctlbyname("sysctl.proc_native", &value, &size, nullptr, 0), -1);
  EXPECT_EQ(errno, ENOMEM);
  size = sizeof value;
  EXPECT_EQ(sysctlbyname("sysctl.proc_native", nullptr, &size, &value, sizeof value), -1);
  EXPECT_EQ(errno, EPERM);
  size = 0;
  EXPECT_EQ(sysctlbyname("sysctl.proc_native", nullptr, &size, nullptr, 0), 0);
  EXPECT_EQ(size, 4u);
}

}  // namespace

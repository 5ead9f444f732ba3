/*
 * Checks gain operations on sample buffers: scaling, multiplying and ramping, in place, into a
 * destination, added to it, or with the peak returned, besides dB conversions and complex and dot
 * products. The typed tests run the same inputs through the scalar and the vector class, with
 * kVector choosing the expected value where the two differ. Untyped tests pin down how the scalar
 * class flushes tiny products, compare both classes on noise, and probe the ramp and work space
 * the vector class keeps between calls. B and V turn lists into buffers and back.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BufferSupport.h"
#include "ZBuffer.h"
#include "ZGain.h"
#include "ZGainAccelerate.h"

using tarvo::ZBuffer;
using tarvo::ZGain;
using tarvo::ZGainAccelerate;
using tarvo::test::ExpectNear;

namespace {

typedef std::unique_ptr<ZBuffer> BufferPtr;
typedef std::vector<float> Floats;

// Short for the tables of cases below.
BufferPtr B(const Floats& values) { return tarvo::test::BufferOf(values); }

Floats V(const ZBuffer& b) { return Floats(b.GetData(), b.GetData() + b.GetLength()); }

struct ScalarClass {
  static ZGain* Make() { return new ZGain; }
  static const bool kVector = false;
};
struct VectorClass {
  static ZGain* Make() { return new ZGainAccelerate; }
  static const bool kVector = true;
};

template <typename T>
class ZGainClasses : public ::testing::Test {
 protected:
  ZGainClasses() : gain(T::Make()) {}
  std::unique_ptr<ZGain> gain;
};

typedef ::testing::Types<ScalarClass, VectorClass> Classes;
TYPED_TEST_SUITE(ZGainClasses, Classes);

// --- results both classes share ---

TYPED_TEST(ZGainClasses, InPlaceOperationsScaleMultiplyAndRamp) {
  ZGain& g = *this->gain;
  BufferPtr buf = B({1, -2});
  g.Scale(*buf, 0.5f);
  EXPECT_EQ(V(*buf), (Floats{0.5f, -1.0f}));
  g.Multiply(*buf, *B({4, -3}));
  EXPECT_EQ(V(*buf), (Floats{2.0f, 3.0f}));

  BufferPtr ramp = B({1, 1, 1, 1});
  g.Ramp(*ramp, 0.0f, 1.0f);
  // Both ends are included, so four samples take steps of 1/3; the single sample below gets the
  // start gain, 0.5 * 3 = 1.5.
  ExpectNear(V(*ramp), {0.0f, 1.0f / 3, 2.0f / 3, 1.0f}, 1e-6f);
  BufferPtr one = B({0.5f});
  g.Ramp(*one, 3.0f, 7.0f);
  EXPECT_EQ(V(*one), (Floats{1.5f}));
}

TYPED_TEST(ZGainClasses, OutOfPlaceOperationsWriteOnlyTheirCount) {
  ZGain& g = *this->gain;
  // dst is one longer than src, so the 9 at its end shows whether an operation runs past the
  // source length.
  BufferPtr src = B({1, 2, 3}), other = B({2, 0.5f, -1}), dst = B({9, 9, 9, 9});
  g.ScaleTo(*src, 2.0f, *dst);
  EXPECT_EQ(V(*dst), (Floats{2, 4, 6, 9}));
  g.MultiplyTo(*src, *other, *dst);
  EXPECT_EQ(V(*dst), (Floats{2, 1, -3, 9}));
  g.RampTo(*src, 1.0f, 0.0f, *dst);
  ExpectNear(V(*dst), {1, 1, 0, 9}, 1e-6f);
}

TYPED_TEST(ZGainClasses, AccumulatingOperationsAddIntoTheDestination) {
  ZGain& g = *this->gain;
  BufferPtr src = B({1, 2, 3}), other = B({2, 0.5f, -1}), dst = B({10, 10, 10, 10});
  g.ScaleAdd(*src, 2.0f, *dst);
  EXPECT_EQ(V(*dst), (Floats{12, 14, 16, 10}));
  // dst carries its sums from call to call, so the order matters: a count of 2 adds 1 and 2 to the
  // 12 and 14 and leaves the 16.
  g.ScaleAddCount(*src, 1.0f, *dst, 2);
  EXPECT_EQ(V(*dst), (Floats{13, 16, 16, 10}));
  g.MultiplyAdd(*src, *other, *dst);
  EXPECT_EQ(V(*dst), (Floats{15, 17, 13, 10}));
  g.MultiplyAddCount(*src, *other, *dst, 1);
  EXPECT_EQ(V(*dst), (Floats{17, 17, 13, 10}));
  // Gains of 0, 1 and 2 add 0, 2 and 6.
  g.RampAdd(*src, 0.0f, 2.0f, *dst);
  ExpectNear(V(*dst), {17, 19, 19, 10}, 1e-6f);
  g.ScaleAddAt(*B({1, 1}), 5.0f, *dst, 2);
  ExpectNear(V(*dst), {17, 19, 24, 15}, 1e-6f);
}

TYPED_TEST(ZGainClasses, MultiplyRangeToWritesNothingOutsideItsStretch) {
  BufferPtr a = B({1, 2, 3, 4}), b = B({10, 20, 30, 40}), dst = B({-1, -1, -1, -1, -1});
  this->gain->MultiplyRangeTo(*a, *b, *dst, 1, 2, 0, 2);
  // Two products land in elements 2 and 3; the -1 values around them must survive.
  EXPECT_EQ(V(*dst), (Floats{-1, -1, 20, 60, -1}));
  // The destination may be b.
  this->gain->MultiplyRangeTo(*a, *b, *b, 0, 0, 0, 4);
  EXPECT_EQ(V(*b), (Floats{10, 40, 90, 160}));
}

TYPED_TEST(ZGainClasses, PeakOperationsAnswerTheLargestMagnitudeWritten) {
  ZGain& g = *this->gain;
  struct Case {
    const char* name;
    std::function<float(ZBuffer& dst)> run;  // dst starts as [0.25, -0.25]
    float peak;
  };
  // Signs matter in the sums: ScaleAddPeak gives 0.25 - 0.9 = -0.65 and -0.25 + 0.5 = 0.25, so the
  // answer is the magnitude 0.65.
  BufferPtr src = B({-0.9f, 0.5f}), other = B({2, -1});
  const Case cases[] = {
      {"ScalePeak", [&](ZBuffer& d) { return g.ScalePeak(d, -4.0f); }, 1.0f},
      {"MultiplyPeak", [&](ZBuffer& d) { return g.MultiplyPeak(d, *other); }, 0.5f},
      {"RampPeak", [&](ZBuffer& d) { return g.RampPeak(d, 1.0f, 3.0f); }, 0.75f},
      {"ScaleToPeak", [&](ZBuffer& d) { return g.ScaleToPeak(*src, 1.0f, d); }, 0.9f},
      {"MultiplyToPeak", [&](ZBuffer& d) { return g.MultiplyToPeak(*src, *other, d); }, 1.8f},
      {"RampToPeak", [&](ZBuffer& d) { return g.RampToPeak(*src, 0.0f, 1.0f, d); }, 0.5f},
      {"ScaleAddPeak", [&](ZBuffer& d) { return g.ScaleAddPeak(*src, 1.0f, d); }, 0.65f},
      {"MultiplyAddPeak", [&](ZBuffer& d) { return g.MultiplyAddPeak(*src, *other, d); }, 1.55f},
      {"RampAddPeak", [&](ZBuffer& d) { return g.RampAddPeak(*src, 1.0f, 0.0f, d); }, 0.65f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BufferPtr dst = B({0.25f, -0.25f});
    EXPECT_FLOAT_EQ(c.run(*dst), c.peak);
    EXPECT_FLOAT_EQ(dst->GetPeak(), c.peak);
  }
}

TYPED_TEST(ZGainClasses, ScaleMinMaxReportsWithinItsStartBounds) {
  struct Case {
    Floats values;
    float min, max;
  };
  // The minimum starts at 100 and the maximum at -100, so 150 and 200 report a minimum of 100, and
  // -150 and -300 a maximum of -100.
  const Case cases[] = {{{0.1f, 0.2f, 0.3f}, 0.1f, 0.3f}, {{150, 200}, 100, 200}, {{-150, -300}, -300, -100}};
  for (const Case& c : cases) {
    BufferPtr b = B(c.values);
    float min = 0, max = 0;
    this->gain->ScaleMinMax(*b, 1.0f, &min, &max);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
  }
  BufferPtr b = B({1, -2});
  float min = 0, max = 0;
  this->gain->ScaleMinMax(*b, 3.0f, &min, &max);
  EXPECT_EQ(V(*b), (Floats{3, -6}));
  EXPECT_EQ(min, -6.0f);
  EXPECT_EQ(max, 3.0f);
}

TYPED_TEST(ZGainClasses, AmplitudeToDbFloorsAtMinus96) {
  BufferPtr b = B({0.5f, 0.0f, 1.0f, -1.0f, 1e-5f});
  this->gain->AmplitudeToDb(*b);
  // 0.5 is 20 * log10(0.5) = -6.0206 dB. Zero and negative samples get the floor, and so does
  // 1e-5, which would be -100 dB.
  ExpectNear(V(*b), {-6.0206f, -96.0f, 0.0f, -96.0f, -96.0f}, 1e-4f);
}

TYPED_TEST(ZGainClasses, ComplexMultiplyMayWriteOverItsInputs) {
  ZGain& g = *this->gain;
  BufferPtr aRe = B({1, 0}), aIm = B({2, 1}), bRe = B({3, 0}), bIm = B({4, 1}), re = B({0, 0}), im = B({0, 0});
  // (1 + 2j)(3 + 4j) = -5 + 10j, and j * j = -1.
  g.ComplexMultiply(*aRe, *aIm, *bRe, *bIm, *re, *im);
  EXPECT_EQ(V(*re), (Floats{-5, -1}));
  EXPECT_EQ(V(*im), (Floats{10, 0}));
  // Both parts of a product need the old aRe and aIm, so neither may be stored before both have
  // been worked out.
  g.ComplexMultiply(*aRe, *aIm, *bRe, *bIm, *aRe, *aIm);
  EXPECT_EQ(V(*aRe), (Floats{-5, -1}));
  EXPECT_EQ(V(*aIm), (Floats{10, 0}));
}

// --- where the classes differ ---

TYPED_TEST(ZGainClasses, OnlyTheScalarClassFlushesProductsBelowTheNormalRange) {
  BufferPtr src = B({1e-20f}), dst = B({5.0f});
  // The product 1e-40 is below the smallest normal float, yet still a nonzero denormal, which the
  // vector class keeps.
  this->gain->ScaleTo(*src, 1e-20f, *dst);
  if (TypeParam::kVector)
    EXPECT_EQ(dst->GetData()[0], 1e-20f * 1e-20f);
  else
    EXPECT_EQ(dst->GetData()[0], 0.0f);
  BufferPtr sum = B({0.0f});
  this->gain->ScaleAdd(*src, 1e-20f, *sum);
  EXPECT_EQ(sum->GetData()[0], TypeParam::kVector ? 1e-20f * 1e-20f : 0.0f);
}

TYPED_TEST(ZGainClasses, PowerToDbFloorsAtMinus96OrOffsetsTo200) {
  BufferPtr b = B({0, 1, 100});
  this->gain->PowerToDb(*b);
  // For zero the vector class gives -200, the dB value of a power of 1e-20; an offset that small
  // is lost beside 1 and 100, which stay exactly 0 and 20.
  EXPECT_EQ(V(*b), TypeParam::kVector ? (Floats{-200, 0, 20}) : (Floats{-96, 0, 20}));
}

TYPED_TEST(ZGainClasses, PowerToDbFloorClampsOrAddsTheFloorPower) {
  BufferPtr b = B({1e-7f, 1.0f, 0.0f});
  // A floor of -60 dB is a power of 1e-6. The scalar class lifts 1e-7 to that floor; the vector
  // class adds the two to get 1.1e-6, about -59.59 dB.
  this->gain->PowerToDbFloor(*b, -60.0f);
  if (TypeParam::kVector)
    ExpectNear(V(*b), {float(10 * std::log10(1.1e-6)), 0.0f, -60.0f}, 1e-4f);
  else
    EXPECT_EQ(V(*b), (Floats{-60, 0, -60}));
}

TYPED_TEST(ZGainClasses, MultiplyDotReturnsTheSumAndOnlyTheScalarClassKeepsTheProducts) {
  BufferPtr a = B({1, 2, 5}), b = B({3, 4, 6});
  // A count of 2 gives 1 * 3 + 2 * 4 = 11 and leaves the third element out; the scalar class
  // stores 3 and 8 over its first operand.
  EXPECT_EQ(this->gain->MultiplyDot(*a, *b, 2), 11.0f);
  EXPECT_EQ(V(*a), TypeParam::kVector ? (Floats{1, 2, 5}) : (Floats{3, 8, 5}));
}

// --- the scalar product guard ---

TEST(ZGainGuard, AProductIsFlushedWhenItsExponentFieldsSumBelowTheNormalRange) {
  struct Case {
    const char* name;
    float x, y;
    bool flushed;
  };
  // A float's exponent field is its power of two plus 127, and 0 for denormals. Fields summing to
  // 128 are kept, as 64 + 64 for 2^-63 squared; a sum of 127 is flushed, as 63 + 64. Zero times 3
  // gives 0 either way.
  const Case cases[] = {
      {"2^-63 x 2^-63 is the smallest normal", std::ldexp(1.0f, -63), std::ldexp(1.0f, -63), false},
      {"2^-64 x 2^-63 would be denormal", std::ldexp(1.0f, -64), std::ldexp(1.0f, -63), true},
      // The guard reads exponent fields, not the product: 1.5 x 1.5 x 2^-127 is normal, yet flushed.
      {"mantissas do not rescue a product", std::ldexp(1.5f, -64), std::ldexp(1.5f, -63), true},
      {"a zero operand", 0.0f, 3.0f, true},
      {"a denormal operand times 1.5", std::ldexp(1.0f, -130), 1.5f, true},
      {"a denormal operand times 2^100 has fields 0 + 227: kept", std::ldexp(1.0f, -130), std::ldexp(1.0f, 100), false},
      {"ordinary values", -2.0f, 0.25f, false},
  };
  ZGain gain;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 7 shows that a flushed product is stored as 0 rather than skipped.
    BufferPtr src = B({c.x}), dst = B({7.0f});
    gain.ScaleTo(*src, c.y, *dst);
    EXPECT_EQ(dst->GetData()[0], c.flushed ? 0.0f : c.x * c.y);
  }
}

// --- the vector class against the scalar class ---

TEST(ZGainAccelerate, GivesTheScalarResultsForOrdinaryValues) {
  std::mt19937 engine(11);
  std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
  auto noise = [&](size_t n) {
    Floats v(n);
    for (float& x : v) x = uniform(engine);
    return v;
  };
  const size_t n = 37;  // not a multiple of any vector width
  const Floats a = noise(n), b = noise(n), c = noise(n), d = noise(n);
  struct Case {
    const char* name;
    std::function<float(ZGain& g, ZBuffer& x, ZBuffer& y)> run;  // x and y start as copies of c, d
  };
  const Case cases[] = {
      {"Scale", [&](ZGain& g, ZBuffer& x, ZBuffer&) { g.Scale(x, 0.3f); return 0.0f; }},
      {"Multiply", [&](ZGain& g, ZBuffer& x, ZBuffer&) { g.Multiply(x, *B(a)); return 0.0f; }},
      {"ScaleTo", [&](ZGain& g, ZBuffer& x, ZBuffer&) { g.ScaleTo(*B(a), -1.7f, x); return 0.0f; }},
      {"MultiplyTo", [&](ZGain& g, ZBuffer& x, ZBuffer&) { g.MultiplyTo(*B(a), *B(b), x); return 0.0f; }},
      {"ScaleAdd", [&](ZGain& g, ZBuffer& x, ZBuffer&) { g.ScaleAdd(*B(a), 0.7f, x); return 0.0f; }},
      {"ScaleAddCount", [&](ZGain& g, ZBuffer& x, ZBuffer&) { g.ScaleAddCount(*B(a), 0.7f, x, 20); return 0.0f; }},
      {"MultiplyAdd", [&](ZGain& g, ZBuffer& x, ZBuffer&) { g.MultiplyAdd(*B(a), *B(b), x); return 0.0f; }},
      {"ScalePeak", [&](ZGain& g, ZBuffer& x, ZBuffer&) { return g.ScalePeak(x, 1.3f); }},
      {"MultiplyToPeak", [&](ZGain& g, ZBuffer& x, ZBuffer&) { return g.MultiplyToPeak(*B(a), *B(b), x); }},
      {"ScaleAddPeak", [&](ZGain& g, ZBuffer& x, ZBuffer&) { return g.ScaleAddPeak(*B(a), 2.0f, x); }},
      {"MultiplyAddPeak", [&](ZGain& g, ZBuffer& x, ZBuffer&) { return g.MultiplyAddPeak(*B(a), *B(b), x); }},
      {"ComplexMultiply",
       [&](ZGain& g, ZBuffer& x, ZBuffer& y) {
         // x and y serve as second operand and as result, so the overlap is compared too.
         g.ComplexMultiply(*B(a), *B(b), x, y, x, y);
         return 0.0f;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ZGain scalar;
    ZGainAccelerate vector;
    BufferPtr xs = B(c), ys = B(d), xv = B(c), yv = B(d);
    // Operations without a peak return 0 from both runs; for those the buffers below carry the
    // comparison.
    EXPECT_EQ(k.run(scalar, *xs, *ys), k.run(vector, *xv, *yv));
    EXPECT_EQ(V(*xs), V(*xv));
    EXPECT_EQ(V(*ys), V(*yv));
  }
}

TEST(ZGainAccelerate, ACachedRampIsReusedOnlyForTheSameLengthAndEnds) {
  ZGainAccelerate gain;
  struct Step {
    uint32_t n;
    float g0, g1;
  };
  // Step 2 repeats step 1 and may reuse its ramp; the later ones change the ends, the length or
  // both, and 4 samples from 0 to 1 come back after 8. The last is a single sample, which takes
  // the start gain 2.
  const Step steps[] = {{4, 0, 1}, {4, 0, 1}, {4, 1, 0}, {8, 0, 1}, {4, 0, 1}, {3, 0, 1}, {1, 2, 5}};
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.n << " samples, " << s.g0 << " to " << s.g1);
    BufferPtr ones = B(Floats(s.n, 1.0f));
    gain.Ramp(*ones, s.g0, s.g1);
    Floats expected(s.n);
    for (uint32_t i = 0; i < s.n; ++i) expected[i] = s.n > 1 ? s.g0 + float(i) * ((s.g1 - s.g0) / float(s.n - 1)) : s.g0;
    EXPECT_EQ(V(*ones), expected);
  }
}

TEST(ZGainAccelerate, ComplexMultiplyWorkSpaceFollowsLongerVectors) {
  ZGainAccelerate gain;
  // The lengths grow, shrink and grow again, so work space sized for an earlier call must not
  // limit a later one.
  for (uint32_t n : {2u, 9u, 3u, 64u}) {
    SCOPED_TRACE(n);
    Floats one(n, 1.0f), two(n, 2.0f);
    BufferPtr aRe = B(one), aIm = B(two), bRe = B(two), bIm = B(one), re = B(Floats(n)), im = B(Floats(n));
    gain.ComplexMultiply(*aRe, *aIm, *bRe, *bIm, *re, *im);
    EXPECT_EQ(V(*re), Floats(n, 0.0f));  // (1 + 2j)(2 + j) = 0 + 5j
    EXPECT_EQ(V(*im), Floats(n, 5.0f));
  }
}

// --- the factory ---

TEST(ZGainFactory, GenericGivesTheScalarClassAndSse2TheVectorClass) {
  std::unique_ptr<ZGain> generic(ZGain::Create(true));
  EXPECT_STREQ(generic->GetName(), "ZGain");
  EXPECT_EQ(dynamic_cast<ZGainAccelerate*>(generic.get()), nullptr);
  std::unique_ptr<ZGain> chosen(ZGain::Create(false));
  // The expected class depends on the machine: the types for SSE and SSE2 get the vector class,
  // others the scalar one.
  const int type = ZGain::GetProcessorType();
  const bool vector = type == ZGain::kProcessorSSE || type == ZGain::kProcessorSSE2;
  EXPECT_STREQ(chosen->GetName(), vector ? "ZGainAccelerate" : "ZGain");
  EXPECT_EQ(dynamic_cast<ZGainAccelerate*>(chosen.get()) != nullptr, vector);
}

}  // namespace

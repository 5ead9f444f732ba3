/*
 * Checks an envelope detector that follows the level of a signal in dB, holds its peak power and
 * counts clipping, with Process taking one block at a time. The typed tests run once for the
 * scalar class and once for the vector class, built through the Make function of a small traits
 * struct. Attack and release times become per-sample coefficients, which are turned into factors
 * for the whole block before the level moves. The last tests feed both classes the same noise and
 * check which class the factory picks.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "BufferSupport.h"
#include "ZBuffer.h"
#include "ZEnvelopeDetector.h"
#include "ZEnvelopeDetectorAccelerate.h"

using tarvo::ZBuffer;
using tarvo::ZEnvelopeDetector;
using tarvo::ZEnvelopeDetectorAccelerate;
using tarvo::test::BufferOf;

namespace {

typedef std::vector<float> Floats;

struct ScalarDetector {
  static ZEnvelopeDetector* Make() { return new ZEnvelopeDetector; }
  static const bool kVector = false;
};
struct VectorDetector {
  static ZEnvelopeDetector* Make() { return new ZEnvelopeDetectorAccelerate; }
  static const bool kVector = true;
};

template <typename T>
class ZEnvelopeDetectorClasses : public ::testing::Test {
 protected:
  ZEnvelopeDetectorClasses() : detector(T::Make()) {}
  float Process(const Floats& samples) { return detector->Process(BufferOf(samples).get()); }
  std::unique_ptr<ZEnvelopeDetector> detector;
};

typedef ::testing::Types<ScalarDetector, VectorDetector> DetectorClasses;
TYPED_TEST_SUITE(ZEnvelopeDetectorClasses, DetectorClasses);

TYPED_TEST(ZEnvelopeDetectorClasses, ATimeBecomesTheCoefficientThatClosesThreeQuartersInThatTime) {
  struct Case {
    float milliseconds;
    float coefficient;
  };
  // At 44100 Hz, 1 ms is 44.1 samples, and 1 - 0.25^(1 / 44.1) = 0.0309463. A time of zero or less
  // gives 1, which closes the whole gap in one sample.
  const Case cases[] = {{1, 0.0309463f}, {30, 0.00104729f}, {3000, 0.0000104784f}, {0, 1.0f}, {-5, 1.0f}};
  ZEnvelopeDetector& d = *this->detector;
  d.SetSampleRate(44100.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    d.SetAttack(c.milliseconds);
    d.SetRelease(c.milliseconds);
    // 1 - powf(...) of a power near 1 is exact only to the float spacing near 1, 6e-8.
    EXPECT_NEAR(d.GetAttackCoefficient(), c.coefficient, 6e-8f);
    EXPECT_EQ(d.GetReleaseCoefficient(), d.GetAttackCoefficient());
  }
  // The rate recomputes both from the stored times.
  d.SetAttack(1.0f);
  d.SetRelease(30.0f);
  d.SetSampleRate(48000.0f);
  // 1 ms at 48000 Hz is 48 samples and 30 ms is 1440.
  EXPECT_NEAR(d.GetAttackCoefficient(), 1.0f - std::pow(0.25f, 1.0f / 48.0f), 1e-7f);
  EXPECT_NEAR(d.GetReleaseCoefficient(), 1.0f - std::pow(0.25f, 1.0f / 1440.0f), 1e-9f);
}

TYPED_TEST(ZEnvelopeDetectorClasses, WithoutSettingsTheLevelStaysAtMinus144) {
  EXPECT_EQ(this->detector->GetLevel(), -144.0f);
  // Even a loud block leaves the level alone, as no attack or release time has been set.
  EXPECT_EQ(this->Process(Floats(64, 0.9f)), -144.0f);
  EXPECT_EQ(this->Process(Floats(64, 0.0f)), -144.0f);
}

TYPED_TEST(ZEnvelopeDetectorClasses, OneFullScaleBlockRaisesTheLevelByTheBlockAttackFactor) {
  ZEnvelopeDetector& d = *this->detector;
  d.SetSampleRate(44100.0f);
  d.SetAttack(30.0f);
  d.SetRelease(3000.0f);
  const float level = this->Process(Floats(512, 1.0f));
  EXPECT_NEAR(d.GetBlockAttackCoefficient(), 0.415206f, 1e-5f);
  // Full scale is 0 dB, so the level climbs by 0.415206 of the 144 dB above the floor: -144 +
  // 59.79 = -84.21. The factor is 1 - (1 - 0.00104729)^512.
  EXPECT_NEAR(level, -144.0f + 144.0f * 0.415206f, 2e-3f);
  // Silence pulls it back down by the release factor.
  const float released = this->Process(Floats(512, 0.0f));
  EXPECT_NEAR(released, level + (-144.0f - level) * d.GetBlockReleaseCoefficient(), 1e-4f);
  EXPECT_LT(released, level);
}

TYPED_TEST(ZEnvelopeDetectorClasses, ANewBlockLengthRecomputesTheBlockFactorsBeforeTheLevelMoves) {
  ZEnvelopeDetector& d = *this->detector;
  d.SetAttack(30.0f);
  this->Process(Floats(512, 0.5f));
  const float perSample = d.GetAttackCoefficient();
  const float before = d.GetLevel();
  const float after = this->Process(Floats(256, 0.5f));
  const float factor = 1.0f - std::pow(1.0f - perSample, 256.0f);
  EXPECT_EQ(d.GetBlockAttackCoefficient(), factor);
  // A steady 0.5 has a mean square of 0.25, about -6.02 dB, and the level closes that gap by the
  // factor for 256 samples, not the one for 512.
  EXPECT_NEAR(after, before + (10 * std::log10(0.25f) - before) * factor, 1e-4f);
}

TYPED_TEST(ZEnvelopeDetectorClasses, ClippingRunsAreCountedOncePerRun) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Floats> blocks;
    uint32_t events, run;
  };
  // A magnitude above 1 clips; exactly 1 clips when the sample before it in the block is at full
  // scale too. So 1, 1, 1 is one event with a run of 2, as the first sample has nothing before it.
  const Case cases[] = {
      {"two runs", {{1.5f, 1.5f, 0.0f, 1.5f}}, 2, 1},
      {"full scale clips after full scale", {{1.0f, 1.0f, 1.0f}}, 1, 2},
      {"a lone full-scale sample does not clip", {{0.0f, 1.0f, 0.0f}}, 0, 0},
      {"negative full scale counts alike", {{-1.0f, -1.0f}}, 1, 1},
      {"a run continues into the next block", {{0.0f, 1.5f}, {-1.5f, 2.0f}}, 1, 3},
      {"full scale looks back within its block only", {{0.0f, 1.5f}, {1.0f}}, 1, 0},
      {"NaN neither clips nor ends a run", {{1.5f, nan, 1.5f}}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZEnvelopeDetector> d(TypeParam::Make());
    for (const Floats& block : c.blocks) d->Process(BufferOf(block).get());
    EXPECT_EQ(d->GetClipEvents(), c.events);
    EXPECT_EQ(d->GetClipRun(), c.run);
  }
  std::unique_ptr<ZEnvelopeDetector> d(TypeParam::Make());
  d->Process(BufferOf({2.0f}).get());
  d->SetClipEvents(0);
  // Setting the count to 0 leaves the run open: the first 2.0 continues it and is not counted, the
  // last one starts a new run.
  d->Process(BufferOf({2.0f, 0.0f, 2.0f}).get());
  EXPECT_EQ(d->GetClipEvents(), 1u);
}

TYPED_TEST(ZEnvelopeDetectorClasses, APeakIsHeldUntilMoreThanTheHoldTimeHasPassed) {
  ZEnvelopeDetector& d = *this->detector;
  d.SetSampleRate(100.0f);  // blocks of 100 samples last one second
  EXPECT_EQ(d.GetHoldTime(), 3.0f);
  Floats loud(100, 0.1f), quiet(100, 0.1f);
  loud[50] = 0.5f;
  this->Process(loud);
  EXPECT_EQ(d.GetPeakPower(), 0.25f);
  // After three quiet blocks exactly 3 s have passed, which is not more than the hold time, so
  // 0.25 stands.
  for (int second = 1; second <= 3; ++second) {
    this->Process(quiet);
    EXPECT_EQ(d.GetPeakPower(), 0.25f) << second;
  }
  // More than three seconds: cleared at the start of the block, then set by its own samples.
  this->Process(quiet);
  EXPECT_EQ(d.GetPeakPower(), 0.1f * 0.1f);
  d.SetHoldTime(0.5f);
  this->Process(Floats(100, 0.05f));
  EXPECT_EQ(d.GetPeakPower(), 0.05f * 0.05f);
}

TYPED_TEST(ZEnvelopeDetectorClasses, OnlyTheScalarClassFlushesDenormalSquares) {
  this->Process({1e-20f, 0.0f});
  // 1e-20 squared is 1e-40, below the smallest normal float of about 1.2e-38; the scalar class
  // turns it into 0.
  EXPECT_EQ(this->detector->GetPeakPower(), TypeParam::kVector ? 1e-20f * 1e-20f : 0.0f);
}

TEST(ZEnvelopeDetectorAccelerate, FollowsTheScalarClassExactlyOnOrdinarySignals) {
  std::mt19937 engine(5);
  std::uniform_real_distribution<float> uniform(-1.2f, 1.2f);
  ZEnvelopeDetector scalar;
  ZEnvelopeDetectorAccelerate vector;
  for (ZEnvelopeDetector* d : {static_cast<ZEnvelopeDetector*>(&scalar), static_cast<ZEnvelopeDetector*>(&vector)}) {
    d->SetSampleRate(48000.0f);
    d->SetAttack(5.0f);
    d->SetRelease(200.0f);
    d->SetHoldTime(0.01f);
  }
  for (int block = 0; block < 50; ++block) {
    // Blocks 3, 10, 17 and so on are shorter, which makes both classes recompute their block
    // factors.
    const uint32_t n = block % 7 == 3 ? 100 : 480;
    Floats samples(n);
    // The amplitude steps through 0, 0.25, 0.5, 0.75 and 1, so some blocks are silent and the
    // loudest can pass 1 and clip.
    for (float& x : samples) x = uniform(engine) * float(block % 5) / 4.0f;
    std::unique_ptr<ZBuffer> b = BufferOf(samples);
    ASSERT_EQ(scalar.Process(b.get()), vector.Process(b.get())) << block;
    ASSERT_EQ(scalar.GetPeakPower(), vector.GetPeakPower()) << block;
    ASSERT_EQ(scalar.GetClipEvents(), vector.GetClipEvents()) << block;
    ASSERT_EQ(scalar.GetClipRun(), vector.GetClipRun()) << block;
  }
}

TEST(ZEnvelopeDetectorFactory, GenericGivesTheScalarClassAndSse2TheVectorClass) {
  std::unique_ptr<ZEnvelopeDetector> generic(ZEnvelopeDetector::Create(true));
  EXPECT_STREQ(generic->GetName(), "ZEnvelopeDetector");
  std::unique_ptr<ZEnvelopeDetector> chosen(ZEnvelopeDetector::Create(false));
  const int type = ZEnvelopeDetector::GetProcessorType();
  const bool vector = type == ZEnvelopeDetector::kProcessorSSE || type == ZEnvelopeDetector::kProcessorSSE2;
  EXPECT_STREQ(chosen->GetName(), vector ? "ZEnvelopeDetectorAccelerate" : "ZEnvelopeDetector");
}

}  // namespace

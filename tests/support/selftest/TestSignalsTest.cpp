#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "TestSignals.h"

using tarvo::test::CentsBetween;
using tarvo::test::HarmonicTone;
using tarvo::test::PitchFrame;
using tarvo::test::PitchTracker;
using tarvo::test::ToneSpec;

namespace {

const double kPi = 3.14159265358979323846;

// Amplitude of the component at `hz`, for a signal holding a whole number of its cycles.
double AmplitudeAt(const std::vector<float>& x, double hz, double sampleRate) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < x.size(); ++n) sum += static_cast<double>(x[n]) * std::polar(1.0, -2.0 * kPi * hz * n / sampleRate);
  return 2.0 * std::abs(sum) / static_cast<double>(x.size());
}

double Peak(const std::vector<float>& x) {
  double peak = 0.0;
  for (float v : x) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  return peak;
}

TEST(HarmonicTone, PartialsFallAsOneOverKToThePowerOfTheRolloffUpToTheLimit) {
  struct Case {
    int harmonics;
    double maxFrequencyHz, rolloff;
    int expectedPartials;
  };
  const Case cases[] = {
      {0, 1000.0, 1.0, 10}, {5, 8000.0, 1.0, 5}, {0, 650.0, 2.0, 6}, {0, 1e6, 0.5, 198},  // 0.45 x 44.1 kHz
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.harmonics << " harmonics, limit " << c.maxFrequencyHz << " Hz");
    ToneSpec spec;
    spec.frequencyHz = 100.0;
    spec.frames = 4410;  // ten whole cycles at 44.1 kHz
    spec.harmonics = c.harmonics;
    spec.maxFrequencyHz = c.maxFrequencyHz;
    spec.rolloff = c.rolloff;
    spec.amplitude = 0.8;
    const std::vector<float> tone = HarmonicTone(spec);
    ASSERT_EQ(tone.size(), spec.frames);
    EXPECT_NEAR(Peak(tone), 0.8, 1e-6);
    const double first = AmplitudeAt(tone, 100.0, 44100.0);
    for (int k : {2, 3, c.expectedPartials})
      EXPECT_NEAR(AmplitudeAt(tone, 100.0 * k, 44100.0) / first, std::pow(k, -c.rolloff), 1e-4) << "partial " << k;
    EXPECT_NEAR(AmplitudeAt(tone, 100.0 * (c.expectedPartials + 1), 44100.0) / first, 0.0, 1e-4);
  }
}

TEST(HarmonicTone, OnePartialIsASineStartingAtTheGivenPhase) {
  ToneSpec spec;
  spec.frequencyHz = 441.0;
  spec.harmonics = 1;
  spec.amplitude = 0.25;
  spec.startPhase = kPi / 2;  // starts on its peak, so the scaling to the amplitude is exact
  const std::vector<float> tone = HarmonicTone(spec);
  for (size_t n = 0; n < tone.size(); n += 37)
    ASSERT_NEAR(tone[n], 0.25 * std::cos(2.0 * kPi * 441.0 * n / 44100.0), 1e-6) << "frame " << n;
}

// The phase accumulates without drift: a second of a tone with a period of 100 frames still
// repeats exactly at its end.
TEST(HarmonicTone, StaysPeriodicOverASecond) {
  ToneSpec spec;
  spec.frequencyHz = 441.0;
  const std::vector<float> tone = HarmonicTone(spec);
  for (size_t n = tone.size() - 100; n < tone.size(); ++n) ASSERT_NEAR(tone[n], tone[n - 44000], 1e-5) << n;
}

TEST(GlidingTone, HoldsGlidesAndHoldsWithoutABreak) {
  ToneSpec spec;
  spec.frequencyHz = 200.0;
  spec.frames = 44100;
  const std::vector<float> tone = tarvo::test::GlidingTone(spec, 300.0, 11025, 22050);  // glide over 0.25 .. 0.75 s
  const std::vector<PitchFrame> track = PitchTracker(44100).Track(tone);
  EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.0, 0.2), 200.0), 0.0, 0.5);
  EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.8, 1.0), 300.0), 0.0, 0.5);
  // Half-way through the glide the pitch is half-way in cents.
  EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.48, 0.52), 200.0), CentsBetween(300.0, 200.0) / 2, 5.0);
  double previous = 0.0;
  for (const PitchFrame& f : track) {
    ASSERT_TRUE(f.estimate.voiced()) << "at " << f.timeSeconds << " s";
    EXPECT_GE(f.estimate.frequencyHz, previous - 0.01) << "at " << f.timeSeconds << " s";
    previous = f.estimate.frequencyHz;
  }
}

TEST(WhiteNoise, IsBoundedFlatAndRepeatableBySeed) {
  const std::vector<float> noise = tarvo::test::WhiteNoise(100000, 0.5, 42);
  EXPECT_EQ(noise, tarvo::test::WhiteNoise(100000, 0.5, 42));
  EXPECT_NE(noise, tarvo::test::WhiteNoise(100000, 0.5, 43));
  EXPECT_LE(Peak(noise), 0.5);
  const double mean = std::accumulate(noise.begin(), noise.end(), 0.0) / noise.size();
  const double power = std::inner_product(noise.begin(), noise.end(), noise.begin(), 0.0) / noise.size();
  EXPECT_NEAR(mean, 0.0, 0.01);
  EXPECT_NEAR(std::sqrt(power), 0.5 / std::sqrt(3.0), 0.005);  // uniform noise
  // Neighbouring samples are uncorrelated.
  double lagged = 0.0;
  for (size_t n = 1; n < noise.size(); ++n) lagged += static_cast<double>(noise[n]) * noise[n - 1];
  EXPECT_NEAR(lagged / noise.size() / power, 0.0, 0.02);
}

// A soft vowel's few harmonics or a near-sine: exactly the partials given, at their amplitudes.
TEST(HarmonicTone, GivenPartialGainsAreThePartialsItHolds) {
  ToneSpec spec;
  spec.frequencyHz = 441.0;
  spec.partialGains = {1.0, 0.5, 0.3};
  const std::vector<float> tone = HarmonicTone(spec);
  const double fundamental = AmplitudeAt(tone, 441.0, 44100.0);
  EXPECT_NEAR(AmplitudeAt(tone, 882.0, 44100.0) / fundamental, 0.5, 1e-3);
  EXPECT_NEAR(AmplitudeAt(tone, 1323.0, 44100.0) / fundamental, 0.3, 1e-3);
  EXPECT_NEAR(AmplitudeAt(tone, 1764.0, 44100.0) / fundamental, 0.0, 1e-3);
}

// Room tone and rumble: the RMS level asked for, and power falling by 3 dB (pink) or 6 dB (brown)
// an octave, read as the mean power of the components of two octave bands two octaves apart.
TEST(ColouredNoise, HasItsLevelAndFallsByItsSlope) {
  struct Case {
    const char* name;
    std::vector<float> noise;
    double dropDb;  // from 250 - 500 Hz to 1 - 2 kHz
  };
  // A quarter of a second: components 4 Hz apart.
  const Case cases[] = {{"pink", tarvo::test::PinkNoise(11025, 0.01, 7), 6.0},
                        {"brown", tarvo::test::BrownNoise(11025, 0.01, 7), 12.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double power = std::inner_product(c.noise.begin(), c.noise.end(), c.noise.begin(), 0.0) / c.noise.size();
    EXPECT_NEAR(std::sqrt(power), 0.01, 1e-6);
    const auto bandPower = [&](double fromHz) {
      double sum = 0.0;
      for (double hz = fromHz; hz < 2.0 * fromHz; hz += 4.0) sum += std::pow(AmplitudeAt(c.noise, hz, 44100.0), 2.0);
      return sum / fromHz;
    };
    EXPECT_NEAR(10.0 * std::log10(bandPower(250.0) / bandPower(1000.0)), c.dropDb, 1.5);
  }
  EXPECT_EQ(tarvo::test::PinkNoise(1000, 0.1, 3), tarvo::test::PinkNoise(1000, 0.1, 3));
}

TEST(Concatenate, JoinsSegmentsInOrder) {
  const std::vector<float> joined = tarvo::test::Concatenate({{1.0f, 2.0f}, tarvo::test::Silence(3), {}, {4.0f}});
  EXPECT_EQ(joined, (std::vector<float>{1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 4.0f}));
}

}  // namespace

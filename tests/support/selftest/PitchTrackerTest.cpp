#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "TestSignals.h"

using tarvo::test::CentsBetween;
using tarvo::test::HarmonicTone;
using tarvo::test::PitchFrame;
using tarvo::test::PitchTracker;
using tarvo::test::PitchTrackerSettings;
using tarvo::test::ToneSpec;

namespace {

ToneSpec Tone(double hz, double sampleRate, double seconds) {
  ToneSpec spec;
  spec.frequencyHz = hz;
  spec.sampleRate = sampleRate;
  spec.frames = static_cast<size_t>(seconds * sampleRate);
  return spec;
}

TEST(CentsBetween, MeasuresTheIntervalInCents) {
  struct Case {
    double hz, referenceHz, cents;
  };
  const Case cases[] = {
      {440.0, 440.0, 0.0},    {880.0, 440.0, 1200.0},   {220.0, 440.0, -1200.0},
      {440.0 * std::exp2(1.0 / 1200.0), 440.0, 1.0},    {261.6255653, 440.0, -900.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(CentsBetween(c.hz, c.referenceHz), c.cents, 1e-6) << c.hz;
}

// The accuracy the engine tests rely on: on steady harmonic tones across the voice range, the
// median is within 1 cent and no frame is an octave (or any other interval) away.
TEST(PitchTracker, ASteadyHarmonicToneReadsWithinOneCentInEveryFrame) {
  struct Case {
    double hz, sampleRate, maxFrequencyHz, startPhase;
  };
  const Case cases[] = {
      {80.0, 44100, 8000, 0.0},     {80.0, 48000, 8000, 0.0},      {97.3, 44100, 8000, 1.0},
      {146.83, 48000, 8000, 2.0},   {220.0, 44100, 8000, 0.0},     {261.63, 48000, 8000, 0.5},
      {333.3, 44100, 8000, 3.0},    {440.0, 48000, 8000, 0.0},     {523.25, 44100, 8000, 4.0},
      {700.0, 48000, 8000, 0.0},    {987.77, 44100, 8000, 0.0},    {1000.0, 48000, 8000, 5.0},
      // Partials up to 0.45 x the sample rate: the brightest tone the generator makes.
      {110.0, 44100, 22050, 0.0},   {987.77, 44100, 22050, 0.0},   {987.77, 48000, 24000, 0.0},
      // Only the fundamental and its octave: the octave must not be taken for the pitch.
      {196.0, 44100, 400, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.sampleRate << " Hz, partials to " << c.maxFrequencyHz);
    ToneSpec spec = Tone(c.hz, c.sampleRate, 0.3);
    spec.maxFrequencyHz = c.maxFrequencyHz;
    spec.startPhase = c.startPhase;
    const std::vector<PitchFrame> track = PitchTracker(c.sampleRate).Track(HarmonicTone(spec));
    ASSERT_FALSE(track.empty());
    for (const PitchFrame& f : track) {
      ASSERT_TRUE(f.estimate.voiced()) << "at " << f.timeSeconds << " s";
      EXPECT_NEAR(CentsBetween(f.estimate.frequencyHz, c.hz), 0.0, 1.0) << "at " << f.timeSeconds << " s";
    }
    EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.0, 1.0), c.hz), 0.0, 0.2);
  }
}

// Over whole vibrato cycles the median stays at the centre pitch, while the frames follow the swing.
TEST(PitchTracker, AVibratoToneHasItsCentreAsMedianAndItsDepthAsSwing) {
  for (double sampleRate : {44100.0, 48000.0}) {
    SCOPED_TRACE(sampleRate);
    ToneSpec spec = Tone(261.63, sampleRate, 2.0);  // 11 cycles at 5.5 Hz
    spec.vibratoCents = 30.0;
    spec.vibratoRateHz = 5.5;
    const std::vector<PitchFrame> track = PitchTracker(sampleRate).Track(HarmonicTone(spec));
    EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.0, 2.0), spec.frequencyHz), 0.0, 2.0);
    double lowest = 0.0, highest = 0.0;
    for (const PitchFrame& f : track) {
      ASSERT_TRUE(f.estimate.voiced());
      const double cents = CentsBetween(f.estimate.frequencyHz, spec.frequencyHz);
      lowest = std::min(lowest, cents);
      highest = std::max(highest, cents);
    }
    EXPECT_NEAR(lowest, -30.0, 3.0);
    EXPECT_NEAR(highest, 30.0, 3.0);
  }
}

TEST(PitchTracker, SilenceAndNoiseAreUnvoiced) {
  const std::vector<std::vector<float>> signals = {
      tarvo::test::Silence(22050), tarvo::test::WhiteNoise(22050, 0.5, 1), tarvo::test::WhiteNoise(22050, 0.01, 2)};
  for (const auto& signal : signals) {
    const std::vector<PitchFrame> track = PitchTracker(44100).Track(signal);
    ASSERT_FALSE(track.empty());
    for (const PitchFrame& f : track) {
      EXPECT_FALSE(f.estimate.voiced()) << f.estimate.frequencyHz << " Hz at " << f.timeSeconds << " s";
      EXPECT_GT(f.estimate.aperiodicity, 0.5);
    }
    EXPECT_EQ(PitchTracker::MedianHz(track, 0.0, 1.0), 0.0);
  }
}

// Frame times must place a note where it is: voiced frames only where the window overlaps the
// tone, and the median over the tone's span is the tone's pitch.
TEST(PitchTracker, FrameTimesLocateANoteBetweenSilences) {
  const double sampleRate = 44100.0, windowSeconds = 2048 / sampleRate;
  const std::vector<float> signal = tarvo::test::Concatenate(
      {tarvo::test::Silence(22050), HarmonicTone(Tone(392.0, sampleRate, 0.5)), tarvo::test::Silence(22050)});
  const std::vector<PitchFrame> track = PitchTracker(sampleRate).Track(signal);
  for (const PitchFrame& f : track) {
    const bool overlapsTone = f.timeSeconds + windowSeconds / 2 > 0.5 && f.timeSeconds - windowSeconds / 2 < 1.0;
    const bool insideTone = f.timeSeconds - windowSeconds / 2 >= 0.5 && f.timeSeconds + windowSeconds / 2 <= 1.0;
    if (!overlapsTone) {
      EXPECT_FALSE(f.estimate.voiced()) << "at " << f.timeSeconds << " s";
    }
    if (insideTone) {
      EXPECT_TRUE(f.estimate.voiced()) << "at " << f.timeSeconds << " s";
    }
  }
  EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.55, 0.95), 392.0), 0.0, 0.2);
  EXPECT_EQ(PitchTracker::MedianHz(track, 0.0, 0.45), 0.0);
}

TEST(PitchTracker, AWindowShorterThanTheSettingIsUnvoiced) {
  const std::vector<float> tone = HarmonicTone(Tone(220.0, 44100, 0.1));
  const PitchTracker tracker(44100);
  EXPECT_TRUE(tracker.Estimate(tone.data(), 2048).voiced());
  EXPECT_FALSE(tracker.Estimate(tone.data(), 2047).voiced());
}

TEST(PitchTracker, RefusesSettingsItCannotMeet) {
  PitchTrackerSettings tooShort;
  tooShort.minHz = 40.0;  // two periods at 48 kHz are 2400 frames, more than the 2048 of the window
  EXPECT_THROW(PitchTracker(48000, tooShort), std::invalid_argument);
  PitchTrackerSettings inverted;
  inverted.minHz = 500.0;
  inverted.maxHz = 400.0;
  EXPECT_THROW(PitchTracker(44100, inverted), std::invalid_argument);
}

}  // namespace

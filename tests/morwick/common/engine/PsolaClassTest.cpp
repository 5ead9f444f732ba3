// The pitch-correction engine: its sizes and tables, the correction toward the scale, and the
// detector and the synthesis on voice-like harmonic tones, checked with the independent pitch
// tracker of the test support.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureSupport.h"
#include "PitchTracker.h"
#include "PsolaClass.h"
#include "SungVoice.h"
#include "TestSignals.h"
#include "ZBuffer.h"

using tarvo::PsolaClass;
using tarvo::ZBuffer;
using tarvo::test::CentsBetween;
using tarvo::test::Concatenate;
using tarvo::test::HarmonicTone;
using tarvo::test::PitchTracker;
using tarvo::test::Silence;
using tarvo::test::ToneSpec;

namespace {

typedef std::vector<float> Floats;

const float kRate = 44100.0f;
const int kBlock = 512;
const int kLatency = 18359;  // at 44100 Hz and 512-frame blocks
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

std::unique_ptr<PsolaClass> NewEngine(float rate = kRate, int block = kBlock) {
  std::unique_ptr<PsolaClass> engine(new PsolaClass);
  EXPECT_TRUE(engine->SetSampleRateAndBlockSize(rate, block));
  return engine;
}

Floats Tone(double hz, size_t frames, double rate = kRate) {
  ToneSpec spec;
  spec.frequencyHz = hz;
  spec.sampleRate = rate;
  spec.frames = frames;
  return HarmonicTone(spec);
}

// A fixture of raw 16-bit little-endian mono samples, as floats.
Floats ReadVoice(const std::string& name) {
  const std::string bytes = tarvo::test::ReadFixture(name);
  Floats voice(bytes.size() / 2);
  for (size_t k = 0; k < voice.size(); ++k) {
    const auto low = uint8_t(bytes[2 * k]), high = uint8_t(bytes[2 * k + 1]);
    voice[k] = float(int16_t(uint16_t(low | high << 8))) / 32768.0f;
  }
  return voice;
}

struct Stereo {
  Floats left, right;
};

// Feeds the two channels (of equal length) through the engine block by block, the last block
// padded with silence; afterBlock runs after each block.
Stereo Feed(PsolaClass& engine, const Floats& left, const Floats& right, int block = kBlock,
           const std::function<void()>& afterBlock = nullptr) {
  const size_t blocks = (left.size() + block - 1) / block;
  Stereo out;
  Floats in[2] = {left, right};
  for (Floats& channel : in) channel.resize(blocks * block, 0.0f);
  out.left.resize(blocks * block);
  out.right.resize(blocks * block);
  for (size_t b = 0; b < blocks; ++b) {
    float* inputs[2] = {in[0].data() + b * block, in[1].data() + b * block};
    float* outputs[2] = {out.left.data() + b * block, out.right.data() + b * block};
    engine.Process(inputs, outputs, block);
    if (afterBlock) afterBlock();
  }
  return out;
}

Stereo Feed(PsolaClass& engine, const Floats& both) { return Feed(engine, both, both); }

// Median pitch of the output after the latency and a settling time, Hz.
double OutputMedianHz(const Floats& output, double settleSeconds = 0.2) {
  const double from = kLatency / double(kRate) + settleSeconds;
  return PitchTracker::MedianHz(PitchTracker(kRate).Track(output), from, output.size() / double(kRate));
}

float Peak(const Floats& samples, size_t from, size_t to) {
  float peak = 0.0f;
  for (size_t k = from; k < to && k < samples.size(); ++k) peak = std::max(peak, std::fabs(samples[k]));
  return peak;
}

// --- sizes and tables ---

TEST(PsolaClassSizes, TheLatencyIsSixTwentyHertzPeriodsPlusTenBlocks) {
  struct Case {
    float rate;
    int block;
    int latency;
  };
  const Case cases[] = {{44100.0f, 512, 18359}, {48000.0f, 557, 19979}};
  for (const Case& c : cases) EXPECT_EQ(NewEngine(c.rate, c.block)->GetLatency(), c.latency) << c.rate;
}

TEST(PsolaClassSizes, TheCorrectionTimeBecomesTheSmoothingCoefficientPerUpdate) {
  struct Case {
    float milliseconds;
    float coefficient;
  };
  const Case cases[] = {{50.0f, 0.7247729f}, {400.0f, 0.9605616f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {kNaN, 0.0f}};
  std::unique_ptr<PsolaClass> engine = NewEngine();
  for (const Case& c : cases) {
    engine->SetCorrectionTime(c.milliseconds);
    EXPECT_FLOAT_EQ(engine->GetSmoothingCoefficient(), c.coefficient) << c.milliseconds << " ms";
  }
}

TEST(PsolaClassSizes, TheCandidateGridStepsByFiveCentsAndKnowsTheBinsOfEachHarmonic) {
  EXPECT_FLOAT_EQ(PsolaClass::kCandidateStep, 1.0028922558f);
  EXPECT_EQ(PsolaClass::kCandidateCount, 1495);

  std::unique_ptr<PsolaClass> engine = NewEngine();
  EXPECT_EQ(engine->GetCandidateCount(), 889);
  EXPECT_EQ(engine->GetCandidateFrequency(0), 100.0f);
  EXPECT_LE(engine->GetCandidateFrequency(888), 1300.0f);
  EXPECT_EQ(engine->GetHarmonicCount(0), 19);
  const int bins[] = {19, 37, 56, 74, 93};
  for (int h = 1; h <= 5; ++h) EXPECT_EQ(engine->GetHarmonicBin(0, h), bins[h - 1]) << "harmonic " << h;
  // Candidates above half the top frequency have only their fundamental.
  EXPECT_EQ(engine->GetHarmonicCount(888), 1);
  EXPECT_EQ(engine->GetTopHarmonicWeight(888), 1.0f);
  // The top harmonic fades with how far the count reaches past it: 1950 / 100 = 19.5.
  EXPECT_EQ(engine->GetHarmonicBin(0, 19), 353);
  EXPECT_FLOAT_EQ(engine->GetTopHarmonicWeight(0), 0.5f * std::pow(0.8f, 18.0f));
}

TEST(PsolaClassSizes, ThePitchRangeIsHeldToTheRangeTheBuffersAreSizedFor) {
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchRange(10.0f, 3000.0f);
  EXPECT_EQ(engine->GetLowestPitch(), 20.0f);
  EXPECT_EQ(engine->GetHighestPitch(), 1500.0f);
  EXPECT_EQ(engine->GetTopFrequency(), 2250.0f);
  EXPECT_EQ(engine->GetCandidateCount(), PsolaClass::kCandidateCount);
  EXPECT_EQ(engine->GetHarmonicCount(0), PsolaClass::kHarmonicLimit);

  engine->SetPitchRange(kNaN, kNaN);
  EXPECT_EQ(engine->GetLowestPitch(), 20.0f);
  EXPECT_EQ(engine->GetHighestPitch(), 300.0f);
  const int32_t grid = engine->GetCandidateCount();

  // An empty range builds no grid; the last one stays.
  engine->SetPitchRange(500.0f, 200.0f);
  EXPECT_EQ(engine->GetLowestPitch(), 400.0f);
  EXPECT_EQ(engine->GetHighestPitch(), 300.0f);
  EXPECT_EQ(engine->GetCandidateCount(), grid);
}

TEST(PsolaClassSizes, SizesThatCannotBeBuiltAreRefusedAndTheEngineOutputsSilence) {
  struct Case {
    float rate;
    int block;
  };
  const Case cases[] = {{0.0f, 512}, {-44100.0f, 512}, {kNaN, 512}, {kInfinity, 512}, {44100.0f, 0}};
  for (const Case& c : cases) {
    PsolaClass engine;
    EXPECT_FALSE(engine.SetSampleRateAndBlockSize(c.rate, c.block)) << c.rate << " Hz, " << c.block;
    Floats left(kBlock, 1.0f), right(kBlock, 1.0f);
    float* io[2] = {left.data(), right.data()};
    engine.Process(io, io, kBlock);
    EXPECT_EQ(Peak(left, 0, kBlock) + Peak(right, 0, kBlock), 0.0f) << c.rate << " Hz, " << c.block;
  }
}

TEST(PsolaClassSizes, SettingTheSameSampleRateKeepsTheSignalRunning) {
  const Floats tone = Tone(220.0, 40 * kBlock);
  std::unique_ptr<PsolaClass> plain = NewEngine(), touched = NewEngine();
  const Stereo expected = Feed(*plain, tone);
  int blocks = 0;
  const Stereo actual = Feed(*touched, tone, tone, kBlock, [&] {
    if (++blocks == 20) {
      EXPECT_TRUE(touched->SetSampleRate(kRate));
    }
  });
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.right, expected.right);
}

// --- correction toward the scale ---

// Reference 440 Hz, the major scale (2, 4, 5, 7, 9, 11 and the tonic), correction time 0, so the
// answer is the target ratio itself.
class PsolaClassCorrection : public ::testing::Test {
 protected:
  PsolaClassCorrection() {
    engine.SetReferencePitch(440.0f);
    engine.SetCorrectionTime(0.0f);
  }
  PsolaClass engine;
};

TEST_F(PsolaClassCorrection, TheVoiceIsMovedToTheNearestScaleToneOrTonic) {
  struct Case {
    float pitch;
    float voicing;
    float ratio;
  };
  const Case cases[] = {
      {440.0f, 1.0f, 1.0f},         {880.0f, 1.0f, 1.0f},        {220.0f, 1.0f, 1.0f},
      {110.0f, 1.0f, 1.0f},         {450.0f, 1.0f, 0.9777778f},  // down to the tonic
      {480.0f, 1.0f, 1.0289235f},   // up to tone 2, nearer than the tonic
      {430.0f, 1.0f, 1.0232558f},   // the upper tonic beats tone 11 of the octave below
      {1000.0f, 1.0f, 0.9877666f},  // tone 2 two octaves up
      {450.0f, 0.0f, 1.0f},         // unvoiced: no correction
      {450.0f, 0.25f, 0.9777778f},  // any voicing above 0 corrects
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(engine.CorrectionRatio(c.pitch, c.voicing), c.ratio) << c.pitch << " Hz, voicing " << c.voicing;
}

TEST_F(PsolaClassCorrection, IgnoredNotesAreJudgedByTheInputsNearestSemitone) {
  // No flag buffer yet: no note is ignored.
  EXPECT_FLOAT_EQ(engine.CorrectionRatio(450.0f, 1.0f), 0.9777778f);

  ZBuffer flags(12, "ignoredNotes");
  engine.SetIgnoredNotes(&flags);
  EXPECT_FLOAT_EQ(engine.CorrectionRatio(450.0f, 1.0f), 0.9777778f);
  flags.GetData()[0] = 1.0f;
  EXPECT_FLOAT_EQ(engine.CorrectionRatio(450.0f, 1.0f), 1.0f);
  // 465 Hz aims at the tonic but lies nearest semitone 1, which is not ignored.
  EXPECT_FLOAT_EQ(engine.CorrectionRatio(465.0f, 1.0f), 440.0f / 465.0f);
  flags.GetData()[1] = 1.0f;
  EXPECT_FLOAT_EQ(engine.CorrectionRatio(465.0f, 1.0f), 1.0f);

  engine.SetIgnoredNotes(nullptr);
  EXPECT_FLOAT_EQ(engine.CorrectionRatio(450.0f, 1.0f), 0.9777778f);
}

TEST_F(PsolaClassCorrection, TheRatioGlidesTowardsItsTargetByTheCoefficientAtEveryCall) {
  engine.SetCorrectionTime(50.0f);
  engine.SetCorrectionEnabled(true);
  const double c = engine.GetSmoothingCoefficient();
  const double target = 440.0 / 450.0;
  for (int m = 1; m <= 12; ++m) {
    const float ratio = engine.CorrectionRatio(450.0f, 1.0f);
    EXPECT_NEAR(ratio, target + (1.0 - target) * std::pow(c, m), 1e-6) << "after " << m << " calls";
  }
  EXPECT_LT(engine.GetCorrectionCents(), -1.0f);

  // Switching correction on or off restarts from no correction.
  engine.SetCorrectionEnabled(false);
  EXPECT_EQ(engine.GetCorrectionCents(), 0.0f);
  engine.CorrectionRatio(450.0f, 1.0f);
  engine.SetCorrectionEnabled(true);
  EXPECT_EQ(engine.GetCorrectionCents(), 0.0f);
}

TEST_F(PsolaClassCorrection, AReferencePitchThatIsNotAboveZeroFallsBackTo440Hz) {
  for (float hertz : {0.0f, -5.0f, kNaN}) {
    engine.SetReferencePitch(500.0f);
    engine.SetReferencePitch(hertz);
    EXPECT_EQ(engine.GetReferencePitch(), 440.0f) << hertz;
    EXPECT_FLOAT_EQ(engine.CorrectionRatio(450.0f, 1.0f), 0.9777778f) << hertz;
  }
}

// An infinite reference makes the position within the octave undefined; it used to pick an ignore
// flag far outside the buffer. Now such a pitch aims at no correction.
TEST_F(PsolaClassCorrection, AReferenceTooFarFromThePitchForAnOctaveAimsAtNoCorrection) {
  ZBuffer flags(12, "ignoredNotes");
  engine.SetIgnoredNotes(&flags);
  for (float hertz : {kInfinity, 1e-45f}) {
    engine.SetReferencePitch(hertz);
    EXPECT_EQ(engine.CorrectionRatio(450.0f, 1.0f), 1.0f) << hertz;
  }
}

// --- pitch detection ---

TEST(PsolaClassDetection, ASteadyHarmonicToneIsDetectedWithinFiveCents) {
  struct Case {
    double hz;
    float rate;
    int block;
  };
  const Case cases[] = {{110.0, 44100.0f, 512}, {220.0, 44100.0f, 512}, {450.0, 44100.0f, 512},
                        {600.0, 44100.0f, 512}, {300.0, 48000.0f, 557}};
  for (const Case& c : cases) {
    std::unique_ptr<PsolaClass> engine = NewEngine(c.rate, c.block);
    const Floats tone = Tone(c.hz, 12 * c.block, c.rate);
    Feed(*engine, tone, tone, c.block);
    EXPECT_NEAR(CentsBetween(engine->GetDetectedPitch(), c.hz), 0.0, 5.0) << c.hz << " Hz at " << c.rate;
  }
}

// Where a candidate's harmonic count drops by one (top frequency / count, in the default range
// 1950 / 9 ... 1950 / 4 Hz), the candidate just above the step used to lose its top harmonic's
// whole weight to the one below, whose extra harmonic still lay on the voice's peak: voices up to
// about 25 cents above 219.7, 247.1, 282.4, 329.5, 395.4 and 494.3 Hz were read 10 to 46 cents
// flat and corrected to the wrong pitch. Now they are read within 2 cents and corrected onto the
// nearest semitone within 3 cents.
TEST(PsolaClassDetection, VoicesBesideAHarmonicCountStepAreReadAndCorrectedInTune) {
  const double steps[] = {219.7, 247.1, 282.4, 329.5, 395.4, 494.3};
  const double offsets[] = {-20.0, -10.0, -5.0, 0.0, 5.0, 10.0, 20.0};  // cents
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  for (double step : steps) {
    for (double cents : offsets) {
      const double hz = step * std::exp2(cents / 1200.0);
      SCOPED_TRACE(testing::Message() << step << " Hz " << cents << " cents (" << hz << " Hz)");
      std::unique_ptr<PsolaClass> engine = NewEngine();
      engine->SetReferencePitch(440.0f);
      engine->SetScale(chromatic, 11);
      engine->SetCorrectionTime(0.0f);
      engine->SetCorrectionEnabled(true);
      const Floats tone = Tone(hz, kLatency + size_t(0.4 * kRate));
      const size_t blocks = tone.size() / kBlock;
      std::vector<double> detected;  // cents off the tone, one per steady block
      int block = 0;
      const Stereo out = Feed(*engine, tone, tone, kBlock, [&] {
        if (++block > 12 && size_t(block) < blocks) detected.push_back(CentsBetween(engine->GetDetectedPitch(), hz));
      });
      std::sort(detected.begin(), detected.end());
      EXPECT_NEAR(detected[detected.size() / 2], 0.0, 2.0) << "detected";

      // The nearest semitone, where the tone is not so near the middle of two that either is.
      const double semitones = 12.0 * std::log2(hz / 440.0);
      if (std::fabs(semitones - std::floor(semitones) - 0.5) < 0.1) continue;
      const double target = 440.0 * std::exp2(std::round(semitones) / 12.0);
      EXPECT_NEAR(CentsBetween(OutputMedianHz(out.left, 0.15), target), 0.0, 3.0) << "corrected";
    }
  }
}

// A sung vowel with a weak fundamental: partials of flat slope through three formants (80 Hz wide
// unless given, plus a small floor), with a vibrato at 3 Hz (100 cents unless given). In the test
// below the formants lift every second partial of these voices above its neighbours, so the
// octave choice, which moves up when only a candidate's even harmonics sound, read them an octave
// high in up to all of their frames. The odd partials stand above the band half a harmonic away,
// as a voice's own harmonics do; now no frame is read an octave or more off.
Floats Vowel(double hz, const double (&formants)[3], size_t frames, std::vector<double>& pitch,
             double bandwidthHz = 80.0, double vibratoCents = 100.0) {
  Floats out(frames, 0.0f);
  pitch.resize(frames);
  std::vector<double> phases(64, 0.0);
  for (size_t n = 0; n < frames; ++n) {
    pitch[n] = hz * std::exp2(vibratoCents / 1200.0 * std::sin(2.0 * M_PI * 3.0 * double(n) / kRate));
    double sample = 0.0;
    for (int k = 1; k < 64 && k * pitch[n] < 8000.0; ++k) {
      double amplitude = 0.02;
      for (int f = 0; f < 3; ++f)
        amplitude += 1.0 / (1.0 + std::pow((k * pitch[n] - formants[f]) / bandwidthHz, 2.0)) / (f + 1);
      phases[k] += 2.0 * M_PI * k * pitch[n] / kRate;
      sample += amplitude * std::sin(phases[k]);
    }
    out[n] = float(0.1 * sample);
  }
  return out;
}

TEST(PsolaClassDetection, VowelsWhoseEvenPartialsStandOutAreNotReadAnOctaveHigh) {
  struct Case {
    double hz;
    double formants[3];
  };
  const Case cases[] = {{282.0, {850.0, 1200.0, 2800.0}}, {282.0, {600.0, 1700.0, 2700.0}},
                        {252.0, {500.0, 900.0, 2500.0}}, {225.0, {500.0, 900.0, 2500.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, formants " << c.formants[0] << " " << c.formants[1]);
    std::vector<double> pitch;
    const Floats vowel = Vowel(c.hz, c.formants, 48 * kBlock, pitch);
    std::unique_ptr<PsolaClass> engine = NewEngine();
    int block = 0, octaveOff = 0;
    Feed(*engine, vowel, vowel, kBlock, [&] {
      // The frame's middle lies about a frame's half (600 samples) before the block's end.
      if (++block > 12 && std::fabs(CentsBetween(engine->GetDetectedPitch(), pitch[block * kBlock - 600])) > 600.0)
        ++octaveOff;
    });
    EXPECT_EQ(octaveOff, 0);
  }
}

// Low voices in the default range (73 to 1318 Hz): the frame holds about three periods of a voice
// near 110 Hz, so its harmonics are barely resolved and the band's strongest peaks are the
// formants; a candidate on the first formant won (vowels at 100 and 120 Hz read at their 6th
// harmonic in 28 to 44 of 44 frames). Steady vowels of male pitch, narrow and wide formants:
// after settling, nearly every frame reads within 5 cents and none an octave or more off.
TEST(PsolaClassDetection, MaleVowelsAreReadAtTheirPitchNotAtAFormantsHarmonic) {
  struct Case {
    double hz;
    double formants[3];
    double bandwidthHz;
  };
  const Case cases[] = {{100.0, {650.0, 1100.0, 2500.0}, 120.0}, {110.0, {600.0, 1000.0, 2500.0}, 120.0},
                        {120.0, {700.0, 1200.0, 2600.0}, 120.0}, {130.0, {500.0, 1500.0, 2500.0}, 120.0},
                        {100.0, {650.0, 1100.0, 2500.0}, 250.0}, {110.0, {600.0, 1000.0, 2500.0}, 250.0},
                        {120.0, {700.0, 1200.0, 2600.0}, 250.0}, {130.0, {500.0, 1500.0, 2500.0}, 250.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, formants " << c.formants[0] << " " << c.formants[1] << ", "
                                    << c.bandwidthHz << " Hz wide");
    std::vector<double> pitch;
    const Floats vowel = Vowel(c.hz, c.formants, 60 * kBlock, pitch, c.bandwidthHz, 0.0);
    std::unique_ptr<PsolaClass> engine = NewEngine();
    engine->SetPitchRange(73.0f, 1318.0f);
    int block = 0, frames = 0, octaveOff = 0, offTarget = 0;
    Feed(*engine, vowel, vowel, kBlock, [&] {
      if (++block <= 16) return;
      const double cents = CentsBetween(engine->GetDetectedPitch(), c.hz);
      ++frames;
      if (std::fabs(cents) > 600.0) ++octaveOff;
      if (std::fabs(cents) > 5.0) ++offTarget;
    });
    EXPECT_EQ(octaveOff, 0);
    EXPECT_LE(offTarget, frames / 20) << "of " << frames << " frames";
  }
}

// At the edges of a voiced stretch the frame can hold, beside the voice, a sound periodic at a
// third of it; the candidate at the grid's bottom then takes the voice's harmonics as every third
// of its own and has its 'fundamental' on a peak, so the check for a voice three times higher did
// not fire: after a voice at 222 to 260 Hz alone, an equal mix of it and a tone at its third
// read the third in 3 to 6 of 12 frames. Now none is read an octave or more below the voice. A
// voice that moves to the third is still followed: every frame of it reads the third.
TEST(PsolaClassDetection, AVoiceIsNotReadAtAThirdWhileASoundAtTheThirdJoinsIt) {
  for (double hz : {222.0, 244.0, 260.0}) {
    for (double third : {0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << hz << " Hz, share of the third " << third);
      ToneSpec spec;
      spec.frequencyHz = hz / 3.0;
      spec.frames = 16 * kBlock;
      const Floats low = HarmonicTone(spec);
      Floats edge = Tone(hz, 16 * kBlock);
      for (size_t k = 0; k < edge.size(); ++k) edge[k] = float((1.0 - third) * edge[k] + third * low[k]);
      const Floats line = Concatenate({Tone(hz, 20 * kBlock), edge});
      std::unique_ptr<PsolaClass> engine = NewEngine();
      engine->SetPitchRange(73.0f, 1318.0f);
      const double expected = third < 1.0 ? hz : hz / 3.0;
      int block = 0, frames = 0, octaveOff = 0;
      Feed(*engine, line, line, kBlock, [&] {
        // From the first block whose frame holds the joined sound alone.
        if (++block <= 24) return;
        ++frames;
        if (std::fabs(CentsBetween(engine->GetDetectedPitch(), expected)) > 600.0) ++octaveOff;
      });
      EXPECT_EQ(octaveOff, 0) << "of " << frames << " frames";
    }
  }
}

// The first frame of a voiced stretch holds the end of what came before it and can be read at
// half the new voice; remembered as the voice, it stood against the thirds of the voice read at
// the grid's bottom in the next frames, and the median guard carried the half (107.6 Hz) through
// eight blocks. The fixture is 0.9 s of an espeak-ng female voice (raw 16-bit little-endian mono
// at 44.1 kHz, cut on a block boundary of the whole phrase): a vowel near 250 Hz, a consonant, and
// from 0.46 s a voice gliding from 220 to 236 Hz. The input pitch the synthesis uses follows the
// new voice within a quarter of an octave in every block once its frame holds it.
TEST(PsolaClassDetection, AVoiceAfterAConsonantIsNotCarriedAtHalfItsPitch) {
  const Floats voice = ReadVoice("female-voice-after-a-consonant.s16");
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchRange(73.0f, 1318.0f);
  engine->SetTransposeEnabled(true);
  engine->SetPitchShift(4.0f / 12.0f);
  int block = 0;
  std::vector<int> far;  // blocks whose input pitch lies a quarter of an octave or more off
  Feed(*engine, voice, voice, kBlock, [&] {
    // The readings describe the input about 0.2 s before the block's end: from block 50 (0.58 s)
    // on they describe the new voice.
    if (++block < 50) return;
    if (std::fabs(CentsBetween(engine->GetInputPitch(), 228.0)) > 300.0) far.push_back(block);
  });
  EXPECT_TRUE(far.empty()) << testing::PrintToString(far);
}

// A low voice's harmonics lie closer together than the window's main lobe, so the band shows its
// formants, and the candidate whose harmonics fall best on them can lie a third or a fourth below
// the voice. The fixture is 0.56 s of an espeak-ng male voice (as above): a pause, then from
// 0.1 s a vowel at 91 to 96 Hz, a dip at 0.29 s, and a vowel at 112 to 118 Hz up to 0.53 s. Its
// frames were read at 72 to 75 Hz through the end of the first vowel and the start of the second;
// now every fully voiced block whose frame holds the voice reads it within a quarter of an octave.
TEST(PsolaClassDetection, ALowVoiceIsNotReadAThirdBelowItself) {
  const Floats voice = Concatenate({ReadVoice("male-voice-after-a-pause.s16"), Silence(30 * kBlock)});
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchRange(73.0f, 1318.0f);
  engine->SetTransposeEnabled(true);
  engine->SetPitchShift(4.0f / 12.0f);
  int block = 0, voiced = 0;
  std::vector<int> low;  // fully voiced blocks read more than a quarter of an octave below 91 Hz
  Feed(*engine, voice, voice, kBlock, [&] {
    // The frame analysed at a block's end is the newest 27 ms of the input: blocks 11 to 46 hold
    // the voice alone.
    ++block;
    if (block < 11 || block > 46 || engine->GetFrameRawVoicing(0) < 0.99f) return;
    ++voiced;
    if (CentsBetween(engine->GetDetectedPitch(), 91.0) < -300.0) low.push_back(block);
  });
  EXPECT_GE(voiced, 30);
  EXPECT_TRUE(low.empty()) << testing::PrintToString(low);
}

// A low voice whose every third harmonic stands out, its first formant on the third: the harmonics
// between those lie 5 to 8 dB under the ones beside them, the fundamental 10 to 12 dB under the
// third. On the band only the multiples of three seem to sound, and the octave check takes them for
// a voice a twelfth up; the frame repeats clearly after its own period and not after a third of it.
// Read on the band, 90 Hz was read at 270 Hz in every block, 110 and 130 Hz in some; read at the
// frame's clear period, every block from the second holds the voice within a cent of its pitch.
TEST(PsolaClassDetection, ALowVoiceWhoseEveryThirdHarmonicStandsOutIsReadAtItsOwnPeriod) {
  for (const double hz : {90.0, 110.0, 130.0}) {
    for (const double between : {0.6, 0.7}) {  // the harmonics between the multiples of three, as a share
      SCOPED_TRACE(testing::Message() << hz << " Hz, the harmonics between at " << between);
      ToneSpec spec;
      spec.frequencyHz = hz;
      spec.frames = size_t(kRate);
      spec.maxFrequencyHz = 5000.0;
      for (int k = 1; k <= 30; ++k)
        spec.partialGains.push_back(k % 3 == 0 ? 1.0 / std::sqrt(k / 3.0) : between / std::sqrt(k / 3.0 + 1.0));
      spec.partialGains[0] *= 0.5;
      const Floats tone = HarmonicTone(spec);
      std::unique_ptr<PsolaClass> engine = NewEngine();
      engine->SetPitchRange(73.0f, 1318.0f);
      int block = 0;
      std::vector<std::pair<int, double>> off;  // blocks with no voice (NaN) or away from the pitch, cents
      Feed(*engine, tone, tone, kBlock, [&] {
        if (++block < 2 || size_t(block * kBlock) > tone.size()) return;
        const double cents = CentsBetween(engine->GetDetectedPitch(), hz);
        if (!(engine->GetFrameVoice(0) > 0.0f))
          off.emplace_back(block, kNaN);
        else if (std::fabs(cents) > 1.0)
          off.emplace_back(block, cents);
      });
      EXPECT_TRUE(off.empty()) << testing::PrintToString(off);
    }
  }
}

// On the scores a voice can lose to the candidate an octave below it, which gains from the band
// between the voice's partials: an espeak-ng female voice near 230 Hz read at 100 to 130 Hz in a
// tenth of its frames. On the band only that candidate's even harmonics sound, so the voice is
// read. The fixture is 0.5 s of that voice singing along (raw 16-bit little-endian mono at
// 44.1 kHz); no frame that holds a voice is read below 150 Hz.
TEST(PsolaClassDetection, AFemaleVoiceIsNotReadAnOctaveBelowItself) {
  const Floats voice = ReadVoice("female-voice-singing-along.s16");
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchRange(73.0f, 1318.0f);
  int block = 0, voiced = 0;
  std::vector<int> low;  // blocks whose frame holds a voice read below 150 Hz
  Feed(*engine, voice, voice, kBlock, [&] {
    ++block;
    if (engine->GetFrameVoice(0) <= 0.0f) return;
    ++voiced;
    if (engine->GetDetectedPitch() < 150.0f) low.push_back(block);
  });
  EXPECT_GE(voiced, 20);
  EXPECT_TRUE(low.empty()) << testing::PrintToString(low);
}

// A low male voice falling into creak: from 0.72 s of the fixture its pulses come 60 to 64 times a
// second, below the default range. In its long frames the band can read a frame of the creak a
// fifth below a voice that the smoothed band still holds, at 77 Hz, and the frame repeated well
// enough there to be taken for a voice, so the grains were placed at that period and the output
// jumped four semitones for a block. Now no frame of the creak is taken for a voice at 75 Hz or
// above. The fixture is 1.3 s of an espeak-ng male voice (raw 16-bit little-endian mono at 44.1 kHz).
TEST(PsolaClassDetection, ACreakBelowTheRangeIsNotTakenForAVoiceAFifthBelowTheLast) {
  const Floats voice = ReadVoice("male-voice-into-creak.s16");
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchRange(73.0f, 1318.0f);
  int block = 0;
  std::vector<int> high;  // blocks of the creak whose frame holds a voice read at 75 Hz or above
  Feed(*engine, voice, voice, kBlock, [&] {
    // The frame analysed at a block's end is centred 14 ms before it: from block 63 on it holds
    // the creak.
    if (++block < 63) return;
    if (engine->GetFrameVoice(0) > 0.0f && engine->GetDetectedPitch() >= 75.0f) high.push_back(block);
  });
  EXPECT_TRUE(high.empty()) << testing::PrintToString(high);
}

// "Male (D2 - B4)" looked only up to 741 Hz. In its frames of two 73 Hz periods a male voice's
// harmonics are not parted and its first formant stands out, and on so short a band the scores read
// the voice at the third harmonic that lies on the formant: in 16 frames of the first fixture 255 to
// 268 Hz where the default range read the voice at 85 to 89 Hz, and the correction was taken from
// the third. A range's band now holds as many harmonics of its lowest pitch as the lowest range's
// does (up to the default range's top), and no frame that both read as a voice reads a multiple of the default
// range's pitch: under the preset, and under a range between the presets, where a band of 1.5
// times 400 Hz read a voice going into a creak at a harmonic on its formant. The first fixture is
// 1.1 s of an espeak-ng male voice ("-v en+m4 -s 90 -p 35", raw 16-bit little-endian mono at
// 44.1 kHz); the second is the one falling into creak above. The third, 1.6 s of "-v en+m4 -s 140
// -p 20", a deeper voice, shows a multiple on the input read-out under "Male" in some 100 blocks
// where the band holds 22.5 harmonics of 73 Hz instead of 24.75 (1642 Hz instead of 1807).
TEST(PsolaClassDetection, AMaleVoiceIsReadUnderMaleAtThePitchTheDefaultRangeReads) {
  const struct {
    const char* fixture;
    float lowHz, highHz;
  } rows[] = {
      {"male-voice-read-at-its-third.s16", 73.0f, 494.0f},
      {"male-voice-into-creak.s16", 73.0f, 494.0f},
      {"male-voice-read-at-its-third.s16", 80.0f, 400.0f},
      {"male-voice-into-creak.s16", 80.0f, 400.0f},
      {"male-voice-deep-and-slow.s16", 73.0f, 494.0f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fixture << " under " << row.lowHz << " to " << row.highHz << " Hz");
    const Floats voice = ReadVoice(row.fixture);
    std::unique_ptr<PsolaClass> male = NewEngine(), normal = NewEngine();
    male->SetPitchRange(row.lowHz, row.highHz);
    normal->SetPitchRange(73.0f, 1318.0f);
    Floats in = voice;
    in.resize((in.size() / kBlock) * kBlock);
    Floats out[2] = {Floats(kBlock), Floats(kBlock)};
    // Blocks whose frame Male reads at 1.8 times Normal's pitch or above, and (negative) blocks
    // whose input read-out, the pitch the correction aims from, shows that.
    std::vector<int> multiples;
    for (size_t b = 0; b < in.size() / kBlock; ++b) {
      float* inputs[2] = {in.data() + b * kBlock, in.data() + b * kBlock};
      float* outputs[2] = {out[0].data(), out[1].data()};
      male->Process(inputs, outputs, kBlock);
      normal->Process(inputs, outputs, kBlock);
      if (male->GetFrameVoice(0) > 0.0f && normal->GetFrameVoice(0) > 0.0f &&
          male->GetDetectedPitch() >= 1.8f * normal->GetDetectedPitch())
        multiples.push_back(int(b));
      if (male->GetInputPitch() >= 1.8f * normal->GetInputPitch()) multiples.push_back(-int(b));
    }
    EXPECT_TRUE(multiples.empty()) << testing::PrintToString(multiples);
  }
}

// In the default range (73 to 1318 Hz, the band up to 1977 Hz) a voice above 988 Hz has its
// fundamental alone in the band, and that one peak spreads the band no more than noise: such
// voices read unvoiced (voicing 0 in most frames), so after a lower note the detector kept the
// lower note's pitch. Now they read voiced and the pitch follows them; noise still reads unvoiced.
TEST(PsolaClassDetection, AVoiceWithOnlyItsFundamentalInTheBandReadsVoicedAndIsFollowed) {
  for (double hz : {1010.0, 1100.0, 1175.0, 1250.0, 1318.0}) {
    SCOPED_TRACE(testing::Message() << hz << " Hz");
    std::unique_ptr<PsolaClass> engine = NewEngine();
    engine->SetPitchRange(73.0f, 1318.0f);
    const Floats line = Concatenate({Tone(220.0, 20 * kBlock), Tone(hz, 30 * kBlock)});
    int block = 0;
    std::vector<double> detected, voicing;  // once the frame holds the high tone alone
    Feed(*engine, line, line, kBlock, [&] {
      if (++block > 26) {
        detected.push_back(CentsBetween(engine->GetDetectedPitch(), hz));
        voicing.push_back(engine->GetFrameRawVoicing(0));
      }
    });
    std::sort(detected.begin(), detected.end());
    std::sort(voicing.begin(), voicing.end());
    EXPECT_NEAR(detected[detected.size() / 2], 0.0, 2.0);
    EXPECT_GT(voicing[voicing.size() / 2], 0.5);
  }
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchRange(73.0f, 1318.0f);
  const Floats noise = tarvo::test::WhiteNoise(40 * kBlock, 0.3, 11);
  std::vector<double> voicing;
  Feed(*engine, noise, noise, kBlock, [&] { voicing.push_back(engine->GetFrameRawVoicing(0)); });
  std::sort(voicing.begin(), voicing.end());
  EXPECT_LT(voicing[voicing.size() / 2], 0.1) << "noise";
}

TEST(PsolaClassDetection, SilenceHoldsTheLastPitchAndHoldsItsFramesVoiced) {
  std::unique_ptr<PsolaClass> engine = NewEngine();
  // The tone dies away by 80 dB over four blocks, as a voice ends, then two blocks of silence
  // clear the analysis frame.
  Floats tone = Tone(220.0, 16 * kBlock);
  for (size_t k = 12 * kBlock; k < tone.size(); ++k)
    tone[k] *= std::pow(10.0f, -4.0f * float(k - 12 * kBlock) / float(4 * kBlock));
  Feed(*engine, Concatenate({tone, Silence(2 * kBlock)}));
  const float pitch = engine->GetDetectedPitch();
  EXPECT_NEAR(CentsBetween(pitch, 220.0), 0.0, 5.0);

  Feed(*engine, Silence(6 * kBlock));
  EXPECT_EQ(engine->GetDetectedPitch(), pitch);
  EXPECT_EQ(engine->GetTonality(), 0.0f);
  EXPECT_EQ(engine->GetFramePeriod(0), kRate / pitch);
  EXPECT_EQ(engine->GetFrameRawVoicing(0), 0.0f);
  // Four frames back the guard has raised the silent frame's voicing; the raw voicing stays 0.
  EXPECT_EQ(engine->GetFrameVoicing(4), 0.75f);
  EXPECT_EQ(engine->GetFrameRawVoicing(4), 0.0f);
}

TEST(PsolaClassDetection, AnOctaveGlitchIsReplacedByTheMedianOfTheNineFramesAroundIt) {
  const Floats signal = Concatenate({Tone(220.0, 20 * kBlock), Tone(440.0, 2 * kBlock), Tone(220.0, 12 * kBlock)});
  std::unique_ptr<PsolaClass> engine = NewEngine();
  const double steadyPeriod = kRate / 220.0;
  float highestDetected = 0.0f;
  float worstRepairedCents = 0.0f;
  int blocks = 0;
  Feed(*engine, signal, signal, kBlock, [&] {
    highestDetected = std::max(highestDetected, engine->GetDetectedPitch());
    // The frame four back has been through the guard, with eight steady neighbours at most.
    if (++blocks >= 12) {
      const float cents = float(std::fabs(CentsBetween(steadyPeriod, engine->GetFramePeriod(4))));
      worstRepairedCents = std::max(worstRepairedCents, cents);
    }
  });
  EXPECT_NEAR(CentsBetween(highestDetected, 440.0), 0.0, 50.0) << "the detector saw the octave";
  EXPECT_LT(worstRepairedCents, 100.0f) << "the guard left a frame an octave off";
}

// The voice is on the left. The reference names the channel analysed, whatever the other holds or
// held before: a right channel that had held nothing but zeros while the left sounded was once
// skipped for the left, so "Right" corrected the left by its own pitch until the right first
// sounded, and a passage came out differently after other passages. The one-channel form fills
// both rings with its one channel, which every reference reads.
TEST(PsolaClassDetection, TheReferenceChannelChoosesTheChannelOrTheSumThatIsAnalysed) {
  enum Right { kZeros, kClickFirst, kOneChannel };
  struct Case {
    short channel;
    Right right;
    bool hearsTheVoice;
  };
  const Case cases[] = {{0, kZeros, true},      {1, kZeros, false},      {2, kZeros, true},
                        {7, kZeros, true},      {-1, kZeros, true},      {0, kClickFirst, true},
                        {1, kClickFirst, false}, {2, kClickFirst, true}, {0, kOneChannel, true},
                        {1, kOneChannel, true},  {2, kOneChannel, true}};
  const Floats tone = Tone(220.0, 12 * kBlock);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << ", right " << int(c.right));
    Floats right = Silence(tone.size());
    if (c.right == kClickFirst) right[0] = 0.5f;  // long before the last frame analysed
    std::unique_ptr<PsolaClass> engine = NewEngine();
    engine->SetReferenceChannel(c.channel);
    Floats in[2] = {tone, right}, out[2] = {Floats(kBlock), Floats(kBlock)};
    for (size_t b = 0; b < tone.size() / kBlock; ++b) {
      float* inputs[2] = {in[0].data() + b * kBlock, in[1].data() + b * kBlock};
      float* outputs[2] = {out[0].data(), out[1].data()};
      if (c.right == kOneChannel)
        engine->ProcessMono(inputs, outputs, kBlock);
      else
        engine->Process(inputs, outputs, kBlock);
    }
    EXPECT_EQ(engine->GetFrameRawVoicing(0), c.hearsTheVoice ? 1.0f : 0.0f);
    if (c.hearsTheVoice) {
      EXPECT_NEAR(CentsBetween(engine->GetDetectedPitch(), 220.0), 0.0, 5.0);
    }
  }
}

// --- where the input holds no voice ---

// Frames without a voice were corrected like a voice: the median guard holds the voicing of silent
// and unvoiced frames at 0.75, and the pitch read holds its last value. So silence before the first
// note was moved to the note nearest the period the histories start with (186 Hz in the default
// range, +90 cents in C major), and noise by whatever pitch it held or read: breath, whose band
// rises over the hiss's high-pass, reads as voiced at pitches of its own. Now a mark whose frame
// does not repeat after its period aims at no correction, as a mark of voicing 0 does, and the
// pitch read holds where the last voice left it.

// The default range, C major, correction at once.
std::unique_ptr<PsolaClass> CorrectingInCMajor() {
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchRange(73.0f, 1318.0f);
  engine->SetReferencePitch(261.6256f);
  engine->SetCorrectionTime(0.0f);
  engine->SetCorrectionEnabled(true);
  return engine;
}

TEST(PsolaClassNoVoice, SilenceBeforeTheFirstVoiceIsNotCorrected) {
  std::unique_ptr<PsolaClass> engine = CorrectingInCMajor();
  // Twenty blocks of silence, then a voice 39 cents above A4. A mark reads the frame analysed about
  // 17 blocks before it, so the marks of the first 36 blocks or so read the silence.
  const Floats line = Concatenate({Silence(20 * kBlock), Tone(450.0, 40 * kBlock)});
  int block = 0;
  std::vector<double> silent;  // the correction meter, cents
  Feed(*engine, line, line, kBlock, [&] {
    if (++block <= 34) silent.push_back(engine->GetCorrectionCents());
  });
  for (size_t b = 0; b < silent.size(); ++b) EXPECT_LE(std::fabs(silent[b]), 10.0) << "block " << b + 1;
  EXPECT_NEAR(engine->GetCorrectionCents(), CentsBetween(440.0, 450.0), 2.0) << "the voice is corrected";
}

TEST(PsolaClassNoVoice, NoiseAloneComesOutAsItWentIn) {
  struct Case {
    const char* noise;
    Floats samples;
  };
  const size_t frames = kLatency + 80 * kBlock;
  const Case cases[] = {{"breath", tarvo::test::BreathNoise(frames, 0.1, 5)},
                        {"white noise", tarvo::test::WhiteNoise(frames, 0.1, 6)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noise);
    std::unique_ptr<PsolaClass> engine = CorrectingInCMajor();
    const Stereo out = Feed(*engine, c.samples);
    // Not moved, the noise comes out delayed by the latency; moved by even a few cents, it no
    // longer lines up with its input.
    double error = 0.0, energy = 0.0;
    for (size_t k = kLatency; k < c.samples.size(); ++k) {
      error += std::pow(double(out.left[k]) - double(c.samples[k - kLatency]), 2.0);
      energy += std::pow(double(c.samples[k - kLatency]), 2.0);
    }
    EXPECT_LT(error / energy, 0.01);
    EXPECT_EQ(engine->GetCorrectionCents(), 0.0f);
  }
}

// Quiet room tone and rumble: noise that changes slowly correlates highly with itself one period of
// a low voice later, so brown noise at -40 dB full scale was read as a voice near 70 to 130 Hz in a
// third of its blocks, and the correction moved it. Now it repeats there no better than it stays
// alike over the shorter lags, and at most one block in twenty reads a voice or moves it by more
// than 5 cents.
TEST(PsolaClassNoVoice, QuietRoomToneAndRumbleAreNotReadAsAVoice) {
  struct Case {
    const char* noise;
    Floats samples;
  };
  const size_t frames = size_t(5 * kRate);
  const Case cases[] = {{"pink at -60 dB", tarvo::test::PinkNoise(frames, 0.001, 11)},
                        {"pink at -40 dB", tarvo::test::PinkNoise(frames, 0.01, 12)},
                        {"brown at -60 dB", tarvo::test::BrownNoise(frames, 0.001, 13)},
                        {"brown at -40 dB", tarvo::test::BrownNoise(frames, 0.01, 14)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noise);
    std::unique_ptr<PsolaClass> engine = CorrectingInCMajor();
    int block = 0, blocks = 0, read = 0;
    Feed(*engine, c.samples, c.samples, kBlock, [&] {
      if (++block * kBlock <= kLatency) return;  // the marks are still in the silence before
      ++blocks;
      if (engine->GetFrameVoice(0) > 0.0f || std::fabs(engine->GetCorrectionCents()) > 5.0f) ++read;
    });
    EXPECT_LE(read, blocks / 20) << "of " << blocks << " blocks";
  }
}

// The read-outs show what the marks read and apply: before the first voice the pitches stand at
// the range's middle and the correction at none (the pitches read 0, which no range holds); through
// breath after a voice the pitch holds the voice's last reading and the correction goes back to
// none, the output pitch with it (both stayed at the voice's correction, as if the breath were still
// moved).
// The read-outs stood at the range's middle after every Allocate and every range change before a
// voice, and the output read-out ignored the ratio until the first voice. Now only Reset puts them
// there; they start at 700 Hz, and the output follows the ratio applied at every mark.
TEST(PsolaClassNoVoice, TheReadOutsStartAt700HzAndFollowTheMarksThroughBreath) {
  std::unique_ptr<PsolaClass> engine = CorrectingInCMajor();
  const float middle = 700.0f;
  EXPECT_EQ(engine->GetInputPitch(), middle);
  EXPECT_EQ(engine->GetOutputPitch(), middle);
  // Twenty blocks of silence, a voice 39 cents above A3 for sixty, then breath. A mark reads the
  // frame analysed about 17 blocks before it, so the marks of the first 34 blocks read the silence.
  const Floats line = Concatenate({Silence(20 * kBlock), Tone(225.0, 60 * kBlock),
                                   tarvo::test::BreathNoise(kLatency + 40 * kBlock, 0.1, 5)});
  int block = 0;
  Feed(*engine, line, line, kBlock, [&] {
    ++block;
    if (block <= 34) {
      EXPECT_EQ(engine->GetInputPitch(), middle) << "block " << block;
      EXPECT_EQ(engine->GetOutputPitch(), middle) << "block " << block;
      EXPECT_EQ(engine->GetCorrectionCents(), 0.0f) << "block " << block;
    } else if (block == 70) {
      EXPECT_NEAR(CentsBetween(engine->GetInputPitch(), 225.0), 0.0, 1.0);
      EXPECT_NEAR(engine->GetCorrectionCents(), CentsBetween(220.0, engine->GetInputPitch()), 0.5);
      EXPECT_NEAR(engine->GetOutputPitch(), 220.0f, 0.1f);
    }
  });
  EXPECT_NEAR(CentsBetween(engine->GetInputPitch(), 225.0), 0.0, 1.0) << "the voice's last reading";
  EXPECT_EQ(engine->GetCorrectionCents(), 0.0f);
  EXPECT_EQ(engine->GetOutputPitch(), engine->GetInputPitch());
}

// The marks just before a voice read periods on their way from the one held before (or the one the
// histories start with) to the voice's. Shown at every mark, the input read-out passed through
// pitches that no voice had: 373 Hz before a voice at 300 Hz, 186 Hz between it and one at 130 Hz.
// It holds the pitch of the last mark that held a voice: every block's read-out is 700 Hz, before
// the first voice, or a voice's pitch.
TEST(PsolaClassNoVoice, BetweenVoicesTheInputReadOutHoldsTheLastVoicesPitch) {
  std::unique_ptr<PsolaClass> engine = CorrectingInCMajor();
  const Floats line = Concatenate({Silence(20 * kBlock), Tone(300.0, 40 * kBlock), Silence(40 * kBlock),
                                   Tone(130.0, 40 * kBlock), Silence(kLatency + 8 * kBlock)});
  int block = 0;
  std::vector<std::pair<int, float>> between;  // blocks whose read-out is no voice's pitch
  Feed(*engine, line, line, kBlock, [&] {
    ++block;
    const float read = engine->GetInputPitch();
    if (read != 700.0f && std::fabs(CentsBetween(read, 300.0)) > 2.0 && std::fabs(CentsBetween(read, 130.0)) > 2.0)
      between.emplace_back(block, read);
  });
  EXPECT_TRUE(between.empty()) << testing::PrintToString(between);
}

// Before any voice the input read-out holds its value and the output read-out is it times the ratio
// applied at the marks; a range change and a new rate leave both, and only Reset puts them at the
// range's middle. With a transposition of an octave on, the output read twice the input only once a
// voice had come: it stood at the range's middle.
TEST(PsolaClassNoVoice, RangeAndRateChangesLeaveTheReadOutsAndOnlyResetPutsThemAtTheRangesMiddle) {
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetTransposeEnabled(true);
  engine->SetPitchShift(1.0f);
  engine->SetPitchRange(165.0f, 1318.0f);
  EXPECT_EQ(engine->GetInputPitch(), 700.0f);
  Feed(*engine, Silence(40 * kBlock));
  EXPECT_EQ(engine->GetInputPitch(), 700.0f);
  EXPECT_EQ(engine->GetOutputPitch(), 1400.0f) << "the octave up, at every mark";
  ASSERT_TRUE(engine->SetSampleRate(48000.0f));
  engine->SetPitchRange(73.0f, 494.0f);
  EXPECT_EQ(engine->GetInputPitch(), 700.0f);
  EXPECT_EQ(engine->GetOutputPitch(), 1400.0f);
  engine->Reset();
  EXPECT_EQ(engine->GetInputPitch(), (73.0f + 494.0f) * 0.5f);
  EXPECT_EQ(engine->GetOutputPitch(), (73.0f + 494.0f) * 0.5f);
  EXPECT_EQ(engine->GetDetectedPitch(), (73.0f + 494.0f) * 0.5f);
}

// --- synthesis ---

TEST(PsolaClassSynthesis, WithCorrectionAndTranspositionOffTheOutputIsTheInputDelayedByTheLatency) {
  const Floats left = Tone(220.0, kLatency + 16 * kBlock);
  Floats right(left.size());
  std::transform(left.begin(), left.end(), right.begin(), [](float v) { return -0.7f * v; });
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetPitchShift(1.0f);  // no effect while transposition is off
  const Stereo out = Feed(*engine, left, right);

  EXPECT_EQ(Peak(out.left, 0, kLatency) + Peak(out.right, 0, kLatency), 0.0f);
  const size_t n = left.size() - kLatency - 1;
  float error[3] = {0.0f, 0.0f, 0.0f};  // left at the latency, right at the latency, left one later
  for (size_t k = 0; k < n; ++k) {
    error[0] = std::max(error[0], std::fabs(out.left[k + kLatency] - left[k]));
    error[1] = std::max(error[1], std::fabs(out.right[k + kLatency] - right[k]));
    error[2] = std::max(error[2], std::fabs(out.left[k + kLatency + 1] - left[k]));
  }
  EXPECT_LT(error[0], 0.01f);
  EXPECT_LT(error[1], 0.01f);
  EXPECT_GT(error[2], 0.05f) << "a delay one sample off would be indistinguishable";
}

TEST(PsolaClassSynthesis, A450HzToneWithCorrectionOnComesOutAt440Hz) {
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetReferencePitch(440.0f);
  engine->SetCorrectionTime(50.0f);
  engine->SetCorrectionEnabled(true);
  const Floats tone = Tone(450.0, kLatency + size_t(0.6 * kRate));
  const Stereo out = Feed(*engine, tone);
  EXPECT_NEAR(CentsBetween(OutputMedianHz(out.left), 440.0), 0.0, 5.0);
  EXPECT_NEAR(CentsBetween(OutputMedianHz(out.right), 440.0), 0.0, 5.0);
  // The meters: the correction moves the detected input pitch onto 440 Hz. The detected pitch
  // lies between the grid's steps and moves by fractions of a cent from frame to frame, which
  // the 50 ms glide follows a little late.
  EXPECT_NEAR(engine->GetOutputPitch(), 440.0f, 0.25f);
  EXPECT_NEAR(engine->GetCorrectionCents(), CentsBetween(440.0, engine->GetInputPitch()), 0.5);
}

// A voice gliding at 600 cents per second, corrected to every semitone at once: the output steps
// from note to note, and within each step it lies on the note. The correction used to compare
// the note with the pitch read a block after the grains it moves (the frames are entered one
// block before their centre), so the output ran about 10 ms ahead of the voice: up glides came
// out 5 cents flat of their notes and down glides 6 to 7 cents sharp. It now reads the pitch
// halfway along each grain's step, and the median offset from the notes is below a cent.
TEST(PsolaClassSynthesis, AGlidingVoiceIsCorrectedOntoItsNotesNotAheadOfThem) {
  struct Case {
    double fromHz, toHz;
  };
  const Case cases[] = {{220.0, 440.0}, {440.0, 220.0}, {300.0, 600.0}, {600.0, 300.0}};
  const size_t glideStart = size_t(0.3 * kRate), glideFrames = size_t(2.0 * kRate);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromHz << " Hz to " << c.toHz << " Hz");
    ToneSpec spec;
    spec.frequencyHz = c.fromHz;
    spec.frames = kLatency + glideStart + glideFrames + size_t(0.3 * kRate);
    const Floats voice = tarvo::test::GlidingTone(spec, c.toHz, glideStart, glideFrames);
    std::unique_ptr<PsolaClass> engine = NewEngine();
    const float chromatic[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    engine->SetScale(chromatic, 11);
    engine->SetReferencePitch(440.0f);
    engine->SetCorrectionTime(0.0f);
    engine->SetCorrectionEnabled(true);
    const Stereo out = Feed(*engine, voice);

    // Signed offsets from the nearest semitone over the glide, but for its first and last 0.1 s.
    const double from = (kLatency + glideStart) / double(kRate) + 0.1;
    const double to = (kLatency + glideStart + glideFrames) / double(kRate) - 0.1;
    std::vector<double> offsets;
    for (const tarvo::test::PitchFrame& frame : PitchTracker(kRate).Track(out.left)) {
      if (frame.timeSeconds < from || frame.timeSeconds > to || !frame.estimate.voiced()) continue;
      const double semitones = CentsBetween(frame.estimate.frequencyHz, 440.0) / 100.0;
      offsets.push_back(100.0 * (semitones - std::round(semitones)));
    }
    ASSERT_GT(offsets.size(), 200u);
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    EXPECT_NEAR(offsets[offsets.size() / 2], 0.0, 2.0);
  }
}

TEST(PsolaClassSynthesis, TranspositionMovesThePitchByItsFactorAndTheFormantShiftDoesNot) {
  struct Case {
    float pitchShift;
    float formantShift;
    double factor;
  };
  const Case cases[] = {{1.0f, 0.0f, 2.0}, {-1.0f, 0.0f, 0.5}, {0.0f, 1.0f, 1.0}, {0.5f, -0.5f, std::sqrt(2.0)}};
  const Floats tone = Tone(220.0, kLatency + size_t(0.5 * kRate));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitchShift << ", formant " << c.formantShift);
    std::unique_ptr<PsolaClass> engine = NewEngine();
    engine->SetTransposeEnabled(true);
    engine->SetPitchShift(c.pitchShift);
    engine->SetFormantShift(c.formantShift);
    const Stereo out = Feed(*engine, tone);
    EXPECT_NEAR(CentsBetween(OutputMedianHz(out.left), 220.0 * c.factor), 0.0, 5.0);
    EXPECT_FLOAT_EQ(engine->GetOutputPitch() / engine->GetInputPitch(), float(c.factor));
  }
}

// Shifts beyond an octave used to make grains longer than the grain buffers, and an infinite
// pitch shift stopped the mark loop from advancing; non-numbers poisoned the marks.
TEST(PsolaClassSynthesis, ShiftsAreHeldToAnOctaveAndNonNumbersAreIgnored) {
  struct Case {
    const char* what;
    std::vector<float> pitchShifts, formantShifts;  // set in this order
    float pitchShift, formantShift;                 // what the engine must apply
  };
  const Case cases[] = {
      {"pitch above an octave", {5.0f}, {}, 1.0f, 0.0f},
      {"infinite pitch", {kInfinity}, {}, 0.0f, 0.0f},
      {"pitch below an octave", {-3.0f}, {}, -1.0f, 0.0f},
      {"pitch not a number", {0.5f, kNaN}, {}, 0.5f, 0.0f},
      {"formant below an octave", {}, {-5.0f}, 0.0f, -1.0f},
      {"formant above an octave", {}, {2.0f}, 0.0f, 1.0f},
      {"infinite formant", {}, {-kInfinity}, 0.0f, 0.0f},
      {"formant not a number", {}, {0.25f, kNaN}, 0.0f, 0.25f},
  };
  const Floats tone = Tone(196.0, 56 * kBlock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<PsolaClass> given = NewEngine(), expected = NewEngine();
    given->SetTransposeEnabled(true);
    expected->SetTransposeEnabled(true);
    for (float octaves : c.pitchShifts) given->SetPitchShift(octaves);
    for (float octaves : c.formantShifts) given->SetFormantShift(octaves);
    expected->SetPitchShift(c.pitchShift);
    expected->SetFormantShift(c.formantShift);
    const Stereo actual = Feed(*given, tone);
    EXPECT_EQ(actual.left, Feed(*expected, tone).left);
    EXPECT_GT(Peak(actual.left, kLatency + 4096, actual.left.size()), 0.1f);
  }
}

TEST(PsolaClassSynthesis, SilenceInGivesSilenceOutAlsoOnFreshlyReallocatedRings) {
  std::unique_ptr<PsolaClass> engine = NewEngine(48000.0f, 557);
  engine->SetCorrectionEnabled(true);
  engine->SetTransposeEnabled(true);
  engine->SetPitchShift(-0.5f);
  const Floats noise = tarvo::test::WhiteNoise(40 * 557, 0.5, 7);
  Feed(*engine, noise, noise, 557);
  // New rings for the new sizes: whatever the memory held before must not be heard.
  ASSERT_TRUE(engine->SetSampleRateAndBlockSize(kRate, kBlock));
  const Stereo out = Feed(*engine, Silence(kLatency + 8 * kBlock));
  EXPECT_EQ(Peak(out.left, 0, out.left.size()), 0.0f);
  EXPECT_EQ(Peak(out.right, 0, out.right.size()), 0.0f);
}

// Lowered formants read each grain slightly past its end. That sample used to be left over from an
// earlier, longer grain, so after a rise in pitch every grain ended in a click, heard even once the
// voice had stopped. Now it reads as silence.
TEST(PsolaClassSynthesis, LoweredFormantsAddNothingOnceTheVoiceHasStopped) {
  std::unique_ptr<PsolaClass> engine = NewEngine();
  engine->SetTransposeEnabled(true);
  engine->SetPitchShift(0.1f);
  engine->SetFormantShift(-1.0f);
  const Floats voice = Concatenate({Tone(110.0, 16 * kBlock), Tone(220.0, 16 * kBlock)});
  const Stereo out = Feed(*engine, Concatenate({voice, Silence(kLatency + 16 * kBlock)}));
  // Grains of the silence start one block and their longest half after the voice has passed.
  const size_t silentFrom = voice.size() + kLatency + 2 * kBlock;
  EXPECT_GT(Peak(out.left, kLatency, voice.size() + kLatency), 0.1f);
  EXPECT_EQ(Peak(out.left, silentFrom, out.left.size()), 0.0f);
  EXPECT_EQ(Peak(out.right, silentFrom, out.right.size()), 0.0f);
}

TEST(PsolaClassSynthesis, ResetSilencesTheOutputUntilNewInputReachesIt) {
  std::unique_ptr<PsolaClass> engine = NewEngine();
  const Floats tone = Tone(220.0, kLatency + 8 * kBlock);
  Feed(*engine, tone);
  engine->Reset();
  EXPECT_EQ(engine->GetInputPitch(), 700.0f);
  EXPECT_EQ(engine->GetCorrectionCents(), 0.0f);
  const Stereo out = Feed(*engine, tone);
  // Grains reach about one period (here 200 samples) before their mark.
  EXPECT_EQ(Peak(out.left, 0, kLatency - 512), 0.0f);
  EXPECT_GT(Peak(out.left, kLatency, out.left.size()), 0.4f);
}

// A host resets the plug-in when play starts, and a region can start in the middle of a note: the
// rings are cleared, so what follows the Reset follows silence. Reset did not count as one, and the
// grains of the note's first block were placed where the marks of the sound before the Reset had
// left them, so the output jumped where the engine took over (by up to 2.6 times the input's
// largest step near it). Now every step of the first 100 ms after the latency stays within 1.5
// times the input's largest within 2 ms, as at any onset.
TEST(PsolaClassSynthesis, ANoteGoingOnAfterAResetStartsWithoutAJump) {
  const Floats phrase = tarvo::tools::Sing(tarvo::tools::ExamplePhrase(), int(kRate));
  for (const double seconds : {0.45, 1.0, 1.55, 2.8, 4.3}) {  // within notes
    SCOPED_TRACE(testing::Message() << "reset at " << seconds << " s");
    const size_t cut = size_t(seconds * kRate);
    std::unique_ptr<PsolaClass> engine = NewEngine();
    engine->SetPitchRange(73.0f, 1318.0f);
    engine->SetCorrectionTime(0.0f);
    engine->SetCorrectionEnabled(true);
    Feed(*engine, Floats(phrase.begin() + long(cut - 24 * kBlock), phrase.begin() + long(cut)));
    engine->Reset();
    const Floats after(phrase.begin() + long(cut), phrase.begin() + long(cut + kLatency + 12 * kBlock));
    const Stereo out = Feed(*engine, after);
    EXPECT_LE(tarvo::test::LargestStepOverTheInputs(after, Floats(out.left.begin() + kLatency, out.left.end()), kRate),
              1.5);
  }
}

// The one-channel form skips the second channel's synthesis; for every analysed channel and
// switch it must give, sample for sample, what the two-channel form gives with the channel beside
// a silent second one, read as the left ("Right" reads the one channel too). Its second input is
// never read. It once filled both rings with the channel, so that the sum ("Stereo") read it 6 dB
// louder than the left: a soft voice was voiced there and left as sung by "Left".
TEST(PsolaClassSynthesis, ProcessMonoGivesTheTwoChannelOutputOfTheChannelBesideASilentOne) {
  struct Row {
    short referenceChannel;
    bool correction, transposition;
    float gain;  // of the voice: 46 dB down, its frames lie where their level gates the voicing
  };
  const float soft = std::pow(10.0f, -46.0f / 20.0f);
  const Row rows[] = {
      {0, false, false, 1.0f}, {0, true, false, 1.0f}, {1, true, false, 1.0f}, {2, true, false, 1.0f},
      {2, true, true, 1.0f},   {2, false, true, 1.0f}, {2, true, false, soft}, {1, true, false, soft},
  };
  ToneSpec glide;
  glide.frequencyHz = 203.0;
  glide.frames = kLatency + 40 * kBlock;
  glide.vibratoCents = 60.0;
  const Floats loud = Concatenate({HarmonicTone(glide), Silence(3 * kBlock), Tone(341.0, 20 * kBlock)});
  for (const Row& row : rows) {
    Floats voice = loud;
    for (float& x : voice) x *= row.gain;
    std::unique_ptr<PsolaClass> engines[2] = {NewEngine(), NewEngine()};
    for (int e = 0; e < 2; ++e) {
      engines[e]->SetReferenceChannel(e == 0 && row.referenceChannel == 1 ? 0 : row.referenceChannel);
      engines[e]->SetCorrectionTime(20.0f);
      engines[e]->SetCorrectionEnabled(row.correction);
      engines[e]->SetTransposeEnabled(row.transposition);
      engines[e]->SetPitchShift(-0.2f);
      engines[e]->SetFormantShift(0.1f);
    }
    const Stereo expected = Feed(*engines[0], voice, Silence(voice.size()));
    Floats ignored(voice.size(), 0.25f);
    Floats left(voice.size()), right(voice.size());
    for (size_t b = 0; b + kBlock <= voice.size(); b += kBlock) {
      float* inputs[2] = {const_cast<float*>(voice.data()) + b, ignored.data() + b};
      float* outputs[2] = {left.data() + b, right.data() + b};
      engines[1]->ProcessMono(inputs, outputs, kBlock);
    }
    const size_t n = voice.size() / kBlock * kBlock;
    const std::string name = "channel " + std::to_string(row.referenceChannel) + ", correction " +
                             std::to_string(row.correction) + ", transposition " + std::to_string(row.transposition) +
                             ", gain " + std::to_string(row.gain);
    EXPECT_TRUE(std::equal(left.begin(), left.begin() + long(n), expected.left.begin())) << name;
    EXPECT_EQ(left, right) << name;
    EXPECT_GT(Peak(left, kLatency, n), 0.3f * row.gain) << name;
  }
}

// A channel that has been silent for longer than the rings hold is left out of the synthesis, as
// the one-channel types' silent second channel is. Its output must stay what the synthesis would
// have made: exact zeros while it is silent, and its voice from the first grain on once it speaks.
// The reference feeds a whisper (1e-30) instead of the silence, which is never left out.
TEST(PsolaClassSynthesis, AChannelLongSilentIsLeftOutWithoutChangingAnyOutput) {
  // A second, a pause of three, two seconds.
  const size_t first = size_t(kRate), pause = size_t(3 * kRate), end = first + pause;
  const Floats left = Tone(220.0, end + 2 * size_t(kRate));
  const Floats right = Concatenate({Tone(294.0, first), Silence(pause), Tone(331.0, 2 * size_t(kRate))});
  Floats whisper = right;
  std::fill(whisper.begin() + long(first), whisper.begin() + long(end), 1e-30f);
  Stereo outputs[2];
  for (int run = 0; run < 2; ++run) {
    std::unique_ptr<PsolaClass> engine = NewEngine();
    engine->SetReferenceChannel(0);
    engine->SetCorrectionEnabled(true);
    engine->SetCorrectionTime(0.0f);
    outputs[run] = Feed(*engine, left, run == 0 ? right : whisper);
  }
  EXPECT_TRUE(outputs[0].left == outputs[1].left) << "the analysed channel is untouched";
  float difference = 0.0f;
  for (size_t k = 0; k < right.size(); ++k)
    difference = std::max(difference, std::fabs(outputs[0].right[k] - outputs[1].right[k]));
  EXPECT_LT(difference, 1e-20f);
  EXPECT_GT(Peak(outputs[0].right, first, first + kLatency), 0.3f) << "the first voice is heard out";
  EXPECT_EQ(Peak(outputs[0].right, first + 2 * kLatency, end + kLatency - 512), 0.0f);
  EXPECT_GT(Peak(outputs[0].right, end + kLatency, right.size()), 0.3f) << "the voice comes back";
}

}  // namespace

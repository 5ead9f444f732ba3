// What the detector reads from the frame's own samples: the period the frame repeats after, where
// in the frame it is read, and whether the frame holds a voice at all. Each case feeds a signal at
// the bay's block size (11.6 ms) through an engine set to one of the bay's pitch ranges and checks
// the detector's readings block by block.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "TestSignals.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::CentsBetween;
using tarvo::test::Concatenate;
using tarvo::test::HarmonicTone;
using tarvo::test::Silence;
using tarvo::test::ToneSpec;

const float kPeriodRate = 44100.0f;

double PeriodNoteHz(int midi) { return 440.0 * std::exp2((midi - 69) / 12.0); }

// A pitch range as the bay hands it to the engine.
struct PeriodRange {
  const char* name;
  float lowHz, highHz;
};
const PeriodRange kPeriodNormal = {"Normal", 73.0f, 1318.0f};
const PeriodRange kPeriodMale = {"Male", 73.0f, 494.0f};
const PeriodRange kPeriodFemale = {"Female", 165.0f, 1318.0f};
const PeriodRange kPeriodLower = {"Lower Register", 20.0f, 330.0f};
const PeriodRange kPeriodUpper = {"Upper Register", 330.0f, 1500.0f};

// What the engine shows after a block.
struct BlockReading {
  size_t fed;          // samples of the signal fed so far
  float detected;      // Hz, held where the frame holds no voice
  float voicing;       // the frame's voicing as detected, 0 to 1
  float voice;         // the frame's voice: 0 where it holds none
  float inputPitch;    // the input read-out, Hz
};

// The readings of `signal` fed through an engine set to `range`, correcting chromatically at once,
// block by block (the last block padded with silence).
std::vector<BlockReading> ReadingsOf(const PeriodRange& range, std::vector<float> signal) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  const int block = int(kPeriodRate * 0.0116f + 0.5f);
  PsolaClass engine;
  EXPECT_TRUE(engine.SetSampleRateAndBlockSize(kPeriodRate, block));
  engine.SetPitchRange(range.lowHz, range.highHz);
  engine.SetScale(chromatic, 11);
  engine.SetCorrectionTime(0.0f);
  engine.SetCorrectionEnabled(true);
  const size_t blocks = (signal.size() + size_t(block) - 1) / size_t(block);
  signal.resize(blocks * size_t(block), 0.0f);
  std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  std::vector<BlockReading> readings;
  for (size_t b = 0; b < blocks; ++b) {
    float* inputs[2] = {signal.data() + b * size_t(block), signal.data() + b * size_t(block)};
    float* outputs[2] = {left.data(), right.data()};
    engine.Process(inputs, outputs, block);
    readings.push_back(BlockReading{(b + 1) * size_t(block), engine.GetDetectedPitch(), engine.GetFrameRawVoicing(0),
                                    engine.GetFrameVoice(0), engine.GetInputPitch()});
  }
  return readings;
}

// The analysed frame: the newest two of the range's longest periods, samples.
size_t FrameLength(const PeriodRange& range) { return 2 * size_t(kPeriodRate / range.lowHz); }

ToneSpec PeriodTone(double hz, double seconds, std::vector<double> partials = {}) {
  ToneSpec spec;
  spec.frequencyHz = hz;
  spec.frames = size_t(seconds * kPeriodRate);
  spec.partialGains = std::move(partials);
  return spec;
}

// The first of the frame's correlation peaks that it repeats after decides its period. A voice
// joined by a soft sound an octave below it (a subharmonic 8 to 10 dB under the voice's
// fundamental) repeats after the voice's period, and better still after the sound's: taken where
// it repeated best, every frame of these tones was read at the sound, an octave below the voice.
// Now the frame's reading is the voice's period, and the band tells which of the two is the
// voice: once the frame is full, no frame is read more than 50 cents from the voice.
TEST(PsolaClassFramePeriod, AVoiceJoinedByASoftSoundAnOctaveBelowIsReadAtTheVoice) {
  const struct {
    double voiceHz;
    double sound;  // the sound's amplitude, the voice's fundamental's 1
  } rows[] = {{220.0, 0.4}, {300.0, 0.4}, {600.0, 0.3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.voiceHz << " Hz with a sound at " << row.sound << " an octave below");
    // Partials of the sound's pitch: the sound's own, then the voice's k-th harmonic (1/k) at 2k.
    std::vector<double> partials(size_t(2.0 * 8000.0 / row.voiceHz), 0.0);
    partials[0] = row.sound;
    for (size_t k = 1; 2 * k <= partials.size(); ++k) partials[2 * k - 1] = 1.0 / double(k);
    const std::vector<BlockReading> readings =
        ReadingsOf(kPeriodNormal, HarmonicTone(PeriodTone(0.5 * row.voiceHz, 0.5, partials)));
    for (const BlockReading& r : readings) {
      if (r.fed < FrameLength(kPeriodNormal) || r.fed > size_t(0.5 * kPeriodRate)) continue;
      ASSERT_NEAR(CentsBetween(r.detected, row.voiceHz), 0.0, 50.0) << "after " << r.fed << " samples";
    }
  }
}

// Rumble far below any voice (wind or handling noise, 15 to 18 Hz) changes so slowly that a frame
// of the female range stays alike over every lag it holds, and repeats after a lag inside the range
// no better than it stays alike over the lags before it (the aperiodicity). Where that likeness was
// averaged up to lags near half the frame, whose correction by the window's own correlation is too
// small to trust, it came out lower, and a 15 Hz rumble was read as a voice in 13 of 87 blocks and
// corrected. The average stops at a quarter of the frame: no block reads a voice.
TEST(PsolaClassFramePeriod, RumbleFarBelowTheRangeIsNotReadAsAVoice) {
  for (const double hz : {15.0, 18.0}) {
    SCOPED_TRACE(testing::Message() << hz << " Hz under " << kPeriodFemale.name);
    const std::vector<BlockReading> readings = ReadingsOf(kPeriodFemale, HarmonicTone(PeriodTone(hz, 1.0, {1.0})));
    std::vector<size_t> voiced;
    for (size_t b = 0; b < readings.size(); ++b)
      if (readings[b].voice > 0.0f) voiced.push_back(b);
    EXPECT_TRUE(voiced.empty()) << "blocks " << testing::PrintToString(voiced);
  }
}

// Noise that changes slowly (rumble, brown noise) repeats after a short lag about as well as a voice
// after its period. Where that counted as the frame's tonality, a fifth of the blocks of brown noise
// at -40 dB read as clearly voiced (0.5 or more): their bands went into the candidate scores as a
// voice's would, and a 5 s take of sox's brown noise peaking at -40 dB was taken for a voice in 3 %
// of its blocks and corrected in 5 % (1.2 and 1.9 % now). A repeat counts as tonality only where the
// frame repeats there far better than it stays alike over the lags before it: at most one block in
// seven of brown noise at -40 dB under "Normal" reads as clearly voiced.
TEST(PsolaClassFramePeriod, RumbleIsSeldomReadAsClearlyVoiced) {
  const std::vector<BlockReading> readings =
      ReadingsOf(kPeriodNormal, tarvo::test::BrownNoise(size_t(3.0 * kPeriodRate), 0.01, 14));
  int clearly = 0;
  for (const BlockReading& r : readings)
    if (r.voicing >= 0.5f) ++clearly;
  EXPECT_LE(clearly, int(readings.size()) / 7) << "of " << readings.size() << " blocks";
}

// A range's bottom note needs the frame's samples from end to end: its comparison runs hold one
// period each, compared with the run a lag later. The climb from the coarse peak to the period goes
// in stages of a few lags, each run centred anew on the frame's middle; one run for the whole climb
// had to leave room for its longest lag and started far before the middle, and a voice with a
// vibrato was read as it sang some 3 ms earlier. D2 with a 30-cent vibrato under "Male": the pitches
// read follow the tone's pitch over the two periods around the frame's middle best with no shift,
// within a millisecond and a half.
TEST(PsolaClassFramePeriod, ABottomNoteIsReadWhereTheFramesMiddleIs) {
  const double hz = PeriodNoteHz(38), vibrato = 30.0, vibratoHz = 5.5;
  ToneSpec spec = PeriodTone(hz, 1.5);
  spec.vibratoCents = vibrato;
  spec.vibratoRateHz = vibratoHz;
  const std::vector<BlockReading> readings = ReadingsOf(kPeriodMale, HarmonicTone(spec));
  // The tone's pitch over the two periods around `seconds`, cents from its centre.
  const double omega = 2.0 * M_PI * vibratoHz, periods = omega / hz;
  const auto sung = [&](double seconds) { return vibrato * std::sin(omega * seconds) * std::sin(periods) / periods; };
  const double middle = 0.5 * double(FrameLength(kPeriodMale));
  double best = 0.0, bestError = 1e9;
  for (int shift = -20; shift <= 20; ++shift) {  // quarter milliseconds
    double squares = 0.0;
    int frames = 0;
    for (const BlockReading& r : readings) {
      if (r.fed < size_t(0.3 * kPeriodRate) || !(r.voice > 0.0f)) continue;
      const double at = (double(r.fed) - middle) / kPeriodRate + 0.00025 * shift;
      squares += std::pow(CentsBetween(r.detected, hz) - sung(at), 2.0);
      ++frames;
    }
    ASSERT_GT(frames, 80);
    if (squares < bestError) {
      bestError = squares;
      best = 0.25 * shift;
    }
  }
  EXPECT_NEAR(best, 0.0, 1.5) << "milliseconds";
}

// A frame that starts in the silence before a sound holds less of it than its length. Compared
// with that silence, the sound repeated after a lag inside the range better than after its own
// period below the range: a near-sine 75 cents below "Female", after 112 or 128 samples of
// silence, was taken for a voice at 171 Hz in the first frame that held it (a frame starting with a
// little more than half of the range's longest period of silence), and from there, as a voice going
// on near the range's bottom, corrected through its whole length. The comparisons start where the
// sound does: after silences of every length across a block, no frame of a near-sine 75 cents
// below "Female" or "Upper Register" reads a voice.
TEST(PsolaClassFramePeriod, AToneBelowTheRangeIsNoVoiceAfterASilenceOfAnyLength) {
  const std::vector<double> nearSine = {0.45, 0.045, 0.0135};
  for (const PeriodRange& range : {kPeriodFemale, kPeriodUpper}) {
    const std::vector<float> tone =
        HarmonicTone(PeriodTone(range.lowHz * std::exp2(-75.0 / 1200.0), 0.15, nearSine));
    for (size_t silence = 0; silence < 512; silence += 16) {
      SCOPED_TRACE(testing::Message() << "under " << range.name << " after " << silence << " samples of silence");
      const std::vector<BlockReading> readings =
          ReadingsOf(range, Concatenate({Silence(silence), tone, Silence(size_t(0.05 * kPeriodRate))}));
      std::vector<size_t> voiced;
      for (size_t b = 0; b < readings.size(); ++b)
        if (readings[b].voice > 0.0f) voiced.push_back(b);
      EXPECT_TRUE(voiced.empty()) << "blocks " << testing::PrintToString(voiced);
    }
  }
}

// The top notes' periods span 33 to 42 samples, and the correlation peak, narrowed by their upper
// harmonics, is no parabola: placed by the parabola through three lags, a C6 with harmonics to
// 8 kHz was read 0.3 cents flat. The quartic through five lags places C6 and E6, 20 cents flat, in
// tune and 20 cents sharp, within a tenth of a cent on average over their frames.
TEST(PsolaClassFramePeriod, TheTopNotesAreReadWithinATenthOfACent) {
  for (const int note : {84, 88}) {
    for (const double offset : {-20.0, 0.0, 20.0}) {
      const double hz = PeriodNoteHz(note) * std::exp2(offset / 1200.0);
      SCOPED_TRACE(testing::Message() << "MIDI " << note << " " << offset << " cents");
      const std::vector<BlockReading> readings = ReadingsOf(kPeriodNormal, HarmonicTone(PeriodTone(hz, 0.4)));
      double sum = 0.0;
      int frames = 0;
      for (const BlockReading& r : readings) {
        if (r.fed < size_t(0.15 * kPeriodRate) || r.fed > size_t(0.4 * kPeriodRate)) continue;
        sum += std::fabs(CentsBetween(r.detected, hz));
        ++frames;
      }
      ASSERT_GT(frames, 15);
      EXPECT_LT(sum / frames, 0.1);
    }
  }
}

// A range's bottom notes, whose comparison runs in the frame hold under one and a half of their
// periods, are placed over a run that reaches back before the frame. Higher up, the frame's own
// runs hold enough of the period; reaching back there too drew the note before into the first
// frames of every note, and a melody under "Upper Register" was read up to 15 cents towards the
// note before. Every frame that holds one note only reads it within a cent.
TEST(PsolaClassFramePeriod, EachNoteOfAMelodyIsReadFromItsOwnSamples) {
  const int notes[] = {69, 72, 74, 72, 69};  // A4 C5 D5 C5 A4, 0.2 s each
  const size_t length = size_t(0.2 * kPeriodRate);
  std::vector<float> melody;
  for (const int note : notes) {
    const std::vector<float> tone = HarmonicTone(PeriodTone(PeriodNoteHz(note), 0.2));
    melody.insert(melody.end(), tone.begin(), tone.end());
  }
  const size_t frame = FrameLength(kPeriodUpper);
  int frames = 0;
  for (const BlockReading& r : ReadingsOf(kPeriodUpper, melody)) {
    if (r.fed < frame) continue;
    const size_t k = (r.fed - frame) / length;  // the note the frame starts in
    if (k >= 5 || (r.fed - 1) / length != k) continue;
    ++frames;
    EXPECT_NEAR(CentsBetween(r.detected, PeriodNoteHz(notes[k])), 0.0, 1.0) << "after " << r.fed << " samples";
  }
  EXPECT_GT(frames, 60);
}

// A sampled sawtooth repeats after whole numbers of samples by turns around its period, and a run
// of little more than one of them cannot place the period between those: where the frame's runs
// hold under one and a half periods, it is placed over the longer run. A sampled sawtooth three and
// four semitones above the upper register's bottom, whose runs in the frame hold 1.3 to 1.4 of its
// periods, was read up to 15 cents off, frame by frame; every frame from 0.3 s on now reads it
// within 4 cents.
TEST(PsolaClassFramePeriod, ASampledSawtoothNearTheRangesBottomIsPlacedOverALongerRun) {
  for (const int note : {67, 68}) {
    const double hz = PeriodNoteHz(note) * std::exp2(7.0 / 1200.0);
    SCOPED_TRACE(testing::Message() << hz << " Hz");
    std::vector<float> wave(size_t(1.0 * kPeriodRate));
    for (size_t i = 0; i < wave.size(); ++i) {
      const double phase = double(i) * hz / double(kPeriodRate);
      wave[i] = float(0.3 * (2.0 * (phase - std::floor(phase)) - 1.0));
    }
    int frames = 0;
    double worst = 0.0;
    for (const BlockReading& r : ReadingsOf(kPeriodUpper, wave)) {
      if (r.fed < size_t(0.3 * kPeriodRate) || r.fed > wave.size()) continue;  // the frames after the start
      ++frames;
      worst = std::max(worst, std::fabs(CentsBetween(r.detected, hz)));
    }
    EXPECT_GT(frames, 50);
    EXPECT_LE(worst, 4.0);
  }
}

// A frame that starts in a silence has nothing before it to reach back to, and its period is
// placed on its own run. Placed anew over the sound it holds, such a frame was entered where that
// sound lies, up to half a block after its middle, and the tone's first mark read its pitch between
// that frame's and the silence's before it: E0 under "Lower Register", after 192 or 256 samples of
// silence, showed 46 Hz on the input read-out there and was moved towards F#1. After silences a
// quarter of a block apart, every read-out that shows a pitch shows E0 within 50 cents.
TEST(PsolaClassFramePeriod, ABottomNoteAfterASilenceIsReadOutAtItsPitchFromItsFirstMark) {
  const double hz = PeriodNoteHz(16);
  const std::vector<float> tone = HarmonicTone(PeriodTone(hz, 0.8));
  for (const int silence : {0, 128, 256, 384}) {
    SCOPED_TRACE(testing::Message() << "after " << silence << " samples of silence");
    int shown = 0;
    for (const BlockReading& r : ReadingsOf(kPeriodLower, Concatenate({Silence(size_t(silence)), tone}))) {
      if (r.inputPitch == 700.0f) continue;
      ++shown;
      EXPECT_NEAR(CentsBetween(r.inputPitch, hz), 0.0, 50.0) << "after " << r.fed << " samples";
    }
    EXPECT_GT(shown, 20);
  }
}

// A voice whose fundamental is weak can be read an octave above itself: 410 Hz with its second
// harmonic the strongest and its fundamental 18 dB under that is read near 820 Hz in nearly every
// frame under "Upper Register". Its frame does not repeat after that reading's period but after two
// of them; held to the reading's own period, half of its frames were taken for no voice and left
// uncorrected. A frame that repeats after two or three of the periods read holds the voice: at most
// one frame in twenty of the tone holds none.
TEST(PsolaClassFramePeriod, AVoiceReadAnOctaveAboveItselfStaysAVoice) {
  std::vector<double> partials = {0.12};  // then the second harmonic at 1, the k-th at 1 / (k - 1)
  for (int k = 2; k * 410.0 <= 8000.0; ++k) partials.push_back(1.0 / (k - 1));
  const std::vector<BlockReading> readings = ReadingsOf(kPeriodUpper, HarmonicTone(PeriodTone(410.0, 0.6, partials)));
  int frames = 0, unvoiced = 0;
  for (const BlockReading& r : readings) {
    if (r.fed < FrameLength(kPeriodUpper) || r.fed > size_t(0.6 * kPeriodRate)) continue;
    ++frames;
    if (!(r.voice > 0.0f)) ++unvoiced;
  }
  ASSERT_GT(frames, 40);
  EXPECT_LE(unvoiced, frames / 20);
}

}  // namespace

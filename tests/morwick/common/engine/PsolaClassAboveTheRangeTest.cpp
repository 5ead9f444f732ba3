// Sounds above the range the engine reads, and the voices at its top: a sound above the range is no
// voice, so it is not corrected and the read-outs stay where they stand, but its grains follow its
// own cycles, so that a transposition moves it; a voice at the range's top whose fundamental is
// missing or weak is still a voice; and noise beside a tone does not make it one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineFit.h"
#include "PsolaClass.h"
#include "RangeSupport.h"
#include "SungVoice.h"
#include "TestSignals.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::CentsBetween;
using tarvo::test::HarmonicTone;
using tarvo::test::LineFit;
using tarvo::test::Lines;
using tarvo::test::ToneSpec;
using tarvo::test::WhiteNoise;
using namespace tarvo::test::ranges;

// The partials of the tones used here: a sine, a whistle-like tone, seven harmonics at 1/k, and a
// tone whose second harmonic is its loudest.
const std::vector<double> kSine{1.0};
const std::vector<double> kWhistle{1.0, 0.15, 0.05};
const std::vector<double> kSeven{1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7};
const std::vector<double> kLoudSecond{0.4, 1.0, 0.3};

// `frames` of a steady tone at `rate` (its partials below 0.45 of the rate), peak 0.5.
std::vector<float> SteadyTone(float rate, double hertz, const std::vector<double>& partials, size_t frames) {
  ToneSpec spec;
  spec.frequencyHz = hertz;
  spec.sampleRate = rate;
  spec.frames = frames;
  spec.maxFrequencyHz = rate;
  spec.partialGains = partials;
  return HarmonicTone(spec);
}

struct TransposedRow {
  const char* what;
  int range;  // index into kRanges
  float rate;
  int semitones;  // above the range's top note (kRanges' top)
  const std::vector<double>* partials;  // a tone's; none for a vowel
  const tarvo::tools::Vowel* vowel;     // the singer's vowel; none for a tone
  int cents;                            // the transposition
};

}  // namespace

// With Transpose on, a sound above the range was stepped through by the period of the last voice
// read (or the middle of the range), whole cycles of nothing: its grains overlapped out of step with
// its cycles and it came out as sung. An 880 Hz sine under "Male" a fifth up stood 24 dB over the
// transposed 1318.5 Hz through bayrender; nearly every row here kept its pitch. Its grains now step
// by its own cycles, its pitch read from its partials: in every 100 ms after the first the sung
// pitch lies at least 40 dB under the transposed one, or, for the singer's vowels, no more than
// 10 dB over the breath beside it in the input (the singer keeps it 10 dB under a weak vowel: in a
// tenth of a second it lies 35 to 55 dB under the vowel's fundamental). An octave down the sung pitch is the
// transposed one's second harmonic, which grains of the sound's own cycles two periods apart keep at
// its level (a sine comes out at f, and at f / 2 and 3f / 2 6 dB under it): there the transposed
// pitch must lie no more than 10 dB under the sung one, where grains out of step left it 24 dB
// under. An octave up, the grains' halves, whole samples, leave some of the sung pitch where the
// transposed one is weak (a sine holds nothing at twice its pitch, a whistle a seventh of it), so
// those rows are tones that hold their second harmonic. At 8 kHz the rows are tones of ten samples
// a period or more: the grains of periods of three to five samples leave the sung pitch 10 to 40
// dB under, as those of six to eight samples leave a tone inside a range 26 to 50 dB under.
TEST(PsolaClassAboveTheRange, ASoundAboveTheRangeIsTransposedByItsOwnPeriod) {
  using namespace tarvo::tools;
  const TransposedRow rows[] = {
      {"880 Hz, the issue's sine", 1, 44100.0f, 0, &kSine, nullptr, 700},
      {"a sine", 0, 44100.0f, 2, &kSine, nullptr, 700},
      {"a sine", 2, 48000.0f, 12, &kSine, nullptr, -500},
      {"a sine", 3, 48000.0f, 2, &kSine, nullptr, 300},
      {"a sine", 4, 96000.0f, 8, &kSine, nullptr, 800},
      {"a sine", 1, 8000.0f, 5, &kSine, nullptr, -300},
      // Past three times the highest voice, where the look for the loudest partial stops first.
      {"a sine", 3, 44100.0f, 26, &kSine, nullptr, 700},
      {"a sine", 1, 48000.0f, 24, &kSine, nullptr, -200},
      {"a whistle", 1, 48000.0f, 8, &kWhistle, nullptr, -100},
      {"a whistle", 2, 96000.0f, 2, &kWhistle, nullptr, 1100},
      {"a whistle", 4, 44100.0f, 5, &kWhistle, nullptr, -1200},
      {"a whistle", 3, 8000.0f, 5, &kWhistle, nullptr, -200},
      {"seven harmonics", 0, 48000.0f, 12, &kSeven, nullptr, -500},
      {"seven harmonics", 3, 96000.0f, 12, &kSeven, nullptr, 1200},
      {"seven harmonics", 4, 44100.0f, 12, &kSeven, nullptr, -400},
      {"seven harmonics", 1, 8000.0f, 2, &kSeven, nullptr, 500},
      // The loudest partial is the second harmonic: grains stepped by its period, half the sound's,
      // kept the sung pitch 62 dB over the transposed one; stepped by the sound's own period (the
      // lowest partial of which the loudest is a multiple) they leave it 50 to 75 dB under.
      {"a louder second harmonic", 1, 44100.0f, 6, &kLoudSecond, nullptr, 500},
      {"a louder second harmonic", 2, 48000.0f, 5, &kLoudSecond, nullptr, 300},
      {"a louder second harmonic", 0, 44100.0f, 3, &kLoudSecond, nullptr, -500},
      {"/a/", 0, 96000.0f, 5, nullptr, &kVowelA, -1200},
      {"/a/", 1, 44100.0f, 4, nullptr, &kVowelA, 200},
      {"/a/", 2, 44100.0f, 9, nullptr, &kVowelA, -700},
      {"/a/", 3, 8000.0f, 12, nullptr, &kVowelA, 700},
      {"/a/", 4, 48000.0f, 3, nullptr, &kVowelA, 1000},
      {"/e/", 0, 44100.0f, 3, nullptr, &kVowelE, 400},
      {"/e/", 1, 44100.0f, 2, nullptr, &kVowelE, 1100},
      {"/e/", 2, 48000.0f, 6, nullptr, &kVowelE, -900},
      {"/e/", 3, 96000.0f, 9, nullptr, &kVowelE, -1100},
      {"/e/", 4, 48000.0f, 2, nullptr, &kVowelE, 500},
      {"/i/", 0, 48000.0f, 7, nullptr, &kVowelI, -300},
      {"/i/", 1, 96000.0f, 10, nullptr, &kVowelI, 900},
      {"/i/", 2, 44100.0f, 5, nullptr, &kVowelI, 100},
      {"/i/", 3, 44100.0f, 4, nullptr, &kVowelI, -800},
      {"/i/", 4, 44100.0f, 7, nullptr, &kVowelI, -600},
      {"/o/", 0, 44100.0f, 10, nullptr, &kVowelO, -200},
      {"/o/", 1, 48000.0f, 6, nullptr, &kVowelO, -1200},
      {"/o/", 2, 96000.0f, 3, nullptr, &kVowelO, 600},
      {"/o/", 3, 44100.0f, 8, nullptr, &kVowelO, -500},
      {"/o/", 4, 96000.0f, 10, nullptr, &kVowelO, -100},
      {"/u/", 0, 44100.0f, 5, nullptr, &kVowelU, 300},
      {"/u/", 1, 44100.0f, 11, nullptr, &kVowelU, -1000},
      {"/u/", 2, 48000.0f, 2, nullptr, &kVowelU, 800},
      {"/u/", 3, 44100.0f, 6, nullptr, &kVowelU, 1200},
      {"/u/", 4, 44100.0f, 4, nullptr, &kVowelU, -700},
  };
  for (const TransposedRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    const double sung = row.semitones == 0 ? 880.0 : MidiHz(range.top + row.semitones);
    const double transposed = sung * std::exp2(row.cents / 1200.0);
    SCOPED_TRACE(testing::Message() << row.what << " at " << sung << " Hz, " << row.semitones << " semitones above "
                                    << range.name << ", at " << row.rate << " Hz, transposed " << row.cents
                                    << " cents");
    const double seconds = 0.5;
    std::vector<float> input;
    size_t from = 0, to = 0;  // the stretch of the note measured, samples
    if (row.vowel) {
      SungLine line;
      line.leadIn = 0.05;
      line.tail = 0.05;
      line.notes = {{"note", range.top + row.semitones, 0.0, seconds, 0.0, row.vowel, 5.5, 0.0}};
      input = Sing(line, int(row.rate));
      from = size_t(0.05 * row.rate);
    } else {
      input = SteadyTone(row.rate, sung, *row.partials, size_t(seconds * row.rate));
    }
    to = from + size_t((seconds - 0.1) * row.rate);
    const std::vector<float> out = RenderedAt(row.rate, range, input, row.cents, [](const PsolaClass&, size_t) {});
    ASSERT_EQ(out.size(), input.size());

    // Every 100 ms after the first: the sung pitch 40 dB under the transposed one, or no more than
    // 10 dB over the breath that lies beside it in the input; an octave down, the transposed pitch no
    // more than 10 dB under the sung one.
    const size_t window = size_t(0.1 * row.rate);
    const LineFit fit(window, row.rate, sung, transposed);
    for (size_t start = from + window; start + window <= to; start += window) {
      const Lines lines = fit.Of(out.data() + start);
      const double breath = fit.Of(input.data() + start).beside;
      SCOPED_TRACE(testing::Message() << "from " << double(start) / row.rate << " s: the sung pitch at "
                                      << lines.sung - lines.transposed << " dB from the transposed one, "
                                      << lines.sung - breath << " dB over the input's breath beside it");
      if (row.cents == -1200)
        EXPECT_GE(lines.transposed - lines.sung, -10.0);
      else
        EXPECT_TRUE(lines.sung - lines.transposed <= -40.0 || lines.sung - breath <= 10.0);
    }
  }
}

namespace {

// `frames` of a voice at `hertz` made of harmonics 2 to 6 at 1, 0.7, 0.5, 0.35 and 0.25, with its
// fundamental `fundamentalDb` under the second harmonic (none at -1000 dB or less).
std::vector<float> VoiceWithoutItsFundamental(float rate, double hertz, double fundamentalDb, size_t frames) {
  const double fundamental = fundamentalDb <= -1000.0 ? 0.0 : std::pow(10.0, fundamentalDb / 20.0);
  return SteadyTone(rate, hertz, {fundamental, 1.0, 0.7, 0.5, 0.35, 0.25}, frames);
}

}  // namespace

// A voice whose fundamental is missing is often read an octave below itself, and in a range's top
// octave that reading's multiples within the range hold nothing but the missing fundamental: the
// rule took the voice for a sound above the range and it passed as sung. Counted in 20-cent steps
// over the top octaves, 5 to 12 notes were voiced in at most a tenth of their blocks in each range,
// C6 without its fundamental under "Upper Register" and "Normal" came out as sung, C4 under "Lower
// Register" 30 cents sharp. A multiple within the range whose second and third harmonics the frame
// holds is that voice, read at its own pitch; and the engine's transform holds the bins up to the
// third harmonic of the highest voice a range reads: under "Upper Register" the voices between F#6
// and G6 (up to 1589 Hz) were read at no block. Each note of every range's top octave, and the one
// above it where the range still reads it, sung 30 cents flat and sharp, without its fundamental
// and with it 30 and 40 dB under the second harmonic: every block whose frame holds it reads a
// voice, and the median of the pitches read lies within 5 cents of the pitch sung.
TEST(PsolaClassAboveTheRange, AVoiceAtTheTopOfTheRangeWithoutItsFundamentalIsReadAtItsPitch) {
  struct Level {
    const char* what;
    double fundamentalDb;
  };
  const Level levels[] = {{"no fundamental", -1000.0}, {"the fundamental 30 dB down", -30.0},
                          {"the fundamental 40 dB down", -40.0}};
  for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
    const int block = int(rate * 0.0116f + 0.5f);
    for (const RangeRow& range : kRanges) {
      const size_t frame = size_t(2 * int(rate / range.lowHz));  // samples analysed
      const double highestVoice = double(range.highHz > 1500.0f ? 1500.0f : range.highHz) * std::exp2(1.0 / 12.0);
      // At 48 and 96 kHz the top note, the one above it, and a note in the octave's middle.
      std::vector<int> notes;
      if (rate == 44100.0f) {
        for (int note = range.top - 11; note <= range.top + 1; ++note) notes.push_back(note);
      } else {
        notes = {range.top - 6, range.top, range.top + 1};
      }
      for (const Level& level : levels) {
        for (const int note : notes) {
          for (const double detune : {-30.0, 30.0}) {
            const double hertz = MidiHz(note) * std::exp2(detune / 1200.0);
            if (hertz > highestVoice) continue;
            SCOPED_TRACE(testing::Message() << level.what << ", MIDI " << note << " " << detune << " cents under "
                                            << range.name << " at " << rate << " Hz");
            PsolaClass engine;
            ASSERT_TRUE(engine.SetSampleRateAndBlockSize(rate, block));
            engine.SetPitchRange(range.lowHz, range.highHz);
            const std::vector<float> voice =
                VoiceWithoutItsFundamental(rate, hertz, level.fundamentalDb, frame + 6 * size_t(block));
            std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
            std::vector<double> cents;
            int unvoiced = 0;
            for (size_t end = size_t(block); end <= voice.size(); end += size_t(block)) {
              float* inputs[2] = {const_cast<float*>(voice.data()) + end - size_t(block),
                                  const_cast<float*>(voice.data()) + end - size_t(block)};
              float* outputs[2] = {left.data(), right.data()};
              engine.Process(inputs, outputs, block);
              if (end < frame) continue;
              unvoiced += engine.GetFrameVoice(0) <= 0.0f;
              cents.push_back(CentsBetween(engine.GetDetectedPitch(), hertz));
            }
            ASSERT_GE(cents.size(), 6u);
            EXPECT_EQ(unvoiced, 0) << "of " << cents.size() << " blocks";
            EXPECT_NEAR(Median(cents), 0.0, 5.0);
          }
        }
      }
    }
  }
}

namespace {

struct NoisyRow {
  const char* what;
  int range;  // index into kRanges
  double hertz;
  const std::vector<double>* partials;
};

// `tone` with white noise `snrDb` under its power added.
std::vector<float> InWhiteNoise(std::vector<float> tone, double snrDb, uint32_t seed) {
  double power = 0.0;
  for (const float x : tone) power += double(x) * double(x);
  power /= double(tone.size());
  // Uniform noise in [-a, a] has the power a^2 / 3.
  const std::vector<float> noise = WhiteNoise(tone.size(), std::sqrt(3.0 * power) * std::pow(10.0, -snrDb / 20.0), seed);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] += noise[i];
  return tone;
}

// 16-bit little-endian samples from the tests' data folder.
std::vector<float> Recorded(const char* name) {
  std::ifstream file(std::string(TEST_DATA_DIR "/") + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::vector<float> samples;
  unsigned char pair[2];
  while (file.read(reinterpret_cast<char*>(pair), 2))
    samples.push_back(float(int16_t(pair[0] | (pair[1] << 8))) / 32768.0f);
  return samples;
}

}  // namespace

// White noise puts a share of the frame's power in every bin that grows as the window shortens, and
// where a tone above the range was read at a subharmonic, noise 10 dB under it held a thousandth of
// the frame at the reading, and the tone was taken for a voice there and corrected: above "Upper
// Register" and "Female" in 19 to 30 of 66 blocks. A partial now holds more than white noise of
// the frame's power would put in a bin, by half, and stands out of the frame halfway to the pitches
// beside it. Sines and whistles above the three ranges come out as sung in every block with the
// noise 20 dB down, and in 95% of them with it 10 dB down; a voice inside each range 10 dB over the
// same noise is read in nine blocks of ten and at its pitch (the median within 5 cents).
TEST(PsolaClassAboveTheRange, NoiseBesideAToneAboveTheRangeDoesNotMakeItAVoice) {
  const NoisyRow rows[] = {
      {"a sine", 4, 1800.0, &kSine},    {"a whistle", 4, 2400.0, &kWhistle}, {"a sine", 2, 2600.0, &kSine},
      {"a whistle", 2, 1500.0, &kWhistle}, {"a sine", 3, 400.0, &kSine},   {"a whistle", 3, 600.0, &kWhistle},
  };
  const size_t frames = size_t(0.8 * kRangeRate);
  for (const NoisyRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    const size_t frame = size_t(2 * int(kRangeRate / range.lowHz));
    for (const double snr : {20.0, 10.0}) {
      SCOPED_TRACE(testing::Message() << row.what << " at " << row.hertz << " Hz above " << range.name << ", noise "
                                      << snr << " dB down");
      int blocks = 0, voiced = 0;
      CorrectedUnder(
          range, frames,
          [&](size_t total) {
            std::vector<float> tone = InWhiteNoise(SteadyTone(kRangeRate, row.hertz, *row.partials, frames), snr, 9);
            tone.resize(total, 0.0f);
            return tone;
          },
          [&](const PsolaClass& engine, size_t end) {
            if (end < frame || end > frames) return;
            ++blocks;
            voiced += engine.GetFrameVoice(0) > 0.0f;
          });
      if (snr >= 20.0)
        EXPECT_EQ(voiced, 0) << "of " << blocks << " blocks";
      else
        EXPECT_LE(voiced, blocks / 20) << "of " << blocks << " blocks";
    }
  }
  for (const int r : {4, 2, 3}) {
    const RangeRow& range = kRanges[r];
    const double hertz = MidiHz((range.bottom + range.top) / 2) * std::exp2(20.0 / 1200.0);
    SCOPED_TRACE(testing::Message() << "a voice at " << hertz << " Hz under " << range.name << ", 10 dB over the noise");
    const size_t frame = size_t(2 * int(kRangeRate / range.lowHz));
    int blocks = 0, voiced = 0;
    std::vector<double> cents;
    CorrectedUnder(
        range, frames,
        [&](size_t total) {
          ToneSpec spec;
          spec.frequencyHz = hertz;
          spec.frames = frames;
          std::vector<float> voice = InWhiteNoise(HarmonicTone(spec), 10.0, 9);
          voice.resize(total, 0.0f);
          return voice;
        },
        [&](const PsolaClass& engine, size_t end) {
          if (end < frame || end > frames) return;
          ++blocks;
          voiced += engine.GetFrameVoice(0) > 0.0f;
          cents.push_back(CentsBetween(engine.GetDetectedPitch(), hertz));
        });
    EXPECT_GE(voiced, blocks * 9 / 10) << "of " << blocks << " blocks";
    EXPECT_NEAR(Median(cents), 0.0, 5.0);
  }
}

// Where the analysis window is long ("Lower Register"'s frames at 44.1 kHz are 4410 samples), the
// share of the frame that white noise puts in a bin is a few ten-thousandths, and half of it was
// the bound a partial had to reach: a thousandth of the frame beside a tone 10 dB over the noise
// was taken for a voice's partial at a subharmonic, and E5 27 cents sharp above "Lower Register"
// was corrected in 10 of its hops, by up to 30 cents, for about 200 ms. The bound now holds at
// least what the window's sidelobes beside a tone hold, a thousandth, and the tone comes out as
// sung in every hop. The range's top note sung 30 cents sharp in the same noise at 8 kHz, a period
// of 23.9 samples, was placed over its multiples only where the mark's own reading fell below 24
// samples: the noisy readings above it were kept, those below refined, and the marks stepped 0.3%
// long on average, 6.5 cents sharp of E4 in median; the period read for the frames now decides.
// In the same noise a tone correlates 0.91 at most with itself a period later, and notes inside
// the range at 8 kHz were read on the band, a semitone either way from frame to frame: A#4 sung 30
// cents sharp under "Female" came out 28 cents sharp of its note in median. A short period, its
// correlation taken at the period itself, now places them from 0.85. Not above the range's highest
// pitch: G6 27 cents sharp, 4 cents past "Upper Register"'s highest voice, read inside it at its
// period now and then, was corrected there; nor where the frame holds no partial at the period:
// read exactly at half its pitch, G6 above "Female" made a voice without its fundamental of noise
// at the third partial for three hops (that input is the measure tools' own, kept as 16-bit
// samples: the tests' noise makes no such frame). The bar holds both ways: E5 30 cents sharp in
// noise 8 dB under repeats 0.86 at most, and with the bar at 0.9 it was read on the band, 24 cents
// sharp of its note in median; tones above the range in noise 6 dB under repeat 0.8 at most, and
// with the bar at 0.7, read at half their pitch where the noise stood as a partial, three or four
// of their hops were corrected.
TEST(PsolaClassAboveTheRange, TonesInNoiseComeOutAsSungAboveTheRangeAndOnTheTopNoteWithinIt) {
  struct InNoiseRow {
    const char* what;
    int range;  // index into kRanges
    float rate;
    int note;   // MIDI: the note sung 27 or 30 cents sharp
    const std::vector<double>* partials;
    bool above;     // a sound above the range, else a note of the range sung sharp
    double under;   // dB: the noise under the tone
    uint32_t seed;  // the noise's
    const char* recorded = nullptr;  // where set, the input: 16-bit samples from the tests' data
  };
  const InNoiseRow rows[] = {
      {"E5 + 27 cents, a sine", 3, 44100.0f, 76, &kSine, true, 10.0, 2},
      {"E5 + 27 cents, seven harmonics", 3, 44100.0f, 76, &kSeven, true, 10.0, 2},
      {"E4 + 30 cents, a sine", 3, 8000.0f, 64, &kSine, false, 10.0, 7},
      {"E4 + 30 cents, seven harmonics", 3, 8000.0f, 64, &kSeven, false, 10.0, 7},
      {"A#4 + 30 cents, a sine", 2, 8000.0f, 70, &kSine, false, 10.0, 7},
      {"E5 + 30 cents, a sine", 2, 8000.0f, 76, &kSine, false, 10.0, 7},
      {"A#4 + 30 cents, a sine", 4, 8000.0f, 70, &kSine, false, 10.0, 7},
      {"G6 + 27 cents, a sine", 4, 16000.0f, 91, &kSine, true, 10.0, 2},
      {"G6 + 27 cents, a sine", 2, 8000.0f, 91, &kSine, true, 10.0, 0, "g6-above-female-in-noise-8k.s16"},
      // Repeating 0.86 at most, placed at its period from 0.85; not from 0.9.
      {"E5 + 30 cents, a sine", 2, 8000.0f, 76, &kSine, false, 8.0, 3},
      // Repeating 0.8 at most, read at half its pitch, and not placed there below 0.85.
      {"F#7 + 27 cents, a sine", 4, 11025.0f, 102, &kSine, true, 6.0, 3},
      {"B6 + 27 cents, seven harmonics", 2, 11025.0f, 95, &kSeven, true, 6.0, 3},
  };
  for (const InNoiseRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    const double note = MidiHz(row.note);
    const double hertz = note * std::exp2((row.above ? 27.0 : 30.0) / 1200.0);
    SCOPED_TRACE(testing::Message() << row.what << " under " << range.name << " at " << row.rate
                                    << " Hz, white noise " << row.under << " dB down");
    const std::vector<float> in =
        row.recorded ? Recorded(row.recorded)
                     : InWhiteNoise(SteadyTone(row.rate, hertz, *row.partials, size_t(1.2 * row.rate)), row.under, row.seed);
    const std::vector<float> out = CorrectedAt(row.rate, range, in);
    ASSERT_EQ(out.size(), in.size());
    const size_t window = size_t(0.04f * row.rate), hop = size_t(0.02f * row.rate);
    std::vector<double> cents;  // each hop's output from the input's pitch, or from the note
    for (size_t start = size_t(0.1f * row.rate); start + window + size_t(0.04f * row.rate) <= in.size(); start += hop) {
      const double heard = PartialNear(out, row.rate, start, window, hertz);
      cents.push_back(CentsBetween(heard, row.above ? PartialNear(in, row.rate, start, window, hertz) : note));
    }
    if (row.above) {
      EXPECT_EQ(std::count_if(cents.begin(), cents.end(), [](double c) { return !(std::fabs(c) <= 5.0); }), 0)
          << testing::PrintToString(cents);
    } else {
      EXPECT_NEAR(Median(cents), 0.0, 5.0) << testing::PrintToString(cents);
    }
  }
}

namespace {

// What the engine hears before a tone: silence, the dither a 16-bit file is made with (two uniform
// steps of its last bit), or a floor of white noise 60 dB under full scale.
enum class Before { kSilence, kDither, kNoiseFloor };

}  // namespace

// The first frame of a tone above the range holds the tone for a part of its length only, and the
// step where the tone starts spreads its power over the frame's band: read at half the tone's
// pitch, that frame held a thousandth of its power there and was taken for a voice, and so was the
// frame where the tone ends. The read-outs, which hold the last voice's pitch, then showed the tone
// an octave low for as long as it lasted: a 736.4 Hz sine after silence under "Male" read 368.2 Hz
// (after dither 378.2 Hz), and the editor drew it at F#4. Such a spread is smooth, and stands no
// higher at the reading than around it. Tones above each range, after silence, dither or a noise
// floor, leave every frame without a voice, the input read-out at the 700 Hz it starts at and the
// correction at none, from their start to past their end; and so do the singer's vowels.
TEST(PsolaClassAboveTheRange, AToneAboveTheRangeLeavesTheReadOutsWhereTheyStandFromItsStartToItsEnd) {
  const struct {
    int range;
    double hertz;
  } tones[] = {{1, 736.4}, {1, 1000.0}, {0, 2000.0}, {2, 1500.0}, {3, 500.0}, {4, 1800.0}};
  for (const auto& tone : tones) {
    const RangeRow& range = kRanges[tone.range];
    for (const Before before : {Before::kSilence, Before::kDither, Before::kNoiseFloor}) {
      SCOPED_TRACE(testing::Message() << tone.hertz << " Hz above " << range.name << " after "
                                      << (before == Before::kSilence ? "silence"
                                                                     : before == Before::kDither ? "dither" : "noise"));
      std::vector<float> input(size_t(0.3 * kRangeRate), 0.0f);
      const std::vector<float> sine = SteadyTone(kRangeRate, tone.hertz, kSine, size_t(0.6 * kRangeRate));
      input.insert(input.end(), sine.begin(), sine.end());
      input.resize(input.size() + size_t(0.1 * kRangeRate), 0.0f);
      if (before != Before::kSilence) {
        const double step = 1.0 / 32768.0;
        const std::vector<float> a = WhiteNoise(input.size(), before == Before::kDither ? step : 1e-3 * std::sqrt(3.0), 3);
        const std::vector<float> b = WhiteNoise(input.size(), before == Before::kDither ? step : 0.0, 4);
        for (size_t i = 0; i < input.size(); ++i) input[i] += a[i] + b[i];
      }
      int voiced = 0;
      float inputPitch = 700.0f, cents = 0.0f;
      RenderedAt(kRangeRate, range, input, 0.0, [&](const PsolaClass& engine, size_t) {
        voiced += engine.GetFrameVoice(0) > 0.0f;
        if (engine.GetInputPitch() != 700.0f) inputPitch = engine.GetInputPitch();
        if (engine.GetCorrectionCents() != 0.0f) cents = engine.GetCorrectionCents();
      });
      EXPECT_EQ(voiced, 0);
      EXPECT_EQ(inputPitch, 700.0f);
      EXPECT_EQ(cents, 0.0f);
    }
  }
  // The singer's vowels above a range, whose breath, shaped by the vowel's formants, puts a partial
  // at one of a reading's multiples now and then, as their starts and ends do: such a frame, alone
  // or beside one more, among frames of the vowel, is taken for the vowel four blocks later, before
  // the marks reach it. /a/ at 1760 Hz above "Female" was taken for a voice at 437 Hz in its first
  // frames and at 879 Hz in its last, and the read-outs showed those pitches.
  const struct {
    int range;
    int semitones;  // above the range's top note
    const tarvo::tools::Vowel* vowel;
  } vowels[] = {{2, 5, &tarvo::tools::kVowelA}, {2, 5, &tarvo::tools::kVowelI}, {0, 10, &tarvo::tools::kVowelO},
                {0, 5, &tarvo::tools::kVowelU}, {4, 4, &tarvo::tools::kVowelU}};
  for (const auto& row : vowels) {
    const RangeRow& range = kRanges[row.range];
    SCOPED_TRACE(testing::Message() << "/" << row.vowel->name << "/ " << row.semitones << " semitones above "
                                    << range.name);
    tarvo::tools::SungLine line;
    line.leadIn = 0.05;
    line.tail = 0.05;
    line.notes = {{"note", range.top + row.semitones, 0.0, 0.8, 0.0, row.vowel, 5.5, 0.0}};
    int voiced = 0;
    float inputPitch = 700.0f, cents = 0.0f;
    RenderedAt(kRangeRate, range, tarvo::tools::Sing(line, int(kRangeRate)), 0.0, [&](const PsolaClass& engine, size_t) {
      voiced += engine.GetFrameVoice(4) > 0.0f;
      if (engine.GetInputPitch() != 700.0f) inputPitch = engine.GetInputPitch();
      if (engine.GetCorrectionCents() != 0.0f) cents = engine.GetCorrectionCents();
    });
    EXPECT_EQ(voiced, 0);
    EXPECT_EQ(inputPitch, 700.0f);
    EXPECT_EQ(cents, 0.0f);
  }
}


// The engine across each pitch range of the product: harmonic tones on every note from the
// range's bottom note to its top note, 20 cents flat, in tune and 20 cents sharp, corrected
// chromatically at once. The detector must read each within the row's tolerance (the median of
// its frames), and the synthesis, reading the histories at its marks, must read the tone and move
// it onto its note within 10 cents (the median over the blocks once its marks are in the tone).
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "RangeSupport.h"
#include "TestSignals.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::CentsBetween;
using tarvo::test::HarmonicTone;
using tarvo::test::ToneSpec;
using namespace tarvo::test::ranges;

// Before the placement could climb past 50 cents from the winning candidate and past the grid's
// ends, tones in the male and upper ranges were read up to 48 cents flat and tones 20 cents
// outside a range's ends up to 22 cents off; and the median guard, weighing frames by their
// held voicing, kept faintly voiced high tones on the period the histories started with (a
// 999 Hz tone synthesised at 186 Hz). Tones of the default range above 1 kHz, whose fundamental
// lies alone in the band, read unvoiced: C6 + 20 cents was never read at all. In the upper
// register, whose frames are shortest, D6 - 20 cents was read 8 cents flat: its best score lay
// more than a semitone below it, where the placement's climb had to stop. The lowest notes of a
// range, whose frames hold only two or three periods, were read up to 5.5 cents off (an upper
// register G4 20 cents flat; the tolerances were 2.5 and 5 cents) before a clearly periodic frame
// was placed at its own period.
TEST(PsolaClassRanges, EveryNoteOfEveryRangeIsReadAndCorrectedOntoItself) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  for (const RangeRow& range : kRanges) {
    for (int note = range.bottom; note <= range.top; ++note) {
      for (double offset : {-20.0, 0.0, 20.0}) {
        const double hz = MidiHz(note) * std::exp2(offset / 1200.0);
        SCOPED_TRACE(testing::Message() << range.name << ", note " << note << " " << offset << " cents (" << hz
                                        << " Hz)");
        PsolaClass engine;
        ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
        engine.SetPitchRange(range.lowHz, range.highHz);
        engine.SetReferencePitch(440.0f);
        engine.SetScale(chromatic, 11);
        engine.SetCorrectionTime(0.0f);
        engine.SetCorrectionEnabled(true);
        ToneSpec spec;
        spec.frequencyHz = hz;
        spec.frames = size_t(engine.GetLatency()) + size_t(0.4 * kRangeRate);
        std::vector<float> tone = HarmonicTone(spec);
        std::vector<float> left(kRangeBlock), right(kRangeBlock);
        std::vector<double> detected;  // cents off the tone, one per block once the frame is full
        std::vector<double> read, corrected;  // the meters, cents off the tone and off the note
        const size_t blocks = tone.size() / kRangeBlock;
        const size_t marksInTone = size_t(engine.GetLatency()) / kRangeBlock + 8;
        for (size_t b = 0; b < blocks; ++b) {
          float* inputs[2] = {tone.data() + b * kRangeBlock, tone.data() + b * kRangeBlock};
          float* outputs[2] = {left.data(), right.data()};
          engine.Process(inputs, outputs, kRangeBlock);
          if (b >= 20) detected.push_back(CentsBetween(engine.GetDetectedPitch(), hz));
          if (b >= marksInTone) {
            read.push_back(CentsBetween(engine.GetInputPitch(), hz));
            corrected.push_back(CentsBetween(engine.GetOutputPitch(), MidiHz(note)));
          }
        }
        EXPECT_NEAR(Median(detected), 0.0, range.tolerance) << "detected";
        EXPECT_NEAR(Median(read), 0.0, 10.0) << "synthesis";
        EXPECT_NEAR(Median(corrected), 0.0, 10.0) << "corrected";
      }
    }
  }
}

// A tone without its fundamental has, on the band, the harmonics of a pitch twice or three times
// as high at every second or third place, and the candidates' scores can favour that pitch: D1 in
// the lower register read an octave above itself. Where the harmonics between such a pitch's own
// are peaks of their own, the lower voice is read: every frame of these tones, once it holds them
// whole, reads them within 2 cents.
TEST(PsolaClassRanges, AToneWithoutItsFundamentalIsReadAtItsOwnPitchInEveryFrame) {
  const struct {
    const RangeRow& range;
    int note;
  } rows[] = {{kRanges[0], 49}, {kRanges[3], 26}, {kRanges[3], 37}};
  for (const auto& row : rows) {
    const double hz = MidiHz(row.note);
    SCOPED_TRACE(testing::Message() << row.range.name << ", note " << row.note);
    PsolaClass engine;
    ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
    engine.SetPitchRange(row.range.lowHz, row.range.highHz);
    ToneSpec spec;
    spec.frequencyHz = hz;
    spec.partialGains.push_back(0.0);  // no fundamental, the partials 1/k above it
    for (int k = 2; k * hz <= 8000.0; ++k) spec.partialGains.push_back(1.0 / k);
    spec.frames = size_t(1.5 * kRangeRate);
    std::vector<float> tone = HarmonicTone(spec);
    std::vector<float> left(kRangeBlock), right(kRangeBlock);
    double worst = 0.0;
    const size_t whole = size_t(2.0 * kRangeRate / row.range.lowHz) / kRangeBlock + 2;
    for (size_t b = 0; b < tone.size() / kRangeBlock; ++b) {
      float* inputs[2] = {tone.data() + b * kRangeBlock, tone.data() + b * kRangeBlock};
      float* outputs[2] = {left.data(), right.data()};
      engine.Process(inputs, outputs, kRangeBlock);
      if (b >= whole) worst = std::max(worst, std::fabs(CentsBetween(engine.GetDetectedPitch(), hz)));
    }
    EXPECT_LT(worst, 2.0);
  }
}

// Tones without their fundamental one after another, each 0.6 s and a semitone above the last, as
// the measurement set plays them. On the band a pitch an octave up explains every second harmonic
// of such a tone, and the scores can favour it; where the harmonics between that pitch's own are
// peaks of their own, the lower voice is read. Without that, every note after the first of these
// lines (F#2 to A2 under "Normal" and "Male", G#0 to B0 under "Lower Register") was read an octave
// up, or taken for no voice, in nearly all its frames, where each alone from silence reads right.
// Every frame that holds one note whole reads it within 2 cents. Higher up, where a frame repeats
// clearly after two or three periods of such a tone, that reading held where the band's did not
// repeat took B5 at a third of its pitch (E4, 2 cents off B5's own tuning); it holds only where the
// band read its octave. Under "Upper Register", a note whose octave lies past the grid's top read
// there once a note before it had been read an octave up, pinned where the placement's climb had
// to stop: G5 28 cents below G6, whenever the line started 64 to 320 samples into a block. Its top
// notes are told from a sound above the range by their second and third partials together, which
// the engine's transform must hold: up to 4440 Hz for F#6.
TEST(PsolaClassRanges, TonesWithoutTheirFundamentalOneAfterAnotherAreReadAtTheirOwnPitches) {
  const struct {
    const RangeRow& range;
    int first, last;  // notes
    // Notes whose second partial lies at the band's top (1977 Hz under "Normal"): the octave cannot
    // be told there, and a frame reads no voice or the note in some octave, never another note.
    bool aboveTheBand;
    std::vector<size_t> onsets;  // samples of silence before the line
  } rows[] = {{kRanges[0], 42, 45, false, {0}},
              {kRanges[1], 42, 45, false, {0}},
              {kRanges[3], 20, 23, false, {0}},
              {kRanges[0], 81, 88, true, {0}},
              {kRanges[4], 76, 80, false, {64, 192, 320}},
              {kRanges[4], 88, 90, false, {0}}};
  for (const auto& row : rows) {
    for (const size_t onset : row.onsets) {
      SCOPED_TRACE(testing::Message() << row.range.name << " after " << onset << " samples of silence");
      PsolaClass engine;
      ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
      engine.SetPitchRange(row.range.lowHz, row.range.highHz);
      const size_t noteFrames = size_t(0.6 * kRangeRate);
      std::vector<float> line(onset, 0.0f);
      for (int note = row.first; note <= row.last; ++note) {
        ToneSpec spec;
        spec.frequencyHz = MidiHz(note);
        spec.partialGains.push_back(0.0);  // no fundamental, the partials 1/k above it
        for (int k = 2; k * spec.frequencyHz <= 8000.0; ++k) spec.partialGains.push_back(1.0 / k);
        spec.frames = noteFrames;
        const std::vector<float> tone = HarmonicTone(spec);
        line.insert(line.end(), tone.begin(), tone.end());
      }
      const size_t frame = size_t(2 * int(kRangeRate / row.range.lowHz));  // samples analysed
      std::vector<float> left(kRangeBlock), right(kRangeBlock);
      // Blocks unvoiced (NaN) or read beyond 2 cents, and the cents.
      std::vector<std::pair<size_t, double>> off;
      for (size_t b = 0; b < line.size() / kRangeBlock; ++b) {
        float* inputs[2] = {line.data() + b * kRangeBlock, line.data() + b * kRangeBlock};
        float* outputs[2] = {left.data(), right.data()};
        engine.Process(inputs, outputs, kRangeBlock);
        const size_t end = (b + 1) * kRangeBlock;
        if (end < onset + frame) continue;
        const size_t note = (end - 1 - onset) / noteFrames;
        if (end < onset + note * noteFrames + frame) continue;  // the frame still holds the note before
        double cents = CentsBetween(engine.GetDetectedPitch(), MidiHz(row.first + int(note)));
        if (row.aboveTheBand) cents -= 1200.0 * std::round(cents / 1200.0);
        if (engine.GetFrameVoice(0) <= 0.0f) {
          if (!row.aboveTheBand) off.emplace_back(b, std::nan(""));
        } else if (std::fabs(cents) > 2.0) {
          off.emplace_back(b, cents);
        }
      }
      EXPECT_TRUE(off.empty()) << testing::PrintToString(off);
    }
  }
}

// A voice whose fundamental is weak has few peaks in the top range's short frames, and its
// placement on the band strays: C6 20 cents flat with its fundamental 20 dB down, under "Upper
// Register", was read 5 cents off. A clearly voiced frame is placed at its own period near the
// band's reading, and the tone comes out on C6.
TEST(PsolaClassRanges, AWeakFundamentalIsPlacedAtTheFramesOwnPeriod) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  const double hz = MidiHz(84) * std::exp2(-20.0 / 1200.0);
  PsolaClass engine;
  ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
  engine.SetPitchRange(330.0f, 1500.0f);
  engine.SetScale(chromatic, 11);
  engine.SetCorrectionTime(0.0f);
  engine.SetCorrectionEnabled(true);
  ToneSpec spec;
  spec.frequencyHz = hz;
  spec.partialGains.push_back(0.1);  // the fundamental 20 dB down, the partials 1/k above it
  for (int k = 2; k * hz <= 8000.0; ++k) spec.partialGains.push_back(1.0 / k);
  spec.frames = size_t(engine.GetLatency()) + size_t(0.6 * kRangeRate);
  std::vector<float> tone = HarmonicTone(spec);
  std::vector<float> left(kRangeBlock), right(kRangeBlock);
  std::vector<double> detected;  // cents off the tone, once the frame is full
  for (size_t b = 0; b < tone.size() / kRangeBlock; ++b) {
    float* inputs[2] = {tone.data() + b * kRangeBlock, tone.data() + b * kRangeBlock};
    float* outputs[2] = {left.data(), right.data()};
    engine.Process(inputs, outputs, kRangeBlock);
    if (b >= 20) detected.push_back(CentsBetween(engine.GetDetectedPitch(), hz));
  }
  EXPECT_NEAR(Median(detected), 0.0, 1.0);
}

// The band reads a weak fundamental an octave up, where the frame hardly repeats; the frame
// itself repeats clearly after the tone's period. Once such an octave reading had been held, every
// later frame was read on the band and came out unvoiced: under "Female", notes a little above
// the range's bottom with their fundamental 20 dB down, 20 cents flat, were left flat for whole
// notes, depending on where in a block the tone started. Where the band's reading does not repeat,
// the frame's own clear period is the voice, at every onset.
TEST(PsolaClassRanges, AWeakFundamentalTheBandReadsAnOctaveUpIsCorrectedAtEveryOnset) {
  const RangeRow& female = kRanges[2];
  const size_t noteFrames = size_t(0.6 * kRangeRate);
  const int first = female.bottom, last = female.bottom + 4;
  for (size_t onset : {0, 128, 333, 511}) {
    SCOPED_TRACE(testing::Message() << "onset " << onset);
    const size_t frames = onset + size_t(last - first + 1) * noteFrames;
    const std::vector<float> out = CorrectedUnder(female, frames, [&](size_t total) {
      std::vector<float> tone(onset, 0.0f);
      double phase = 0.0;
      for (int note = first; note <= last; ++note) {
        ToneSpec spec;
        spec.frequencyHz = MidiHz(note) * std::exp2(-20.0 / 1200.0);
        spec.frames = noteFrames;
        spec.startPhase = phase;
        spec.partialGains.push_back(0.1);
        for (int k = 2; k * spec.frequencyHz <= 8000.0; ++k) spec.partialGains.push_back(1.0 / k);
        const std::vector<float> part = HarmonicTone(spec);
        tone.insert(tone.end(), part.begin(), part.end());
        phase = std::fmod(phase + 2.0 * M_PI * spec.frequencyHz * double(noteFrames) / kRangeRate, 2.0 * M_PI);
      }
      tone.resize(total, 0.0f);
      return tone;
    });
    for (int note = first + 1; note <= last; ++note) {
      // From a quarter second into the note (Steadiness reads from 0.3 s of what it is given).
      const size_t start = onset + size_t(note - first) * noteFrames + size_t(0.25 * kRangeRate) -
                           size_t(0.3 * kRangeRate);
      const std::vector<float> held(out.begin() + long(start), out.begin() + long(start + size_t(0.6 * kRangeRate)));
      EXPECT_EQ(SteadinessOn(held, MidiHz(note), false, 2048).beyond3, 0) << "note " << note;
    }
  }
}

// A tone below the chosen range is no voice of the range: it passes as sung. The detector read
// such tones near the grid's bottom, or at a harmonic inside the range, and took the frame for a
// voice where it repeated after a lag near that reading, or after two or three of its periods, or
// after its own period below the range: a 120 Hz tone under "Female" came out moving 0 to +43 cents
// from frame to frame, 250 and 300 Hz tones under "Upper Register" moved 44 to 60 cents. A period
// counts as a voice's only down to half a semitone below the range's lowest pitch, and only where
// the frame repeats there, not past the span searched. Each row: no block corrects anything, the
// output holds the input's pitch, and the read-outs stand where nothing was read (700 Hz, never 0).
TEST(PsolaClassRanges, AToneBelowTheRangePassesAsSungAtEveryCorrectionTime) {
  const std::vector<double> sawtooth;                          // partials 1/k up to 8 kHz
  const std::vector<double> oo = {1.0, 0.5, 0.3, 0.2, 0.1};  // a soft, dark vowel
  struct Row {
    const char* range;
    float lowHz, highHz;
    double hz;
    const std::vector<double>& partials;
  } rows[] = {
      {"Female", 165.0f, 1318.0f, 120.0, sawtooth},
      {"Female", 165.0f, 1318.0f, 140.0, sawtooth},
      {"Female", 165.0f, 1318.0f, 155.0, sawtooth},  // a semitone below E3, its period just past the search
      {"Female", 165.0f, 1318.0f, MidiHz(50) * std::exp2(-35.0 / 1200.0), oo},  // D3 - 35 cents
      {"Upper Register", 330.0f, 1500.0f, 250.0, sawtooth},
      {"Upper Register", 330.0f, 1500.0f, 300.0, sawtooth},
      {"Upper Register", 330.0f, 1500.0f, 181.5, oo},  // half the range's bottom, its octave inside
      {"Normal", 73.0f, 1318.0f, 40.2, sawtooth},
      {"Male", 73.0f, 494.0f, 73.0 * std::exp2(-75.0 / 1200.0), sawtooth},
      {"Male", 73.0f, 494.0f, 73.0 * std::exp2(-75.0 / 1200.0), oo},
  };
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  for (const Row& row : rows) {
    for (const float milliseconds : {0.0f, 50.0f, 400.0f}) {
      SCOPED_TRACE(testing::Message() << row.hz << " Hz under " << row.range << ", correction time " << milliseconds);
      PsolaClass engine;
      ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
      engine.SetPitchRange(row.lowHz, row.highHz);
      engine.SetScale(chromatic, 11);
      engine.SetCorrectionTime(milliseconds);
      engine.SetCorrectionEnabled(true);
      ToneSpec spec;
      spec.frequencyHz = row.hz;
      spec.partialGains = row.partials;
      spec.frames = size_t(engine.GetLatency()) + size_t(1.2 * kRangeRate);
      std::vector<float> tone = HarmonicTone(spec);
      std::vector<float> out(tone.size()), right(kRangeBlock);
      int corrected = 0;
      for (size_t b = 0; b + 1 <= tone.size() / kRangeBlock; ++b) {
        float* inputs[2] = {tone.data() + b * kRangeBlock, tone.data() + b * kRangeBlock};
        float* outputs[2] = {out.data() + b * kRangeBlock, right.data()};
        engine.Process(inputs, outputs, kRangeBlock);
        if (engine.GetCorrectionCents() != 0.0f) ++corrected;
        ASSERT_EQ(engine.GetInputPitch(), 700.0f) << "block " << b;
        ASSERT_EQ(engine.GetOutputPitch(), 700.0f) << "block " << b;
      }
      EXPECT_EQ(corrected, 0) << "blocks corrected";
      // The output's pitch over its last half second, against the tone's.
      tarvo::test::PitchTrackerSettings settings;
      settings.minHz = 35.0;
      settings.windowFrames = 4096;
      settings.hopFrames = 2048;
      const std::vector<float> end(out.end() - long(0.5 * kRangeRate), out.end());
      const auto track = tarvo::test::PitchTracker(kRangeRate, settings).Track(end);
      EXPECT_NEAR(CentsBetween(tarvo::test::PitchTracker::MedianHz(track, 0.0, 1.0), row.hz), 0.0, 2.0);
    }
  }
}

// A tone below the range passes as sung from its first sample to its last, whatever its timbre
// and the rate: fed straight from silence at the bay's block size, no block corrects anything, the
// read-outs stand where nothing was read, and the output is the input, delayed by the latency,
// within 3 % of its peak (the grains' overlap ripples by up to 2 %). A frame that held no voice
// was read all the same, and the grains were placed at its reading, near the grid's bottom in one
// frame and at a harmonic in the next: an "oo" 150 cents below "Normal" came out up to 11 % of its
// peak off the input, a near-sine 600 cents below "Female" at 48 kHz up to 62 % (bursts 16 cents
// off), with no block corrected. Such a frame now keeps the pitch of the frames before it.
// The frames at a tone's start and end, which hold the silence before or after it, compared the
// tone with that silence, the more so the longer the lag: a near-sine 75 cents below "Female" was
// taken for a voice at 176 Hz in its first frame, one 75 cents below "Normal" and the C#2
// under "Male" for voices at 74 Hz in their last, and the read-outs showed 20 to 85 cents of
// correction. The frame is now compared within its sound, and a lag only where the sound holds
// enough beyond it (the last frames of tones below "Upper Register" at 48 and 96 kHz hold a few
// samples of them), and a climb from the frame's coarse correlation that ends still rising gives no
// period (the last frame of an "oo" 75 cents below "Normal" was read clearly at 71.4 Hz on its way
// to 69.9 Hz). A smooth tone repeats fairly well after any lag near its period, and a lag inside
// the range twice the period read above it counted as the voice's own: an "oo" 250 cents below
// "Upper Register" was corrected by up to 98 cents. The correlation must now peak there.
// A near-sine half an octave below "Lower Register" at 96 kHz was read on the band near 257 Hz,
// where the frame's correlation only rose to the end of the climb's span, and it was taken for a
// voice after two of those lags, where the slow sine's correlation, flat to within its noise,
// "peaked": blocks were corrected by 31 cents. A climb still rising there is no voice at all.
// Sawtooths 120 and 180 cents below "Normal" and "Male" read a few frames near 71 Hz, inside the
// range, until a reading just above the range's bottom was checked against the periods below it.
// The tones last 3 s: where the faults at a tone's end show depends on where in a block the tone
// ends.
TEST(PsolaClassRanges, AToneBelowTheRangeComesOutAsItWentInFromItsStartToItsEnd) {
  const std::vector<double> nearSine = {0.45, 0.045, 0.0135};
  const std::vector<double> oo = {1.0, 0.5, 0.3, 0.2, 0.1};
  const std::vector<double> sawtooth;  // partials 1/k up to 8 kHz
  struct Row {
    const char* range;
    float lowHz, highHz;
    const char* timbre;
    const std::vector<double>& partials;
    double hz;
    float rate;
  } rows[] = {
      {"Normal", 73.0f, 1318.0f, "oo", oo, 73.0 * std::exp2(-150.0 / 1200.0), 44100.0f},
      {"Female", 165.0f, 1318.0f, "near-sine", nearSine, 165.0 * std::exp2(-600.0 / 1200.0), 48000.0f},
      {"Female", 165.0f, 1318.0f, "near-sine", nearSine, 120.0, 96000.0f},
      {"Female", 165.0f, 1318.0f, "near-sine", nearSine, 165.0 * std::exp2(-75.0 / 1200.0), 44100.0f},
      {"Normal", 73.0f, 1318.0f, "near-sine", nearSine, 73.0 * std::exp2(-75.0 / 1200.0), 44100.0f},
      {"Male", 73.0f, 494.0f, "near-sine", nearSine, 69.3, 44100.0f},  // C#2
      {"Normal", 73.0f, 1318.0f, "oo", oo, 73.0 * std::exp2(-75.0 / 1200.0), 44100.0f},
      {"Upper Register", 330.0f, 1500.0f, "near-sine", nearSine, 330.0 * std::exp2(-600.0 / 1200.0), 48000.0f},
      {"Upper Register", 330.0f, 1500.0f, "sawtooth", sawtooth, 330.0 * std::exp2(-600.0 / 1200.0), 96000.0f},
      {"Upper Register", 330.0f, 1500.0f, "oo", oo, 330.0 * std::exp2(-250.0 / 1200.0), 44100.0f},
      {"Lower Register", 20.0f, 330.0f, "near-sine", nearSine, MidiHz(16) * std::exp2(-600.0 / 1200.0), 96000.0f},
      {"Normal", 73.0f, 1318.0f, "sawtooth", sawtooth, 73.0 * std::exp2(-120.0 / 1200.0), 44100.0f},
      {"Male", 73.0f, 494.0f, "sawtooth", sawtooth, 73.0 * std::exp2(-120.0 / 1200.0), 44100.0f},
      {"Normal", 73.0f, 1318.0f, "sawtooth", sawtooth, 73.0 * std::exp2(-180.0 / 1200.0), 44100.0f},
      {"Male", 73.0f, 494.0f, "sawtooth", sawtooth, 73.0 * std::exp2(-180.0 / 1200.0), 44100.0f},
  };
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.timbre << " at " << row.hz << " Hz under " << row.range << ", " << row.rate
                                    << " Hz");
    const int block = int(row.rate * 0.0116f + 0.5f);  // the bay's
    PsolaClass engine;
    ASSERT_TRUE(engine.SetSampleRateAndBlockSize(row.rate, block));
    engine.SetPitchRange(row.lowHz, row.highHz);
    engine.SetScale(chromatic, 11);
    engine.SetCorrectionTime(0.0f);
    engine.SetCorrectionEnabled(true);
    ToneSpec spec;
    spec.frequencyHz = row.hz;
    spec.sampleRate = row.rate;
    spec.partialGains = row.partials;
    spec.frames = size_t(3.0 * row.rate);
    const std::vector<float> tone = HarmonicTone(spec);
    // Silence after the tone, until the grains of its end have come out.
    const size_t latency = size_t(engine.GetLatency());
    std::vector<float> input = tone;
    input.resize((tone.size() + latency) / size_t(block) * size_t(block) + 12 * size_t(block), 0.0f);
    std::vector<float> out(input.size()), right(static_cast<size_t>(block));
    std::vector<size_t> corrected;  // blocks whose read-outs show a correction or a pitch read
    for (size_t b = 0; b < input.size() / size_t(block); ++b) {
      float* inputs[2] = {input.data() + b * size_t(block), input.data() + b * size_t(block)};
      float* outputs[2] = {out.data() + b * size_t(block), right.data()};
      engine.Process(inputs, outputs, block);
      if (engine.GetCorrectionCents() != 0.0f || engine.GetInputPitch() != 700.0f || engine.GetOutputPitch() != 700.0f)
        corrected.push_back(b);
    }
    EXPECT_TRUE(corrected.empty()) << "blocks " << testing::PrintToString(corrected);
    double worst = 0.0;
    size_t at = 0;
    for (size_t k = 0; k < tone.size(); ++k) {
      const double d = std::fabs(double(out[k + latency]) - double(tone[k]));
      if (d > worst) {
        worst = d;
        at = k;
      }
    }
    EXPECT_LT(worst, 0.03 * spec.amplitude) << "at " << double(at) / row.rate << " s";
  }
}

// Over breath noise a voice's frame does not repeat clearly, and its pitch is placed on the band.
// The placement climbed only within the candidate grid, so a voice sung a little outside the range
// was placed at the grid's end: tones 20 cents past the ends of "Male" and the top of "Normal", with
// breath noise peaking 4 dB below them, were read 20 to 24 cents off. The climb now goes half a
// semitone past either end, and each is read within 3 cents (the median of its frames).
TEST(PsolaClassRanges, AVoiceJustOutsideTheRangeIsPlacedOnTheBandNotAtTheGridsEnd) {
  const struct {
    const RangeRow& range;
    double hz;
  } rows[] = {{kRanges[1], 73.0 * std::exp2(-20.0 / 1200.0)},
              {kRanges[1], 494.0 * std::exp2(20.0 / 1200.0)},
              {kRanges[0], 1318.0 * std::exp2(20.0 / 1200.0)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.hz << " Hz under " << row.range.name);
    PsolaClass engine;
    ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
    engine.SetPitchRange(row.range.lowHz, row.range.highHz);
    ToneSpec spec;
    spec.frequencyHz = row.hz;
    spec.frames = size_t(0.5 * kRangeRate);
    std::vector<float> input = HarmonicTone(spec);
    const std::vector<float> breath = tarvo::test::BreathNoise(input.size(), 0.3, 5);
    for (size_t k = 0; k < input.size(); ++k) input[k] += breath[k];
    std::vector<float> left(kRangeBlock), right(kRangeBlock);
    std::vector<double> detected;  // cents off the tone, once the frame holds it whole
    for (size_t b = 0; b < input.size() / kRangeBlock; ++b) {
      float* inputs[2] = {input.data() + b * kRangeBlock, input.data() + b * kRangeBlock};
      float* outputs[2] = {left.data(), right.data()};
      engine.Process(inputs, outputs, kRangeBlock);
      if (b >= 4) detected.push_back(CentsBetween(engine.GetDetectedPitch(), row.hz));
    }
    EXPECT_NEAR(Median(detected), 0.0, 3.0);
  }
}

// A frame at a tone's onset holds the silence before it, and compared within its sound it can
// repeat after a lag just inside the range about as well as after the tone's own period below it:
// a near-sine 75 cents below "Male" (and "Normal") after silence was read as a voice at 75 Hz in
// its onset frame. A reading within a semitone above the range's bottom is checked against the
// periods below the range, and no frame of the tone, at any of these onsets, is read as a voice.
TEST(PsolaClassRanges, AToneJustBelowTheRangeIsNoVoiceAtItsOnsetAfterSilence) {
  const double hz = 73.0 * std::exp2(-75.0 / 1200.0);
  for (const RangeRow& range : {kRanges[1], kRanges[0]}) {
    for (const double silence : {0.1, 0.137, 0.2, 0.3}) {
      SCOPED_TRACE(testing::Message() << range.name << ", " << silence << " s of silence before");
      PsolaClass engine;
      ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
      engine.SetPitchRange(range.lowHz, range.highHz);
      ToneSpec spec;
      spec.frequencyHz = hz;
      spec.partialGains = {1.0, 0.1, 0.03};
      spec.frames = size_t(0.6 * kRangeRate);
      std::vector<float> input(size_t(silence * kRangeRate), 0.0f);
      const std::vector<float> tone = HarmonicTone(spec);
      input.insert(input.end(), tone.begin(), tone.end());
      std::vector<float> left(kRangeBlock), right(kRangeBlock);
      std::vector<std::pair<size_t, float>> voiced;  // blocks whose frame was read as a voice, and its pitch
      for (size_t b = 0; b < input.size() / kRangeBlock; ++b) {
        float* inputs[2] = {input.data() + b * kRangeBlock, input.data() + b * kRangeBlock};
        float* outputs[2] = {left.data(), right.data()};
        engine.Process(inputs, outputs, kRangeBlock);
        if (engine.GetFrameVoice(0) > 0.0f) voiced.emplace_back(b, engine.GetDetectedPitch());
      }
      EXPECT_TRUE(voiced.empty()) << "blocks " << testing::PrintToString(voiced);
    }
  }
}

// The range's lowest note keeps its half semitone: E3 sung with a 30-cent vibrato under "Female",
// whose lowest pitch is 165 Hz, is corrected onto E3 as it is under "Normal", in every frame.
TEST(PsolaClassRanges, TheRangesLowestNoteIsCorrectedDownToHalfASemitoneBelowIt) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  for (const RangeRow& range : {kRanges[2], kRanges[0]}) {
    SCOPED_TRACE(range.name);
    PsolaClass engine;
    ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
    engine.SetPitchRange(range.lowHz, range.highHz);
    engine.SetScale(chromatic, 11);
    engine.SetCorrectionTime(0.0f);
    engine.SetCorrectionEnabled(true);
    ToneSpec spec;
    spec.frequencyHz = MidiHz(52);
    spec.vibratoCents = 30.0;
    spec.frames = size_t(engine.GetLatency()) + size_t(1.5 * kRangeRate);
    std::vector<float> tone = HarmonicTone(spec);
    std::vector<float> out(tone.size()), right(kRangeBlock);
    for (size_t b = 0; b + 1 <= tone.size() / kRangeBlock; ++b) {
      float* inputs[2] = {tone.data() + b * kRangeBlock, tone.data() + b * kRangeBlock};
      float* outputs[2] = {out.data() + b * kRangeBlock, right.data()};
      engine.Process(inputs, outputs, kRangeBlock);
    }
    tarvo::test::PitchTrackerSettings settings;
    settings.hopFrames = 1024;
    const double from = double(engine.GetLatency()) / kRangeRate + 0.3;
    for (const tarvo::test::PitchFrame& frame : tarvo::test::PitchTracker(kRangeRate, settings).Track(out)) {
      if (frame.timeSeconds < from || frame.timeSeconds > double(out.size()) / kRangeRate - 0.1) continue;
      ASSERT_NEAR(CentsBetween(frame.estimate.frequencyHz, MidiHz(52)), 0.0, 5.0) << "at " << frame.timeSeconds << " s";
    }
  }
}

}  // namespace

// A range's lowest note lies in a frame of two of its periods. Each lag of the period's climb
// compared the longest run the frame held beyond it, so a run's end crossed the jump of the wave
// from one lag to the next, and the lowest note's reading jumped by up to 36 cents in one frame of
// about twelve: E3 under "Female" came out up to 29 cents sharp for a few periods at a time, E4
// under "Upper Register" unvoiced in places, D2 under "Male" up to 14 cents off. With a vibrato
// the low points, a quarter semitone past the range's lowest pitch, read no period at all and were
// let go of. Each row: the note under the range whose lowest note it is and under a range reaching
// lower, read in windows of three of its periods 256 samples apart. Held steady, every frame lies
// within 3 cents of the note; with a 30-cent vibrato, corrected at once, neither the frames beyond
// 5 cents nor the worst frame are many more than under the lower range.
TEST(PsolaClassLowestNotes, ARangesLowestNoteIsCorrectedAsSteadilyAsUnderARangeReachingLower) {
  const struct {
    int note;
    const RangeRow& range;
    const RangeRow& lower;
  } rows[] = {{38, kRanges[1], kRanges[3]},   // D2: "Male", "Lower Register"
              {38, kRanges[0], kRanges[3]},   // D2: "Normal", "Lower Register"
              {52, kRanges[2], kRanges[0]},   // E3: "Female", "Normal"
              {64, kRanges[4], kRanges[2]}};  // E4: "Upper Register", "Female"
  for (const double vibrato : {0.0, 30.0}) {
    Steadiness below;
    int belowNote = 0;  // the note `below` was read for
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << "note " << row.note << " under " << row.range.name << ", vibrato "
                                      << vibrato << " cents");
      ToneSpec spec;
      spec.frequencyHz = MidiHz(row.note);
      spec.vibratoCents = vibrato;
      spec.frames = size_t(3.0 * kRangeRate);
      const Steadiness at = SteadinessOn(CorrectedUnder(row.range, spec), MidiHz(row.note));
      if (vibrato == 0.0) {
        EXPECT_EQ(at.beyond3, 0) << "worst " << at.worst << " cents";
        continue;
      }
      // The D2 rows share their lower range.
      if (belowNote != row.note) {
        below = SteadinessOn(CorrectedUnder(row.lower, spec), MidiHz(row.note));
        belowNote = row.note;
      }
      EXPECT_LE(at.beyond5, below.beyond5 + 25) << "under " << row.lower.name << ": " << below.beyond5;
      EXPECT_LE(at.worst, below.worst + 6.0) << "under " << row.lower.name << ": " << below.worst;
    }
  }
}

// A sawtooth made sample by sample on a range's lowest note repeats after one whole number of
// samples and the next by turns (E4: 133 and 134 samples, for a period of 133.8). A range's frame
// holds two of its lowest periods, and compared over one of them, the period was read 1 cent sharp
// and 4 flat by turns: E4 under "Upper Register" and E3 under "Female" came out wavering by 4 to
// 5 cents in places. Read in windows of 2048 samples (46 ms, over which the sawtooth itself stays
// within 2 cents of its note) a hop of 256 samples apart, every frame from 0.3 s lies within 3
// cents of the note.
TEST(PsolaClassLowestNotes, ASampledSawtoothOnARangesLowestNoteIsCorrectedSteadily) {
  const struct {
    int note;
    const RangeRow& range;
  } rows[] = {{38, kRanges[1]}, {52, kRanges[2]}, {64, kRanges[4]}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "note " << row.note << " under " << row.range.name);
    const double hertz = MidiHz(row.note);
    const std::vector<float> out =
        CorrectedUnder(row.range, size_t(2.0 * kRangeRate), [hertz](size_t n) { return SampledSawtooth(hertz, n); });
    const Steadiness at = SteadinessOn(out, hertz, false, 2048);
    EXPECT_EQ(at.beyond3, 0) << "worst " << at.worst << " cents";
  }
}

// A range's lowest note sung with a vibrato of half a semitone reaches the boundary below which a
// sound is no voice of the range at each low point. Frames read on either side of it were corrected
// and let go by turns, and E3 under "Female" came out up to 36 cents from any note there. A voice
// that goes on from a frame near the lowest pitch is the range's down to a semitone below it: under
// the range whose lowest note it is, the note comes out as close to the notes as under a range
// reaching lower.
TEST(PsolaClassLowestNotes, ALowestNoteWithAVibratoOfHalfASemitoneStaysTheRangesVoice) {
  const struct {
    int note;
    const RangeRow& range;
    const RangeRow& lower;
  } rows[] = {{52, kRanges[2], kRanges[0]}, {64, kRanges[4], kRanges[2]}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "note " << row.note << " under " << row.range.name);
    ToneSpec spec;
    spec.frequencyHz = MidiHz(row.note);
    spec.vibratoCents = 50.0;
    spec.frames = size_t(2.0 * kRangeRate);
    const Steadiness at = SteadinessOn(CorrectedUnder(row.range, spec), MidiHz(row.note), true);
    const Steadiness below = SteadinessOn(CorrectedUnder(row.lower, spec), MidiHz(row.note), true);
    EXPECT_LE(at.worst, below.worst + 3.0) << "under " << row.lower.name << ": " << below.worst;
  }
}

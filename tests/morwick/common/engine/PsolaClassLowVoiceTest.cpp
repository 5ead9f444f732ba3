// The lowest voices: their periods fill the frames, their cycles change within a frame where they
// sing a vibrato, and the ranges' edges lie among them. Each test corrects tones at once under a
// range of the product and reads the output with the tests' own tracker.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "RangeSupport.h"
#include "TestSignals.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::CentsBetween;
using tarvo::test::Concatenate;
using tarvo::test::HarmonicTone;
using tarvo::test::Silence;
using tarvo::test::ToneSpec;
using namespace tarvo::test::ranges;

}  // namespace

// A voice's period changes within a frame where it sings a vibrato, and the more so the lower it
// is, while the periods read from the frames are means over a frame, a block apart. A voice's marks
// step by the interval after which the input around them repeats: stepped by the periods read, D2
// with a 30-cent vibrato came out up to 12 cents off its note, with some 170 frames beyond 5 cents
// over these onsets. They start at the voice's sharpest edge, where a cycle's length is the same
// whichever cycle a mark starts in: started wherever the step left them, D2 came out up to 5.8
// cents off. Each bottom note, band-limited or sampled as simple synthesisers make it, keeps within
// 3 cents of its note wherever its first grain falls, and D2 under "Male" and "Normal" as under
// "Lower Register".
TEST(PsolaClassLowVoices, ALowVoiceWithAVibratoIsCorrectedOntoItsNoteWhereverItsFirstGrainFalls) {
  const struct {
    const RangeRow& range;
    int note;
    bool sampled;  // a sampled sawtooth; else band-limited
    std::vector<size_t> silences;
  } rows[] = {{kRanges[3], 16, false, {0, 163, 485, 1014}},
              {kRanges[3], 38, false, {0, 485}},
              {kRanges[1], 38, false, {0, 485}},
              {kRanges[0], 38, false, {0, 485}},
              {kRanges[1], 38, true, {0, 485}},
              {kRanges[0], 38, true, {0, 485}},
              {kRanges[2], 52, false, {0, 485}},
              {kRanges[4], 64, false, {0, 485}}};
  for (const auto& row : rows) {
    for (const size_t silence : row.silences) {
      SCOPED_TRACE(testing::Message() << (row.sampled ? "a sampled" : "a band-limited") << " sawtooth on note "
                                      << row.note << " under " << row.range.name << " after " << silence
                                      << " samples of silence");
      ToneSpec spec;
      spec.frequencyHz = MidiHz(row.note);
      spec.vibratoCents = 30.0;
      const std::vector<float> out = CorrectedUnder(row.range, size_t(2.5 * kRangeRate), [&](size_t frames) {
        spec.frames = frames - silence;
        return Concatenate({Silence(silence), row.sampled ? SampledSawtooth(spec) : HarmonicTone(spec)});
      });
      const std::vector<float> tone(out.begin() + long(silence), out.end());
      const Steadiness at = SteadinessOn(tone, MidiHz(row.note));
      EXPECT_EQ(at.beyond5, 0) << "worst " << at.worst << " cents";
      EXPECT_LE(at.worst, 3.0);
    }
  }
}

// A range's bottom note sung with a vibrato of half a semitone reaches below the range at each low
// point. The frame's own period was looked for only two coarse lags past the range's longest, so
// there it found none, and a near-sine on D2 under "Male" and "Normal" was let go at each low
// point, up to 49 cents flat, where under "Lower Register" it stays within 2 cents.
TEST(PsolaClassLowVoices, ANearSineOnARangesBottomNoteWithAVibratoIsCorrectedAsUnderALowerRange) {
  ToneSpec spec;
  spec.frequencyHz = MidiHz(38);  // D2
  spec.vibratoCents = 50.0;
  spec.partialGains = {1.0, 0.1, 0.03};
  spec.frames = size_t(2.0 * kRangeRate);
  const Steadiness below = SteadinessOn(CorrectedUnder(kRanges[3], spec), MidiHz(38), true);
  for (const RangeRow& range : {kRanges[0], kRanges[1]}) {
    SCOPED_TRACE(range.name);
    const Steadiness at = SteadinessOn(CorrectedUnder(range, spec), MidiHz(38), true);
    EXPECT_LE(at.beyond5, below.beyond5 + 2) << "under Lower Register: " << below.beyond5;
    EXPECT_LE(at.worst, below.worst + 3.0) << "under Lower Register: " << below.worst;
  }
}

// The lowest range starts at 20 Hz, half a semitone below its bottom note E0, and a voice of a
// range could lie half a semitone below the range's lowest pitch: tones 75 cents below E0 were
// taken for the range's voices and corrected by 25 cents, in every frame. No voice lies below
// 20 Hz, the longest period the engine is sized for: those tones pass, and no block's read-outs
// show anything read.
TEST(PsolaClassLowVoices, AToneBelowTheLowestRangesBottomNoteIsNoVoiceOfIt) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  const RangeRow& lower = kRanges[3];
  const std::vector<double> sawtooth;  // partials 1/k up to 8 kHz
  const std::vector<double> oo = {1.0, 0.5, 0.3, 0.2, 0.1};
  for (const std::vector<double>* partials : {&sawtooth, &oo}) {
    SCOPED_TRACE(partials == &oo ? "oo" : "sawtooth");
    PsolaClass engine;
    ASSERT_TRUE(engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock));
    engine.SetPitchRange(lower.lowHz, lower.highHz);
    engine.SetScale(chromatic, 11);
    engine.SetCorrectionTime(0.0f);
    engine.SetCorrectionEnabled(true);
    ToneSpec spec;
    spec.frequencyHz = MidiHz(16) * std::exp2(-75.0 / 1200.0);
    spec.partialGains = *partials;
    spec.frames = size_t(engine.GetLatency()) + size_t(1.5 * kRangeRate);
    std::vector<float> tone = HarmonicTone(spec);
    std::vector<float> left(kRangeBlock), right(kRangeBlock);
    int read = 0;
    for (size_t b = 0; b < tone.size() / kRangeBlock; ++b) {
      float* inputs[2] = {tone.data() + b * kRangeBlock, tone.data() + b * kRangeBlock};
      float* outputs[2] = {left.data(), right.data()};
      engine.Process(inputs, outputs, kRangeBlock);
      read += engine.GetCorrectionCents() != 0.0f || engine.GetInputPitch() != 700.0f;
    }
    EXPECT_EQ(read, 0) << "blocks whose read-outs show a voice";
  }
}

// At 8 kHz a block is 93 samples and the upper register's frames hold little more than two of
// its lowest periods: its bottom notes are placed over a run reaching back before the frame and
// read up to about 100 samples early, and entered there a frame stood before the frame ahead of it
// (G4 with a vibrato, 18 frames of 200). Every frame stands after the one before it, at every
// rate, and E4 with a vibrato of 30 cents, corrected at once at 8 kHz, keeps within 5 cents of its
// note.
TEST(PsolaClassLowVoices, ABottomNoteIsEnteredInOrderAtEveryRateAndCorrectedAtEightKilohertz) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  std::vector<float> eightKilohertz;
  for (const float rate : {8000.0f, 44100.0f, 48000.0f, 96000.0f})
    for (const int note : {64, 67}) {  // E4, G4
      SCOPED_TRACE(testing::Message() << "note " << note << " at " << rate << " Hz");
      const int block = int(rate * 0.0116f + 0.5f);  // the bay's
      PsolaClass engine;
      ASSERT_TRUE(engine.SetSampleRateAndBlockSize(rate, block));
      engine.SetPitchRange(330.0f, 1500.0f);
      engine.SetScale(chromatic, 11);
      engine.SetCorrectionTime(0.0f);
      engine.SetCorrectionEnabled(true);
      ToneSpec spec;
      spec.frequencyHz = MidiHz(note);
      spec.sampleRate = rate;
      spec.vibratoCents = 30.0;
      spec.frames = size_t(engine.GetLatency()) + size_t(2.0 * rate);
      std::vector<float> tone = HarmonicTone(spec);
      tone.resize(tone.size() / size_t(block) * size_t(block));
      std::vector<float> out(tone.size()), right(static_cast<size_t>(block));
      int backwards = 0;
      for (size_t b = 0; b < tone.size() / size_t(block); ++b) {
        float* inputs[2] = {tone.data() + b * size_t(block), tone.data() + b * size_t(block)};
        float* outputs[2] = {out.data() + b * size_t(block), right.data()};
        engine.Process(inputs, outputs, block);
        backwards += b > 0 && !(engine.GetFramePosition(0) > engine.GetFramePosition(1));
      }
      EXPECT_EQ(backwards, 0) << "frames entered before the frame ahead of them";
      if (rate == 8000.0f && note == 64) eightKilohertz.assign(out.begin() + engine.GetLatency(), out.end());
    }
  const float rate = 8000.0f;
  tarvo::test::PitchTrackerSettings settings;
  settings.minHz = 200.0;
  settings.maxHz = 600.0;
  settings.lowpassHz = 2000.0;
  settings.windowFrames = 256;
  settings.hopFrames = 64;
  int frames = 0, beyond = 0;
  double worst = 0.0;
  for (const tarvo::test::PitchFrame& frame : tarvo::test::PitchTracker(rate, settings).Track(eightKilohertz)) {
    if (frame.timeSeconds < 0.3) continue;
    ++frames;
    const double cents =
        frame.estimate.voiced() ? std::fabs(CentsBetween(frame.estimate.frequencyHz, MidiHz(64))) : 1e9;
    beyond += cents > 5.0;
    worst = std::max(worst, cents);
  }
  EXPECT_GT(frames, 100);
  EXPECT_EQ(beyond, 0) << "worst " << worst << " cents";
}

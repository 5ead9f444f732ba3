// The engine on sung vowels: /a/ /e/ /i/ /o/ /u/ at A3, E4 and C5, each sung with vibrato and
// entered by a 70 ms legato glide from the note of C major a third above or below it, by the
// example phrase's singer (tools/SungVoice.h). Once the glide is over and the analysis frame holds
// the note alone, every frame must read voiced and at the pitch sung, vibrato and all: the pitch
// sung at the frame's middle.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "RangeSupport.h"
#include "SungVoice.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::CentsBetween;
using tarvo::tools::SungLine;
using SungVowel = tarvo::tools::Vowel;

const int kVowelRate = 44100;
const int kVowelBlock = 512;

struct VowelRow {
  const SungVowel* vowel;
  int note;   // MIDI number of the note sung
  int third;  // MIDI number of the note the glide comes from
};

// A vowel sung on a note under a range, at a rate.
struct VowelTableRow {
  const tarvo::test::ranges::RangeRow* range;
  int note;       // MIDI number
  double detune;  // cents
  const SungVowel* vowel;
  float rate;  // Hz
};

// The thirds of C major around each note: A3 from C4 and F3, E4 from G4 and C4, C5 from E5 and A4.
std::vector<VowelRow> VowelRows() {
  const SungVowel* vowels[] = {&tarvo::tools::kVowelA, &tarvo::tools::kVowelE, &tarvo::tools::kVowelI,
                           &tarvo::tools::kVowelO, &tarvo::tools::kVowelU};
  const int notes[][3] = {{57, 60, 53}, {64, 67, 60}, {72, 76, 69}};
  std::vector<VowelRow> rows;
  for (const SungVowel* vowel : vowels)
    for (const auto& note : notes)
      for (int from : {note[1], note[2]}) rows.push_back(VowelRow{vowel, note[0], from});
  return rows;
}

// The third for 0.3 s, then the note, 30 cents sharp, for 0.6 s: the glide takes the note's first
// 70 ms, its release the last 90 ms.
SungLine GlideInto(const VowelRow& row) {
  SungLine line;
  line.leadIn = 0.05;
  line.tail = 0.05;
  line.notes = {{"third", row.third, 0.0, 0.3, 0.0, row.vowel, 5.5, 24.0},
                {"note", row.note, 30.0, 0.6, 0.0, row.vowel, 5.5, 24.0}};
  return line;
}

// The /i/ at E4 of the example phrase, after its glide down from G4, read unvoiced: its first formant
// on the fundamental leaves the other harmonics 25 to 40 dB down, and a band that is one peak over a
// floor spreads no more than noise. Its scores were never blended in, and the pitch read during the
// glide (348 Hz against a voice at 332 to 341 Hz) held for the whole vowel. Here 28 of the 30 rows
// failed: every /i/, and /e/ and /o/ at C5 and /u/ at E4 and C5, read unvoiced in 30 to 36 of their
// 36 frames and up to 450 cents off; the others read unvoiced in 1 to 13 frames. Now every frame
// reads voiced, at least nine in ten within 10 cents of the pitch sung and none beyond 35.
TEST(PsolaClassVowels, ASungVowelIsReadAtItsPitchOnceItsGlideIsOver) {
  for (const VowelRow& row : VowelRows()) {
    const std::string name = std::string("/") + row.vowel->name + "/ at MIDI " + std::to_string(row.note) +
                             " from " + std::to_string(row.third);
    SCOPED_TRACE(name);
    const SungLine line = GlideInto(row);
    std::vector<double> sung;
    const std::vector<float> voice = tarvo::tools::Sing(line, kVowelRate, &sung);
    const double noteStart = line.NoteStarts()[1];
    const size_t from = size_t((noteStart + tarvo::tools::kSungGlideSeconds) * kVowelRate);
    const size_t to = size_t((noteStart + 0.6 - 0.09) * kVowelRate);

    PsolaClass engine;
    ASSERT_TRUE(engine.SetSampleRateAndBlockSize(float(kVowelRate), kVowelBlock));
    engine.SetPitchRange(73.0f, 1318.0f);
    const size_t frame = size_t(2 * int(kVowelRate / 73.0f));  // samples analysed: two of the longest periods
    std::vector<float> block(kVowelBlock), left(kVowelBlock), right(kVowelBlock);
    int frames = 0, unvoiced = 0, near = 0, far = 0;
    double worst = 0.0;
    for (size_t end = kVowelBlock; end <= voice.size(); end += kVowelBlock) {
      std::copy(voice.begin() + long(end - kVowelBlock), voice.begin() + long(end), block.begin());
      float* inputs[2] = {block.data(), block.data()};
      float* outputs[2] = {left.data(), right.data()};
      engine.Process(inputs, outputs, kVowelBlock);
      if (end < frame + from || end > to) continue;
      ++frames;
      const double cents = CentsBetween(engine.GetDetectedPitch(), sung[end - frame / 2]);
      worst = std::max(worst, std::fabs(cents));
      if (engine.GetFrameRawVoicing(0) < 0.5f) ++unvoiced;
      if (std::fabs(cents) <= 10.0) ++near;
      if (std::fabs(cents) > 35.0) ++far;
    }
    ASSERT_GE(frames, 20);
    EXPECT_EQ(unvoiced, 0) << "of " << frames << " frames";
    EXPECT_GE(near, frames * 9 / 10) << "of " << frames << " frames within 10 cents";
    EXPECT_EQ(far, 0) << "of " << frames << " frames; the worst " << worst << " cents";
  }
}

// A voice that leaps down an octave or more after a short rest, onto the range's bottom note: its
// frames clearly repeat after its new period, while the voice last remembered lies at a multiple
// of it, so the band is asked whether that voice goes on. The band read it off any whole multiple
// of the period, and that reading was taken: /u/ from E5 or B5 down to E4 under "Upper Register"
// was read about a semitone sharp (343 to 381 Hz where 322 to 331 Hz was sung) in up to 16 of its
// 29 frames, and corrected onto F4.
// The frame's own period stands unless the band reads a whole multiple of it: once its scoop is
// over, every frame of the lower note reads voiced and within 10 cents of the pitch sung.
TEST(PsolaClassVowels, AVoiceLeapingDownOntoTheRangesBottomNoteIsReadAtItsPitch) {
  const struct {
    const SungVowel* vowel;
    int from, to;       // MIDI numbers
    double detune;      // cents, of the lower note
    double rest;        // seconds between the notes
    float lowHz, highHz;
  } rows[] = {{&tarvo::tools::kVowelU, 76, 64, -15.0, 0.25, 330.0f, 1500.0f},
              {&tarvo::tools::kVowelU, 83, 64, -15.0, 0.25, 330.0f, 1500.0f},
              {&tarvo::tools::kVowelI, 83, 64, 0.0, 0.25, 330.0f, 1500.0f},
              {&tarvo::tools::kVowelI, 71, 52, -15.0, 0.25, 165.0f, 1318.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "/" << row.vowel->name << "/ from MIDI " << row.from << " to " << row.to << " "
                                    << row.detune << " cents, after " << row.rest << " s, range from " << row.lowHz);
    SungLine line;
    line.leadIn = 0.05;
    line.tail = 0.05;
    line.notes = {{"high", row.from, 10.0, 0.5, row.rest, row.vowel, 5.5, 25.0},
                  {"low", row.to, row.detune, 0.5, 0.0, row.vowel, 5.5, 25.0}};
    std::vector<double> sung;
    const std::vector<float> voice = tarvo::tools::Sing(line, kVowelRate, &sung);
    const double noteStart = line.NoteStarts()[1];
    const size_t from = size_t((noteStart + tarvo::tools::kSungGlideSeconds) * kVowelRate);
    const size_t to = size_t((noteStart + 0.5 - 0.09) * kVowelRate);

    PsolaClass engine;
    ASSERT_TRUE(engine.SetSampleRateAndBlockSize(float(kVowelRate), kVowelBlock));
    engine.SetPitchRange(row.lowHz, row.highHz);
    const size_t frame = size_t(2 * int(float(kVowelRate) / row.lowHz));
    std::vector<float> block(kVowelBlock), left(kVowelBlock), right(kVowelBlock);
    int frames = 0;
    std::vector<std::pair<size_t, double>> off;  // blocks unvoiced (NaN) or read beyond 10 cents, and the cents
    for (size_t end = kVowelBlock; end <= voice.size(); end += kVowelBlock) {
      std::copy(voice.begin() + long(end - kVowelBlock), voice.begin() + long(end), block.begin());
      float* inputs[2] = {block.data(), block.data()};
      float* outputs[2] = {left.data(), right.data()};
      engine.Process(inputs, outputs, kVowelBlock);
      if (end < frame + from || end > to) continue;
      ++frames;
      const double cents = CentsBetween(engine.GetDetectedPitch(), sung[end - frame / 2]);
      if (engine.GetFrameVoice(0) <= 0.0f)
        off.emplace_back(end / kVowelBlock, std::nan(""));
      else if (std::fabs(cents) > 10.0)
        off.emplace_back(end / kVowelBlock, cents);
    }
    ASSERT_GE(frames, 20);
    EXPECT_TRUE(off.empty()) << testing::PrintToString(off) << " of " << frames << " frames";
  }
}

}  // namespace

// A frame without voicing holds nothing to read: the singer's soft attack before the voice sounds
// tonal, and its release. Such a frame blends nothing into the band and the scores, which still hold
// the frames before it, or nothing after a silence. Read all the same, it was taken for a voice at
// whatever its partials showed near that reading: at the onset of /u/ on D#6 sung 30 cents flat
// under "Normal", from a silence, the pitch went to 1195.7 Hz, which no voiced frame read (they rose
// from 1223 Hz), and the input read-out showed it; at the release of /u/ on F4 sung 30 cents sharp
// under "Upper Register" at 22.05 kHz, from 355.8 Hz to 382.3 Hz. Every block whose frame has no
// voicing now leaves the pitch, and the period the grains step by, where the frames before it left them.
TEST(PsolaClassVowels, AFrameWithoutVoicingAtANotesStartOrEndLeavesThePitchWhereItStood) {
  using namespace tarvo::test::ranges;
  const VowelTableRow rows[] = {
      {&kRanges[0], 87, -30.0, &tarvo::tools::kVowelU, 44100.0f},
      {&kRanges[0], 87, -30.0, &tarvo::tools::kVowelO, 48000.0f},
      {&kRanges[0], 88, -30.0, &tarvo::tools::kVowelI, 11025.0f},
      {&kRanges[0], 88, -30.0, &tarvo::tools::kVowelU, 11025.0f},
      {&kRanges[2], 88, 30.0, &tarvo::tools::kVowelI, 22050.0f},
      {&kRanges[4], 65, 30.0, &tarvo::tools::kVowelU, 22050.0f},
  };
  for (const VowelTableRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "/" << row.vowel->name << "/ on MIDI " << row.note << " " << row.detune
                                    << " cents under " << row.range->name << " at " << row.rate << " Hz");
    SungLine line;
    line.notes = {{"note", row.note, row.detune, 1.2, 0.0, row.vowel, 5.5, 0.0}};
    float before = std::nanf("");  // the pitch after the block before, Hz
    int block = 0, without = 0;
    std::vector<std::pair<int, float>> moved;  // blocks without voicing that moved the pitch or the period
    RenderedAt(row.rate, *row.range, tarvo::tools::Sing(line, int(row.rate)), 0.0,
               [&](const PsolaClass& engine, size_t) {
                 ++block;
                 if (engine.GetTonality() == 0.0f && !std::isnan(before)) {
                   ++without;
                   if (engine.GetDetectedPitch() != before || engine.GetFramePeriod(0) != row.rate / before)
                     moved.emplace_back(block, engine.GetDetectedPitch());
                 }
                 before = engine.GetDetectedPitch();
               });
    EXPECT_GT(without, 10);
    EXPECT_TRUE(moved.empty()) << testing::PrintToString(moved);
  }
}

// The singer's five vowels on the top two notes each range reads and on its bottom two, sung 30
// cents sharp and 30 cents flat and corrected chromatically at once: the median of the output's
// pitch lies within 5 cents of the note in every row, and on the top notes every block of the held
// vowel holds a voice. /i/ on F#6 under "Upper Register", whose second harmonic lies on its third
// formant, repeats after half its period as a whistle an octave up does, and was taken for a sound
// above the range: it came out as sung, 30 cents off. A frame of /i/ on E6 read an octave or a
// twelfth below it holds nothing at that pitch; taken for a sound above the range, it went
// uncorrected too. At 8 to 22.05 kHz the range's frames are a few dozen samples long, and /i/ on its
// top notes was taken for the sound above the range that its second harmonic makes: its fundamental,
// 1 to 2.5% of the frame, held less than half what white noise of the frame's power puts in a bin of
// so short a window (1.4% at 16 kHz), and F#6 came out as sung at 8, 11.025 and 16 kHz. Frames that
// short hold no voice in a block or two of the vowel now and then, as they always have, so there the
// output alone is read. (At 8 and 11.025 kHz the singer's harmonics past half the rate fold back,
// and the tracker, which reads the samples between themselves, misreads the output by a fifth;
// tools/measure/vowels.py reads those rates by the harmonics' peaks.)
TEST(PsolaClassVowels, EveryVowelOnARangesTopAndBottomNotesIsCorrectedOntoItsNote) {
  using namespace tarvo::test::ranges;
  const SungVowel* vowels[] = {&tarvo::tools::kVowelA, &tarvo::tools::kVowelE, &tarvo::tools::kVowelI,
                               &tarvo::tools::kVowelO, &tarvo::tools::kVowelU};
  std::vector<VowelTableRow> rows;
  for (const RangeRow& range : kRanges)
    for (const int note : {range.top - 1, range.top, range.bottom, range.bottom + 1})
      for (const double detune : {30.0, -30.0})
        for (const SungVowel* vowel : vowels) rows.push_back(VowelTableRow{&range, note, detune, vowel, kRangeRate});
  const RangeRow& upper = kRanges[4];
  for (const float rate : {16000.0f, 22050.0f})
    for (const int note : {upper.top - 1, upper.top})
      for (const double detune : {30.0, -30.0})
        rows.push_back(VowelTableRow{&upper, note, detune, &tarvo::tools::kVowelI, rate});

  for (const VowelTableRow& row : rows) {
    const RangeRow& range = *row.range;
    const int note = row.note;
    const float rate = row.rate;
    SCOPED_TRACE(testing::Message() << "/" << row.vowel->name << "/ on MIDI " << note << " " << row.detune
                                    << " cents under " << range.name << " at " << rate << " Hz");
    SungLine line;
    line.leadIn = 0.05;
    line.tail = 0.05;
    line.notes = {{"note", note, row.detune, 0.6, 0.0, row.vowel, 5.5, 0.0}};
    const std::vector<float> voice = tarvo::tools::Sing(line, int(rate));
    const size_t frame = size_t(2 * int(rate / range.lowHz));
    int unvoiced = 0;  // blocks whose frame holds only the held vowel and no voice
    const std::vector<float> out = RenderedAt(rate, range, voice, 0.0, [&](const PsolaClass& engine, size_t end) {
      const double seconds = double(end) / rate;
      if (end >= frame + size_t(0.2 * rate) && seconds <= 0.55) unvoiced += engine.GetFrameVoice(0) <= 0.0f;
    });

    // Eight windows of 30 ms or two periods a half octave below the note (the tracker's lowest),
    // from the end of the scoop into the note to its release.
    const double noteHz = MidiHz(note);
    tarvo::test::PitchTrackerSettings settings;
    settings.minHz = noteHz / std::sqrt(2.0);
    settings.maxHz = noteHz * std::sqrt(2.0);
    settings.lowpassHz = std::min(settings.lowpassHz, 0.45 * rate);
    settings.windowFrames = std::max(size_t(0.03 * rate), 2 * size_t(std::ceil(rate / settings.minHz)) + 68);
    const tarvo::test::PitchTracker tracker(rate, settings);
    std::vector<double> cents;
    for (int k = 0; k < 8; ++k) {
      const size_t middle = size_t((0.2 + 0.05 * k) * rate);
      const tarvo::test::PitchEstimate estimate =
          tracker.Estimate(out.data() + middle - settings.windowFrames / 2, settings.windowFrames);
      if (estimate.voiced()) cents.push_back(CentsBetween(estimate.frequencyHz, noteHz));
    }
    ASSERT_GE(cents.size(), 5u);
    EXPECT_NEAR(Median(cents), 0.0, 5.0) << "of " << cents.size() << " windows";
    if (note >= range.top - 1 && rate == kRangeRate) {
      EXPECT_EQ(unvoiced, 0);
    }
  }
}

// The engine on voices its band reads least well, corrected at once in C major and read on the
// output by the test support's tracker (checked on each input first): soft, dark voices with few
// harmonics low in the range, and the high notes, whose period spans few samples.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "TestSignals.h"
#include "ZBuffer.h"

namespace {

using tarvo::PsolaClass;
using tarvo::ZBuffer;
using tarvo::test::CentsBetween;
using tarvo::test::HarmonicTone;
using tarvo::test::PitchFrame;
using tarvo::test::PitchTracker;
using tarvo::test::ToneSpec;

const float kSoftRate = 44100.0f;
const int kSoftBlock = 512;
const float kMajor[] = {2.0f, 4.0f, 5.0f, 7.0f, 9.0f, 11.0f};
const double kMiddleC = 261.6255653;

double NoteHz(int midi) { return 440.0 * std::exp2((midi - 69) / 12.0); }

struct Range {
  const char* name;
  float lowHz, highHz;  // as the bay hands the range over
  int bottom, top;      // notes, MIDI numbers
};

// The bay's ranges that hold notes from C3 to C4.
const Range kSoftRanges[] = {{"Normal (D2 - E6)", 73.0f, 1318.0f, 38, 88},
                             {"Male (D2 - B4)", 73.0f, 494.0f, 38, 71},
                             {"Female (E3 - E6)", 165.0f, 1318.0f, 52, 88},
                             {"Lower Register (E0 - E4)", 20.0f, 330.0f, 16, 64}};

// The engine set as a session of the product sets it for correcting at once in C major.
std::unique_ptr<PsolaClass> CorrectingInC(const Range& range, ZBuffer& ignored) {
  std::unique_ptr<PsolaClass> engine(new PsolaClass);
  EXPECT_TRUE(engine->SetSampleRateAndBlockSize(kSoftRate, kSoftBlock));
  engine->SetPitchRange(range.lowHz, range.highHz);
  engine->SetReferencePitch(float(kMiddleC));
  engine->SetScale(kMajor, 6);
  engine->SetIgnoredNotes(&ignored);
  engine->SetCorrectionTime(0.0f);
  engine->SetCorrectionEnabled(true);
  return engine;
}

// The output of one channel, its latency taken off.
std::vector<float> Corrected(PsolaClass& engine, std::vector<float> input) {
  const size_t latency = size_t(engine.GetLatency());
  const size_t frames = input.size();
  input.resize(((frames + latency) / kSoftBlock + 1) * kSoftBlock, 0.0f);
  std::vector<float> output(input.size()), right(kSoftBlock);
  for (size_t b = 0; b < input.size() / kSoftBlock; ++b) {
    float* inputs[2] = {input.data() + b * kSoftBlock, input.data() + b * kSoftBlock};
    float* outputs[2] = {output.data() + b * kSoftBlock, right.data()};
    engine.Process(inputs, outputs, kSoftBlock);
  }
  return std::vector<float>(output.begin() + long(latency), output.begin() + long(latency + frames));
}

// The tracker, looking for pitches from `lowHz` to `highHz` only, in windows of `window` frames
// one after another (a window holds two of the longest periods).
PitchTracker Tracker(double lowHz, double highHz, size_t window) {
  tarvo::test::PitchTrackerSettings settings;
  settings.minHz = lowHz;
  settings.maxHz = highHz;
  settings.windowFrames = settings.hopFrames = window;
  return PitchTracker(kSoftRate, settings);
}

// The tracker's frames from `fromSeconds` to the signal's end less a window: each frame's distance
// from `hz` in cents, unvoiced frames as NaN.
std::vector<double> CentsFrom(const PitchTracker& tracker, const std::vector<float>& signal, double hz,
                              double fromSeconds) {
  const double to = double(signal.size()) / kSoftRate - 0.05;
  std::vector<double> cents;
  for (const PitchFrame& frame : tracker.Track(signal)) {
    if (frame.timeSeconds < fromSeconds || frame.timeSeconds > to) continue;
    cents.push_back(frame.estimate.voiced() ? CentsBetween(frame.estimate.frequencyHz, hz) : std::nan(""));
  }
  return cents;
}

struct Spread {
  int frames = 0, unvoiced = 0;
  double mean = 0.0, worst = 0.0;
};

Spread SpreadOf(const std::vector<double>& cents) {
  Spread s;
  for (double c : cents) {
    ++s.frames;
    if (std::isnan(c)) {
      ++s.unvoiced;
      continue;
    }
    s.mean += c;
    s.worst = std::max(s.worst, std::fabs(c));
  }
  if (s.frames > s.unvoiced) s.mean /= double(s.frames - s.unvoiced);
  return s;
}

// A soft 'oo' (harmonics 1, .5, .3, .2, .1), three harmonics, and a near-sine, at C3, D3, A3 and
// C4 sung 30 cents flat and sharp, under each range that holds the note. The band of such a voice
// holds a few peaks over a floor, and its candidates' scores read the floor as much as the peaks:
// the grid's bottom candidate won, the octave checks moved it up to pitches 30 to 60 cents off the
// voice, and the frame's own period, which would have placed them, was looked for only 30 cents
// either way; the near-sine read no voice in a third of its frames. The 'oo' at C3 + 30 came out
// 16.7 cents flat on average and up to 68 cents off; the near-sine at C3 + 30 17.6 sharp, up to 87
// off. Now, from 0.6 s on, every frame lies within 5 cents of the note and their mean within 1.
TEST(PsolaClassSoftVoices, FewHarmonicTonesComeOutOnTheirNotesInEveryRangeThatHoldsThem) {
  struct Voice {
    const char* name;
    std::vector<double> partials;
  };
  const Voice voices[] = {{"oo", {1.0, 0.5, 0.3, 0.2, 0.1}}, {"three harmonics", {1.0, 0.5, 0.3}}, {"sine", {1.0}}};
  ZBuffer ignored(12, "ignoredNotes");
  ignored.Clear();
  const PitchTracker tracker = Tracker(100.0, 350.0, 1024);
  for (const int note : {48, 50, 57, 60}) {
    for (const double offset : {-30.0, 30.0}) {
      for (const Voice& voice : voices) {
        SCOPED_TRACE(testing::Message() << voice.name << " at MIDI " << note << " " << offset << " cents");
        ToneSpec spec;
        spec.frequencyHz = NoteHz(note) * std::exp2(offset / 1200.0);
        spec.frames = size_t(1.4 * kSoftRate);
        spec.partialGains = voice.partials;
        const std::vector<float> input = HarmonicTone(spec);
        const Spread in = SpreadOf(CentsFrom(tracker, input, spec.frequencyHz, 0.6));
        ASSERT_EQ(in.unvoiced, 0);
        ASSERT_LT(in.worst, 0.2) << "the tracker reads the input";

        for (const Range& range : kSoftRanges) {
          if (note < range.bottom || note > range.top) continue;
          SCOPED_TRACE(range.name);
          std::unique_ptr<PsolaClass> engine = CorrectingInC(range, ignored);
          const Spread out = SpreadOf(CentsFrom(tracker, Corrected(*engine, input), NoteHz(note), 0.6));
          ASSERT_GE(out.frames, 25);
          EXPECT_EQ(out.unvoiced, 0);
          EXPECT_LT(out.worst, 5.0);
          EXPECT_LT(std::fabs(out.mean), 1.0);
        }
      }
    }
  }
}

// The notes of the default range's top octave and a third, 20 cents flat, in tune and 20 cents
// sharp, each a harmonic tone to 8 kHz: their periods span 33 to 42 samples, and the frame's
// correlation peak, narrowed by the upper harmonics, was placed between samples by a parabola a
// third of a cent off (C6 + 20 cents came out 2 cents off through a whole scale of such notes).
// Each comes out within a cent of its note.
TEST(PsolaClassSoftVoices, TheTopNotesOfTheRangeComeOutWithinACentOfTheirNotes) {
  ZBuffer ignored(12, "ignoredNotes");
  ignored.Clear();
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  const PitchTracker tracker = Tracker(400.0, 1500.0, 512);
  for (int note = 72; note <= 88; ++note) {
    for (const double offset : {-20.0, 0.0, 20.0}) {
      SCOPED_TRACE(testing::Message() << "MIDI " << note << " " << offset << " cents");
      ToneSpec spec;
      spec.frequencyHz = NoteHz(note) * std::exp2(offset / 1200.0);
      spec.frames = size_t(0.8 * kSoftRate);
      const std::vector<float> input = HarmonicTone(spec);
      const Spread in = SpreadOf(CentsFrom(tracker, input, spec.frequencyHz, 0.3));
      ASSERT_LT(std::fabs(in.mean), 0.3) << "the tracker reads the input";
      std::unique_ptr<PsolaClass> engine = CorrectingInC(kSoftRanges[0], ignored);
      engine->SetScale(chromatic, 11);
      const Spread out = SpreadOf(CentsFrom(tracker, Corrected(*engine, input), NoteHz(note), 0.3));
      EXPECT_EQ(out.unvoiced, 0);
      EXPECT_LT(std::fabs(out.mean), 1.0);
    }
  }
}

}  // namespace

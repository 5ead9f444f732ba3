// Tones at the edges of what the engine reads, corrected chromatically at once: a range's top notes,
// tones above the highest pitch it reads (a whistle near D7), a bottom note that starts from
// silence, and the shortest periods, a few samples long at 8 to 22.05 kHz. Each must come out no
// louder than it went in, and on its nearest note or as it was sung, never moved away from its note.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "RangeSupport.h"
#include "SungVoice.h"
#include "TestSignals.h"

namespace {

using tarvo::PsolaClass;
using tarvo::test::CentsBetween;
using tarvo::test::GlidingTone;
using tarvo::test::HarmonicTone;
using tarvo::test::ToneSpec;
using tarvo::test::WhiteNoise;
using namespace tarvo::test::ranges;

enum class Outcome { kCorrected, kAsSung };

struct EdgeRow {
  const char* what;
  int range;          // index into kRanges
  float rate;         // Hz
  double hertz;       // the tone's pitch
  bool whistle;       // harmonics 1, 0.15 and 0.05; else a sine
  double vibrato;     // cents either way, at 5.5 Hz
  Outcome outcome;
};

// The loudest 10 ms of a signal, dB.
double LoudestWindow(const std::vector<float>& x, float rate) {
  const size_t window = size_t(rate * 0.01f);
  double loudest = 0.0;
  for (size_t start = 0; start + window <= x.size(); start += window) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) sum += double(x[i]) * double(x[i]);
    loudest = std::max(loudest, sum / double(window));
  }
  return 10.0 * std::log10(loudest + 1e-20);
}

// Cycles per sample of `x` from sample `from` to `to`: the time between the first and the last
// rising zero crossing, placed between samples, over the cycles between them; 0 where fewer than
// two cross. The tones here cross zero rising once a cycle (a sine, or harmonics well below the
// fundamental), and the reading stays exact at periods of four or five samples, where a lag's
// parabola does not.
double CyclesPerSample(const std::vector<float>& x, size_t from, size_t to) {
  double first = -1.0, last = -1.0;
  int cycles = -1;
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
    if (!(x[i - 1] < 0.0f && x[i] >= 0.0f)) continue;
    const double at = double(i - 1) + double(x[i - 1]) / double(x[i - 1] - x[i]);
    if (first < 0.0) first = at;
    last = at;
    ++cycles;
  }
  return cycles > 0 ? double(cycles) / (last - first) : 0.0;
}

// `x` at `from` Hz brought to `to` Hz as a 16-bit file holds it: read between its samples by a
// Hann-windowed sinc 16 zero crossings either way, its band cut at 0.4875 of the lower rate, and
// rounded to 16 bits.
std::vector<float> Resampled16(const std::vector<float>& x, double from, double to) {
  const double cutoff = 0.4875 * std::min(from, to), reach = 16.0 / (2.0 * cutoff);  // Hz, seconds
  std::vector<float> y(size_t(double(x.size()) * to / from));
  for (size_t n = 0; n < y.size(); ++n) {
    const double t = double(n) / to;
    const long first = std::max(0L, long(std::ceil((t - reach) * from)));
    const long last = std::min(long(x.size()) - 1, long(std::floor((t + reach) * from)));
    double sum = 0.0;
    for (long k = first; k <= last; ++k) {
      const double d = t - double(k) / from, a = 2.0 * M_PI * cutoff * d;
      sum += double(x[size_t(k)]) * (a == 0.0 ? 1.0 : std::sin(a) / a) * (0.5 + 0.5 * std::cos(M_PI * d / reach));
    }
    y[n] = float(std::round(sum * 2.0 * cutoff / from * 32768.0) / 32768.0);
  }
  return y;
}

// The pitch near `hertz` read at the loudest of its first four harmonics (those below 0.45 of the
// rate), Hz: PartialNear there over the harmonic's number. The example phrase's /a/ comes out with
// its fundamental 15 dB under its second harmonic, too weak beside it to be read in 40 ms at 392 Hz.
double PitchAtItsLoudestHarmonic(const std::vector<float>& x, float rate, size_t from, size_t length, double hertz) {
  int loudest = 1;
  double most = -HUGE_VAL;
  for (int h = 1; h <= 4 && double(h) * hertz * std::exp2(1.0 / 12.0) < 0.45 * double(rate); ++h) {
    for (int k = -2; k <= 2; ++k) {  // looked at across the semitone either side
      const double power = HannLogPower(x, rate, from, length, double(h) * hertz * std::exp2(double(k) / 24.0));
      if (power > most) most = power, loudest = h;
    }
  }
  return PartialNear(x, rate, from, length, double(loudest) * hertz) / double(loudest);
}

// The mean pitch from 0.5 s to 0.1 s before the end, cents above A 440 Hz; a vibrato averages out
// over its whole cycles.
double MeanCents(const std::vector<float>& x, float rate) {
  const double cycles = CyclesPerSample(x, size_t(0.5f * rate), x.size() - size_t(0.1f * rate));
  return cycles > 0.0 ? CentsBetween(cycles * double(rate), 440.0) : 0.0;
}

}  // namespace

// A tone above the highest pitch the engine reads was read at whichever multiple of its period
// the frame's coarse lags happened to peak at: a D7 18 cents flat under "Upper Register" at a
// quarter and a third of its pitch by turns, its grains a quarter period apart but cut four periods
// long, and it burst to +11 dB; a 2400 Hz sine was read at a seventh and moved 32 cents sharp, away
// from its note, and a 2000 Hz sine under "Normal" at a 22nd. Such a tone now passes as sung, up
// to a quarter of the rate: looked for only two octaves above the range's top, tones further up
// (5600 Hz under "Normal", 1590 Hz under "Lower Register") were still corrected. A
// bottom note that starts from silence was cut into short grains at the period the silence held
// and one long grain of its own, which overlapped them: the first block of E0 came out at twice
// its level. The ranges' top notes, with a vibrato of half a semitone on the default range's, are
// corrected onto their notes.
TEST(PsolaClassEdges, TonesAtTheEdgesComeOutNoLouderAndOnTheirNoteOrAsSung) {
  const EdgeRow rows[] = {
      {"D7 - 18 cents", 4, 48000.0f, 2324.0, false, 0.0, Outcome::kAsSung},
      {"D7 - 18 cents", 4, 96000.0f, 2324.0, false, 0.0, Outcome::kAsSung},
      {"a whistle near D7 with a vibrato", 4, 48000.0f, 2315.0, true, 20.0, Outcome::kAsSung},
      {"2400 Hz", 4, 44100.0f, 2400.0, false, 0.0, Outcome::kAsSung},
      {"D#7 + 17 cents", 4, 44100.0f, 2513.6, true, 0.0, Outcome::kAsSung},
      {"2000 Hz", 0, 44100.0f, 2000.0, false, 0.0, Outcome::kAsSung},
      {"1700 Hz", 0, 48000.0f, 1700.0, true, 0.0, Outcome::kAsSung},
      {"5600 Hz", 0, 44100.0f, 5600.0, false, 0.0, Outcome::kAsSung},
      {"2380 Hz", 1, 96000.0f, 2380.0, true, 0.0, Outcome::kAsSung},
      {"1590 Hz", 3, 44100.0f, 1590.0, false, 0.0, Outcome::kAsSung},
      {"F#6 + 17 cents", 4, 44100.0f, 1494.9, true, 0.0, Outcome::kCorrected},
      {"G6 - 17 cents", 4, 96000.0f, 1552.8, false, 0.0, Outcome::kCorrected},
      {"E6 + 17 cents", 0, 48000.0f, 1331.4, false, 0.0, Outcome::kCorrected},
      {"E6 with a vibrato", 2, 44100.0f, 1318.5, true, 50.0, Outcome::kCorrected},
      {"B4 + 17 cents", 1, 44100.0f, 497.8, true, 0.0, Outcome::kCorrected},
      {"E4 + 17 cents", 3, 44100.0f, 332.9, false, 0.0, Outcome::kCorrected},
      {"E0 + 17 cents", 3, 48000.0f, 20.8, true, 0.0, Outcome::kCorrected},
      {"E0 with a vibrato", 3, 96000.0f, 20.6, true, 20.0, Outcome::kCorrected},
  };
  for (const EdgeRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    SCOPED_TRACE(testing::Message() << row.what << " under " << range.name << " at " << row.rate << " Hz");
    ToneSpec spec;
    spec.frequencyHz = row.hertz;
    spec.sampleRate = row.rate;
    spec.frames = size_t((row.hertz < 60.0 ? 3.0 : 1.5) * row.rate);
    spec.partialGains = row.whistle ? std::vector<double>{1.0, 0.15, 0.05} : std::vector<double>{1.0};
    spec.vibratoCents = row.vibrato;
    const std::vector<float> tone = HarmonicTone(spec);
    const std::vector<float> out = CorrectedAt(row.rate, range, tone);
    ASSERT_EQ(out.size(), tone.size());

    EXPECT_LE(LoudestWindow(out, row.rate) - LoudestWindow(tone, row.rate), 2.0);
    float peak = 0.0f;
    for (const float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_LT(peak, 1.0f);

    const double in = MeanCents(tone, row.rate);
    const double note = 100.0 * std::round(in / 100.0);
    const double sung = MeanCents(out, row.rate);
    if (row.outcome == Outcome::kCorrected)
      EXPECT_NEAR(sung, note, 2.0) << "sung " << in - note << " cents from the note";
    else
      EXPECT_NEAR(sung, in, 2.0) << "sung " << in - note << " cents from the note";
  }
}

// At rates of a few hundred hertz a range's spans shrink to nothing and a mark's runs outgrow the
// runs the engine keeps: the climb past the range's bottom divided by a span of 0 (Upper Register
// below 3.4 kHz), and a mark's interval was compared over samples past the end of its buffer, or
// before its start. A breathy glide across each range's bottom, corrected and transposed, runs
// within the engine's buffers at such rates, and its output stays a number.
TEST(PsolaClassEdges, AtRatesOfAFewHundredHertzEveryRangeRunsWithinItsBuffers) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  for (const float rate : {100.0f, 300.0f, 1000.0f, 3000.0f}) {
    for (const RangeRow& range : kRanges) {
      SCOPED_TRACE(testing::Message() << range.name << " at " << rate << " Hz");
      const int block = std::max(1, int(rate * 0.0116f + 0.5f));
      PsolaClass engine;
      ASSERT_TRUE(engine.SetSampleRateAndBlockSize(rate, block));
      engine.SetPitchRange(range.lowHz, range.highHz);
      engine.SetScale(chromatic, 11);
      engine.SetCorrectionTime(0.0f);
      engine.SetCorrectionEnabled(true);
      engine.SetTransposeEnabled(true);
      engine.SetPitchShift(7.0f / 12.0f);
      // A glide across the range's bottom, with a breath over it.
      ToneSpec spec;
      spec.frequencyHz = std::min(double(range.lowHz) * 0.9, rate / 8.0);
      spec.sampleRate = rate;
      spec.frames = size_t(engine.GetLatency()) + size_t(3.0f * rate) + size_t(block);
      std::vector<float> tone = GlidingTone(spec, spec.frequencyHz * 1.4, spec.frames / 4, spec.frames / 2);
      const std::vector<float> breath = WhiteNoise(tone.size(), 0.05, 7);
      for (size_t i = 0; i < tone.size(); ++i) tone[i] += breath[i];
      std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
      bool numbers = true;
      for (size_t b = 0; b + size_t(block) <= tone.size(); b += size_t(block)) {
        float* inputs[2] = {tone.data() + b, tone.data() + b};
        float* outputs[2] = {left.data(), right.data()};
        engine.Process(inputs, outputs, block);
        for (const float x : left) numbers = numbers && std::isfinite(x);
      }
      EXPECT_TRUE(numbers);
    }
  }
}

namespace {

// The pitch of each `hop` of a tone, cycles per sample (0 where a hop holds fewer than two rising
// zero crossings).
std::vector<double> PitchEveryHop(const std::vector<float>& x, size_t hop) {
  std::vector<double> hops;
  for (size_t start = 1; start + hop <= x.size(); start += hop) hops.push_back(CyclesPerSample(x, start, start + hop));
  return hops;
}

struct AboveRow {
  const char* what;
  int range;  // index into kRanges
  float rate;
  double hertz;
  std::vector<double> partials;
  double vibrato;  // cents either way, at 5.5 Hz
};

}  // namespace

// A tone above the highest pitch a range reads was decided by whether the frame repeated best at a
// whole lag after a fraction of the period read: at a period of a whole number of samples and a
// half the two lags either side tie, and 600 Hz under "Male" at 44.1 kHz came out on D5 and as
// sung by turns, block by block; at 8 to 16 kHz, periods of four to six samples repeat at no whole
// lag, and 1732.9 Hz under "Male" at 8 kHz came out on A#6, 126 cents sharp; a tone of seven
// harmonics on D#7 under "Normal", read at 1300 Hz, at no fraction of its pitch, came out a
// semitone sharp; a tone a third of a semitone above "Female" at 8 kHz, read at the grid's top and
// repeating above it, a semitone flat. Now the frame's partials decide: a sound that holds none at
// the pitch read, nor at its multiples in the range, nor at both its second and third harmonics, lies
// above the range, and so does a frame whose period lies there. Every 20 ms of each tone comes out
// within 5 cents of its input or of its nearest note, and a tone never takes both.
TEST(PsolaClassEdges, TonesAboveARangeComeOutAsSungOrOnTheirNoteByOneDecision) {
  const std::vector<double> sine{1.0}, whistle{1.0, 0.15, 0.05}, three{1.0, 0.5, 0.3};
  const std::vector<double> seven{1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7};
  const AboveRow rows[] = {
      {"600 Hz, 73.5 samples", 1, 44100.0f, 600.0, sine, 0.0},
      {"600 Hz of three harmonics", 1, 44100.0f, 600.0, three, 0.0},
      {"640 Hz with a vibrato", 1, 44100.0f, 640.0, sine, 20.0},
      {"700 Hz with a vibrato", 1, 44100.0f, 700.0, whistle, 20.0},
      {"2383.784 Hz, 18.5 samples", 4, 44100.0f, 2383.784, sine, 0.0},
      {"2366 Hz with a vibrato", 4, 44100.0f, 2366.0, sine, 20.0},
      {"D#7 - 2 cents", 0, 44100.0f, 2486.1, seven, 0.0},
      {"498.3 Hz, 88.5 samples", 3, 44100.0f, 498.305, seven, 20.0},
      {"1732.9 Hz, 4.6 samples", 1, 8000.0f, 1732.9, sine, 0.0},
      {"1508.1 Hz", 2, 8000.0f, 1508.1, sine, 0.0},
      {"1424.3 Hz, 27 cents above the range's voices", 2, 8000.0f, 1424.3, seven, 20.0},
      {"1777.8 Hz, 4.5 samples", 4, 8000.0f, 1777.778, whistle, 20.0},
      {"1454.5 Hz, 5.5 samples", 3, 8000.0f, 1454.545, sine, 0.0},
      {"2529.2 Hz, 4.36 samples", 0, 11025.0f, 2529.2, sine, 0.0},
      {"1696.2 Hz, 6.5 samples", 4, 11025.0f, 1696.154, whistle, 0.0},
      {"2909.1 Hz, 5.5 samples", 4, 16000.0f, 2909.091, seven, 0.0},
      {"3555.6 Hz, 4.5 samples", 0, 16000.0f, 3555.556, whistle, 20.0},
      {"2341.5 Hz, 20.5 samples", 4, 48000.0f, 2341.463, whistle, 20.0},
      {"2370.4 Hz, 40.5 samples", 2, 96000.0f, 2370.370, seven, 0.0},
      {"2400 Hz, 73.5 samples", 0, 176400.0f, 2400.0, sine, 0.0},
      {"2400 Hz, 73.5 samples", 2, 176400.0f, 2400.0, whistle, 20.0},
  };
  for (const AboveRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    SCOPED_TRACE(testing::Message() << row.what << " (" << row.partials.size() << " partials, vibrato " << row.vibrato
                                    << " cents) under " << range.name << " at " << row.rate << " Hz");
    ToneSpec spec;
    spec.frequencyHz = row.hertz;
    spec.sampleRate = row.rate;
    spec.frames = size_t(0.8 * row.rate);
    spec.maxFrequencyHz = row.rate;  // the partials up to 0.45 of the rate
    spec.partialGains = row.partials;
    spec.vibratoCents = row.vibrato;
    const std::vector<float> tone = HarmonicTone(spec);
    const std::vector<float> out = CorrectedAt(row.rate, range, tone);
    ASSERT_EQ(out.size(), tone.size());

    const size_t hop = size_t(0.02f * row.rate);
    const std::vector<double> in = PitchEveryHop(tone, hop), sung = PitchEveryHop(out, hop);
    int asSung = 0, onTheNote = 0;
    std::vector<std::pair<size_t, double>> off;  // hops neither, and their cents from the input
    for (size_t k = 3; k + 3 < in.size(); ++k) {
      const double cents = CentsBetween(sung[k], in[k]);
      const double fromNote = CentsBetween(in[k], 440.0 / double(row.rate));
      const double toNote = cents + fromNote - 100.0 * std::round(fromNote / 100.0);
      const bool same = std::fabs(cents) <= 5.0, corrected = std::fabs(toNote) <= 5.0;
      asSung += same && !corrected;
      onTheNote += corrected && !same;
      if (!same && !corrected) off.emplace_back(k, cents);
    }
    EXPECT_TRUE(off.empty()) << testing::PrintToString(off);
    EXPECT_TRUE(asSung == 0 || onTheNote == 0) << asSung << " hops as sung, " << onTheNote << " on the note";
  }
}

namespace {

// `x` without its partials above `cutoffHz`: a linear-phase low-pass (a Blackman-windowed sinc of
// 129 taps, each output sample centred on its input), so that a harmonic tone's fundamental alone
// crosses zero, rising once a cycle.
std::vector<float> Below(const std::vector<float>& x, float rate, double cutoffHz) {
  const int taps = 129, centre = taps / 2;
  const double fc = cutoffHz / double(rate);
  std::vector<double> h(taps);
  double sum = 0.0;
  for (int i = 0; i < taps; ++i) {
    const double t = i - centre;
    h[size_t(i)] = (t == 0.0 ? 2.0 * fc : std::sin(2.0 * M_PI * fc * t) / (M_PI * t)) *
                   (0.42 - 0.5 * std::cos(2.0 * M_PI * i / (taps - 1)) + 0.08 * std::cos(4.0 * M_PI * i / (taps - 1)));
    sum += h[size_t(i)];
  }
  std::vector<float> y(x.size());
  for (size_t n = 0; n < x.size(); ++n) {
    double v = 0.0;
    for (int i = 0; i < taps; ++i) {
      const long k = long(n) + i - centre;
      if (k >= 0 && k < long(x.size())) v += h[size_t(i)] * double(x[size_t(k)]);
    }
    y[n] = float(v / sum);
  }
  return y;
}

struct ShortRow {
  const char* what;
  int range;  // index into kRanges
  float rate;
  double period;  // samples
  std::vector<double> partials;
  size_t onset;  // samples of silence before the tone
};

}  // namespace

// At 8 to 22.05 kHz the upper ranges read periods of five to sixteen samples, anywhere between two
// whole lags, and the frame's own period was found on the lags either side of it. A period of a
// whole number of samples and a half repeats after neither: a sine of 8.5 samples correlated 0.936
// there, short of a clear repeat, and was read on the band of a 48-sample frame, 94 cents sharp,
// into the note above; six harmonics of 15.5 samples, read on the band too, passed as sung for
// their whole length, or not, by where they started within a block. Six equal harmonics, whose
// correlation peaks within a lag, were placed up to 27 cents off, into the neighbouring note, and
// the marks stepped by such intervals drifted off their cycles, 5 cents and more. A frame that
// starts on an exact zero of a 16-bit tone is read with the sound before it too: read from its own
// 48 samples alone, six equal harmonics of 8.8 samples came out up to 19 cents flat in a few
// blocks. Every 20 ms of each tone, read on its fundamental, now lies within 5 cents of its
// nearest note.
TEST(PsolaClassEdges, TonesOfAFewSamplesAPeriodAreCorrectedOntoTheirNoteInEveryBlock) {
  const std::vector<double> sine{1.0}, equal(6, 1.0);
  const std::vector<double> sixth{1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6};
  const ShortRow rows[] = {
      {"941.18 Hz, 8.5 samples", 4, 8000.0f, 8.5, sine, 0},
      {"842.11 Hz, 9.5 samples", 4, 8000.0f, 9.5, sine, 0},
      {"516.13 Hz, 15.5 samples", 4, 8000.0f, 15.5, sixth, 0},
      {"516.13 Hz, 15.5 samples", 4, 8000.0f, 15.5, sixth, 4},
      {"516.13 Hz, 15.5 samples", 2, 8000.0f, 15.5, sixth, 20},
      {"1066.67 Hz, 7.5 samples", 0, 8000.0f, 7.5, equal, 0},
      {"1454.55 Hz, 5.5 samples", 4, 8000.0f, 5.5, sixth, 0},
      {"1194.03 Hz, 6.7 samples", 2, 8000.0f, 6.7, equal, 0},
      {"1509.43 Hz, 5.3 samples", 4, 8000.0f, 5.3, equal, 0},
      {"909.09 Hz, 8.8 samples", 0, 8000.0f, 8.8, equal, 0},
      {"909.09 Hz, 8.8 samples", 4, 8000.0f, 8.8, equal, 0},
      {"1297.06 Hz, 8.5 samples", 4, 11025.0f, 8.5, sixth, 0},
      {"1032.26 Hz, 15.5 samples", 4, 16000.0f, 15.5, sixth, 0},
      {"1391.30 Hz, 11.5 samples", 2, 16000.0f, 11.5, equal, 0},
      {"1379.31 Hz, 11.6 samples", 0, 16000.0f, 11.6, equal, 0},
      {"1584.16 Hz, 10.1 samples", 4, 16000.0f, 10.1, equal, 0},
      {"1422.58 Hz, 15.5 samples", 4, 22050.0f, 15.5, equal, 0},
      {"517.61 Hz, 21.3 samples", 1, 11025.0f, 21.3, equal, 0},
  };
  for (const ShortRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    const double hertz = double(row.rate) / row.period;
    SCOPED_TRACE(testing::Message() << row.what << " (" << row.partials.size() << " partials, after " << row.onset
                                    << " samples) under " << range.name << " at " << row.rate << " Hz");
    ToneSpec spec;
    spec.frequencyHz = hertz;
    spec.sampleRate = row.rate;
    spec.frames = size_t(0.6 * row.rate);
    spec.maxFrequencyHz = row.rate;  // the partials up to 0.45 of the rate
    spec.partialGains = row.partials;
    std::vector<float> tone = HarmonicTone(spec);
    for (float& x : tone) x = std::round(x * 32767.0f) / 32767.0f;  // as a 16-bit file holds it
    std::vector<float> input(row.onset, 0.0f);
    input.insert(input.end(), tone.begin(), tone.end());
    std::vector<float> out = CorrectedAt(row.rate, range, input);
    ASSERT_EQ(out.size(), input.size());
    out.erase(out.begin(), out.begin() + long(row.onset));

    const std::vector<float> in = Below(tone, row.rate, 1.5 * hertz), sung = Below(out, row.rate, 1.5 * hertz);
    const size_t hop = size_t(0.02f * row.rate);
    std::vector<std::pair<size_t, double>> off;  // hops off the note, and their cents from it
    for (size_t start = size_t(0.06f * row.rate); start + hop + size_t(0.04f * row.rate) <= tone.size(); start += hop) {
      const double heard = CyclesPerSample(in, start, start + hop), got = CyclesPerSample(sung, start, start + hop);
      const double fromA = CentsBetween(heard, 440.0 / double(row.rate));
      const double cents = CentsBetween(got, 440.0 / double(row.rate)) - 100.0 * std::round(fromA / 100.0);
      if (!(std::fabs(cents) <= 5.0)) off.emplace_back(start, cents);
    }
    EXPECT_TRUE(off.empty()) << testing::PrintToString(off);
  }
}

// The singer's /e/ and /i/ on D#6 and E6 (periods of 6.4 and 6.1 samples at 8 kHz), sung 30 cents
// sharp and flat under "Normal" and "Female", corrected chromatically at once. Their harmonics
// reach towards half the rate, and the marks stepped by intervals placed on the lags about each
// period, a few hundredths of a sample short: they came out 8 to 31 cents flat of their notes. The
// median of eight 30 ms windows of the held vowel, read on its fundamental, now lies within 5 cents
// of the note.
TEST(PsolaClassEdges, TheSingersTopVowelsAtEightKilohertzAreCorrectedOntoTheirNotes) {
  const float rate = 8000.0f;
  for (const int range : {0, 2}) {
    for (const int note : {87, 88}) {
      for (const double detune : {30.0, -30.0}) {
        for (const tarvo::tools::Vowel* vowel : {&tarvo::tools::kVowelE, &tarvo::tools::kVowelI}) {
          SCOPED_TRACE(testing::Message() << "/" << vowel->name << "/ on MIDI " << note << " " << detune
                                          << " cents under " << kRanges[range].name);
          tarvo::tools::SungLine line;
          line.leadIn = 0.05;
          line.tail = 0.05;
          line.notes = {{"note", note, detune, 0.6, 0.0, vowel, 5.5, 0.0}};
          const std::vector<float> voice = tarvo::tools::Sing(line, int(rate));
          const std::vector<float> out = Below(CorrectedAt(rate, kRanges[range], voice), rate, 1.5 * MidiHz(note));
          ASSERT_EQ(out.size(), voice.size());
          const size_t window = size_t(0.03f * rate);
          std::vector<double> cents;
          for (int k = 0; k < 8; ++k) {
            const size_t middle = size_t((0.2 + 0.05 * k) * rate);
            cents.push_back(CentsBetween(CyclesPerSample(out, middle - window / 2, middle + window / 2) * rate,
                                         MidiHz(note)));
          }
          EXPECT_NEAR(Median(cents), 0.0, 5.0) << testing::PrintToString(cents);
        }
      }
    }
  }
}

namespace {

// The cents of each 20 ms hop of `out` (read on its fundamental, `tone`'s partials above 1.5 times
// `hertz` taken off first) from `noteHz`, from 60 ms after the start to 40 ms before the end.
std::vector<double> HopsFrom(const std::vector<float>& out, float rate, double hertz, double noteHz) {
  const std::vector<float> fundamental = Below(out, rate, 1.5 * hertz);
  const size_t hop = size_t(0.02f * rate);
  std::vector<double> cents;
  for (size_t start = size_t(0.06f * rate); start + hop + size_t(0.04f * rate) <= out.size(); start += hop)
    cents.push_back(CentsBetween(CyclesPerSample(fundamental, start, start + hop) * double(rate), noteHz));
  return cents;
}

// `tone` as a 16-bit file holds it.
std::vector<float> Quantised(std::vector<float> tone) {
  for (float& x : tone) x = std::round(x * 32767.0f) / 32767.0f;
  return tone;
}

// A tone of `partials` harmonics at 1/k (those below 0.45 of the rate) at `rate`, 1.2 s long, with a
// vibrato of `vibrato` cents either way at 5.5 Hz, quantised to 16 bits.
std::vector<float> ShortTone(float rate, double hertz, int partials, double vibrato) {
  ToneSpec spec;
  spec.frequencyHz = hertz;
  spec.sampleRate = rate;
  spec.frames = size_t(1.2 * rate);
  spec.harmonics = partials;
  spec.maxFrequencyHz = rate;
  spec.vibratoCents = vibrato;
  return Quantised(HarmonicTone(spec));
}

size_t Beyond(const std::vector<double>& cents, double limit) {
  return size_t(std::count_if(cents.begin(), cents.end(), [limit](double c) { return !(std::fabs(c) <= limit); }));
}

double Percentile95(std::vector<double> cents) {
  for (double& c : cents) c = std::fabs(c);
  std::sort(cents.begin(), cents.end());
  return cents.empty() ? 0.0 : cents[size_t(0.95 * double(cents.size() - 1))];
}

}  // namespace

// A voice's marks step by the interval after which the input around each repeats, and at 8 kHz a
// period of a few samples is placed over its multiples, up to 128 lags. Those runs reached some
// 16 ms ahead of the mark, and within each the longest multiples were compared over its start:
// under a vibrato of 30 cents the marks stepped by the period of a few milliseconds later, and the
// output kept a vibrato of its own (C6 under "Female", p95 7 cents, 40 of 82 frames beyond 5
// cents; E4 and up alike). Each multiple is now compared over the middle of a run centred on the
// cycle the interval steps over. "Lower Register"'s F4 with a vibrato of 20 cents, whose tops lie
// above what the range reads and pass as sung, had 38 hops beyond 5 cents of F4 at 8 kHz against
// 24 at 44.1 kHz; it now has no more than there.
TEST(PsolaClassEdges, ShortPeriodsUnderAVibratoStayOnTheirNote) {
  struct VibratoRow {
    int range;  // index into kRanges
    int note;
    int partials;
  };
  const VibratoRow rows[] = {{2, 84, 1}, {2, 72, 1}, {4, 72, 1}, {4, 84, 1}, {0, 86, 1},
                             {2, 88, 1}, {2, 76, 1}, {0, 74, 7}, {4, 88, 7}, {4, 76, 7}};
  const float rate = 8000.0f;
  for (const VibratoRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    SCOPED_TRACE(testing::Message() << "MIDI " << row.note << " (" << row.partials << " partials) with a vibrato of 30"
                                    << " cents under " << range.name << " at 8000 Hz");
    const double hertz = MidiHz(row.note) * std::exp2(30.0 / 1200.0);
    const std::vector<float> tone = ShortTone(rate, MidiHz(row.note), row.partials, 30.0);
    const std::vector<double> cents = HopsFrom(CorrectedAt(rate, range, tone), rate, hertz, MidiHz(row.note));
    EXPECT_EQ(Beyond(cents, 5.0), 0u) << testing::PrintToString(cents);
    EXPECT_LE(Percentile95(cents), 2.0) << testing::PrintToString(cents);
  }
  for (const int partials : {1, 7}) {
    SCOPED_TRACE(testing::Message() << "F4 (" << partials << " partials) with a vibrato of 20 cents under "
                                    << kRanges[3].name);
    size_t off[2];
    for (const float rate : {8000.0f, 44100.0f}) {
      const std::vector<float> tone = ShortTone(rate, MidiHz(65), partials, 20.0);
      const std::vector<double> cents =
          HopsFrom(CorrectedAt(rate, kRanges[3], tone), rate, MidiHz(65) * std::exp2(20.0 / 1200.0), MidiHz(65));
      off[rate == 8000.0f ? 0 : 1] = Beyond(cents, 5.0);
    }
    EXPECT_LE(off[0], off[1]) << "hops beyond 5 cents of F4 at 8 kHz, against 44.1 kHz";
  }
}

// A tone at the midpoint between two notes goes to whichever its reading lies nearer, and a
// reading that strays from frame to frame takes it to the one and the other by turns. The short
// periods' placement over their multiples compared runs of a few periods and a part of one, whose
// part read the wave at another phase from frame to frame: the readings of 1357.15 Hz at 11.025 kHz
// strayed 0.2 cents either way block by block, and 452.98 Hz (six harmonics, A4 + 50.3 cents)
// under "Normal" at 8 kHz went from one note to the other every 40 to 60 ms. Each run is now whole periods long under a taper, and
// the readings of a steady tone agree to a thousandth of a cent: a tone a hair off a midpoint, or a
// tenth of a cent, holds one note from its start to its end.
TEST(PsolaClassEdges, AToneAtAMidpointBetweenTwoNotesHoldsOneNote) {
  struct MidpointRow {
    int range;  // index into kRanges
    float rate;
    double hertz;
    int partials;
    size_t onset;  // samples of silence before the tone
  };
  const MidpointRow rows[] = {
      {0, 8000.0f, 1280.78, 1, 0},  // E6 - 50 cents
      {0, 8000.0f, 452.98, 6, 10},  // A4 + 50.3 cents
      {2, 11025.0f, MidiHz(88) * std::exp2(50.1 / 1200.0), 1, 0},
      {0, 8000.0f, MidiHz(82) * std::exp2(49.9 / 1200.0), 1, 0},
      {4, 22050.0f, MidiHz(88) * std::exp2(50.1 / 1200.0), 6, 10},
  };
  for (const MidpointRow& row : rows) {
    const RangeRow& range = kRanges[row.range];
    SCOPED_TRACE(testing::Message() << row.hertz << " Hz (" << row.partials << " partials, after " << row.onset
                                    << " samples) under " << range.name << " at " << row.rate << " Hz");
    std::vector<float> input(row.onset, 0.0f);
    const std::vector<float> tone = ShortTone(row.rate, row.hertz, row.partials, 0.0);
    input.insert(input.end(), tone.begin(), tone.end());
    std::vector<float> out = CorrectedAt(row.rate, range, input);
    ASSERT_EQ(out.size(), input.size());
    out.erase(out.begin(), out.begin() + long(row.onset));
    std::vector<double> cents = HopsFrom(out, row.rate, row.hertz, row.hertz);
    const double held = 50.0 * (Median(cents) < 0.0 ? -1.0 : 1.0);  // the note below or above
    for (double& c : cents) c -= held;
    EXPECT_EQ(Beyond(cents, 5.0), 0u) << "cents from the note held: " << testing::PrintToString(cents);
  }
}

// The singer's /i/ on D#6 sung 30 cents sharp under "Female" at 12 kHz: a period of 9.5 samples,
// its fundamental weak beside the second harmonic on its formant. Where the band read it a few
// cents flat, the frame's period was looked for a lag either side of 10 samples only, the peak at
// 9 lay at that span's end, and the climb, taken as still rising, found no period: no voice, and
// four times for 40 to 50 ms the output slipped back towards the sung pitch. The span now reaches
// a lag past the neighbours of any period, and every 30 ms of the held vowel lies on its note.
TEST(PsolaClassEdges, TheSingersTopVowelAtTwelveKilohertzDoesNotSlipBackAsSung) {
  const float rate = 12000.0f;
  tarvo::tools::SungLine line;
  line.leadIn = 0.05;
  line.tail = 0.05;
  line.notes = {{"note", 87, 30.0, 1.2, 0.0, &tarvo::tools::kVowelI, 5.5, 0.0}};
  const std::vector<float> voice = tarvo::tools::Sing(line, int(rate));
  const std::vector<float> corrected = CorrectedAt(rate, kRanges[2], voice);
  ASSERT_EQ(corrected.size(), voice.size());
  // Read on the second harmonic, which holds most of the vowel: the output's partials between 1.5
  // and 2.5 times the note.
  std::vector<float> second = Below(corrected, rate, 2.5 * MidiHz(87));
  const std::vector<float> first = Below(corrected, rate, 1.5 * MidiHz(87));
  for (size_t i = 0; i < second.size(); ++i) second[i] -= first[i];
  const size_t window = size_t(0.03f * rate);
  std::vector<double> cents;
  for (size_t start = size_t(0.25f * rate); start + window <= size_t(1.15f * rate); start += window / 2)
    cents.push_back(CentsBetween(CyclesPerSample(second, start, start + window) * rate / 2.0, MidiHz(87)));
  EXPECT_EQ(Beyond(cents, 5.0), 0u) << testing::PrintToString(cents);
}

// The example phrase at 8 kHz, corrected at once: its notes of 262 to 450 Hz hold periods of 18 to
// 31 samples, and the marks' intervals of the shorter ones, placed over runs ahead of the marks,
// followed the voice's vibrato late: read in windows of 64 ms, its notes lay 1.2 to 2.1 cents from
// their notes in median where they had lain 0.4 to 1.5 cents. Each is now within a cent, and the
// notes' median within half a cent.
TEST(PsolaClassEdges, TheExamplePhraseAtEightKilohertzLandsOnItsNotes) {
  const float rate = 8000.0f;
  const tarvo::tools::SungLine phrase = tarvo::tools::ExamplePhrase();
  std::vector<double> sung;
  const std::vector<float> voice = tarvo::tools::Sing(phrase, int(rate), &sung);
  const std::vector<float> out = CorrectedAt(rate, kRanges[0], voice);
  ASSERT_EQ(out.size(), voice.size());
  const std::vector<double> starts = phrase.NoteStarts();
  std::vector<double> medians;  // each note's, cents
  for (size_t n = 0; n < phrase.notes.size(); ++n) {
    const tarvo::tools::SungNote& note = phrase.notes[n];
    SCOPED_TRACE(testing::Message() << note.name << " at " << starts[n] << " s");
    const size_t window = size_t(0.064f * rate), hop = size_t(0.016f * rate);
    std::vector<double> cents;
    for (size_t start = size_t((starts[n] + 0.06) * rate);
         start + window <= size_t((starts[n] + note.seconds - 0.06) * rate); start += hop) {
      // The note nearest the sung pitch at the window's middle, as a correction at once takes it;
      // within 10 cents of a midpoint either note is right, and the window is left out.
      const double fromA = CentsBetween(sung[start + window / 2], 440.0);
      if (std::fabs(std::fabs(fromA - 100.0 * std::round(fromA / 100.0)) - 50.0) < 10.0) continue;
      const double noteHz = 440.0 * std::exp2(std::round(fromA / 100.0) / 12.0);
      cents.push_back(std::fabs(CentsBetween(PartialNear(out, rate, start, window, noteHz), noteHz)));
    }
    EXPECT_LE(Median(cents), 1.0) << testing::PrintToString(cents);
    medians.push_back(Median(cents));
  }
  EXPECT_LE(Median(medians), 0.5) << "the notes' medians: " << testing::PrintToString(medians);
}

// The example phrase as examples/vocal-phrase.wav holds it (the singer at 44.1 kHz, 16-bit), brought
// to every rate as a 16-bit file, under every range that holds one of its notes, corrected at once
// and read in windows of 40 ms every 20 ms from 60 ms into each note to 60 ms before its end: every
// window lies within 10 cents of the semitone nearest the sung pitch but one at most, and that one
// within 15 cents, as the builds before the short periods' mend put them (both had single windows
// of 10 to 14 cents in the G4 below). A window in which the sung pitch comes within 10 cents of a
// midpoint is left out: either note is right there, and the note may change a window earlier or
// later. A median over a note does not move for a slip of a few windows: under "Upper Register" at
// 11.025 kHz the phrase's G4, read at the grid's bottom, moved up an octave 60 cents flat and taken
// as a voice there where the frame repeated a lag away, came out up to 100 cents flat for 200 ms
// while its median stayed on the note. At 22.05, 44.1 and 48 kHz the same G4, sung on /a/ whose
// second harmonic leads, was read an octave up at its first frame; every later reading at the
// grid's bottom was moved up to that voice, twice the band's error, and the note came out on F#4
// and G4 by turns, up to 97 cents off at 44.1 kHz (14 windows). Every cell is read.
TEST(PsolaClassEdges, EveryWindowOfThePhrasesNotesLiesOnASemitoneAtEveryRateUnderEveryRange) {
  const float rates[] = {8000.0f, 11025.0f, 12000.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f};
  const double sungRate = 44100.0;
  const tarvo::tools::SungLine phrase = tarvo::tools::ExamplePhrase();
  const std::vector<double> starts = phrase.NoteStarts();
  std::vector<double> sung;  // Hz, at each sample of the phrase at sungRate
  const std::vector<float> sampled = Resampled16(tarvo::tools::Sing(phrase, int(sungRate), &sung), sungRate, sungRate);
  for (const float rate : rates) {
    const std::vector<float> voice = rate == float(sungRate) ? sampled : Resampled16(sampled, sungRate, rate);
    for (const RangeRow& range : kRanges) {
      SCOPED_TRACE(testing::Message() << range.name << " at " << rate << " Hz");
      const std::vector<float> out = CorrectedAt(rate, range, voice);
      ASSERT_EQ(out.size(), voice.size());
      std::vector<std::tuple<std::string, double, double>> off;  // (note, seconds, cents) of each window beyond 10 cents
      double worst = 0.0;  // cents
      const size_t window = size_t(0.04f * rate), hop = size_t(0.02f * rate);
      for (size_t n = 0; n < phrase.notes.size(); ++n) {
        const tarvo::tools::SungNote& note = phrase.notes[n];
        if (note.midiNote < range.bottom || note.midiNote > range.top) continue;
        for (size_t start = size_t((starts[n] + 0.06) * rate);
             start + window <= size_t((starts[n] + note.seconds - 0.06) * rate); start += hop) {
          const size_t from = size_t(double(start) / rate * sungRate), to = size_t(double(start + window) / rate * sungRate);
          double nearest = 50.0;  // the sung pitch's least distance from a midpoint, cents
          for (size_t i = from; i < to; ++i) {
            const double fromA = CentsBetween(sung[i], 440.0);
            nearest = std::min(nearest, std::fabs(std::fabs(fromA - 100.0 * std::round(fromA / 100.0)) - 50.0));
          }
          if (nearest < 10.0) continue;
          const double fromA = CentsBetween(sung[(from + to) / 2], 440.0);
          const double noteHz = 440.0 * std::exp2(std::round(fromA / 100.0) / 12.0);
          const double cents = CentsBetween(PitchAtItsLoudestHarmonic(out, rate, start, window, noteHz), noteHz);
          if (!(std::fabs(cents) <= 10.0)) off.emplace_back(note.name, double(start) / double(rate), cents);
          worst = std::max(worst, std::fabs(cents));
        }
      }
      EXPECT_LE(off.size(), 1u) << "(note, window's start s, cents): " << testing::PrintToString(off);
      EXPECT_LE(worst, 15.0) << "(note, window's start s, cents): " << testing::PrintToString(off);
    }
  }
}

// The singer holding a vowel on a note of a range's lowest octave, 20 cents off, as
// tools/measure/low-rates-and-noise.py's `lowest-octave` family sings it (tarvo-sing-note: 1.2 s after
// 0.15 s of silence), corrected chromatically at once, and read in windows of 80 ms every 40 ms from
// 0.1 s into the note to 0.1 s before its end: every window within 10 cents of the note. On /a/ the
// second harmonic leads near the bottom of the upper ranges, and the note's first frame was read an
// octave up; every later reading at the grid's bottom was moved up to that voice, and G4 sung 20
// cents flat under "Upper Register" at 44.1 kHz came out up to 100 cents flat in four windows (F#3
// sung 20 cents sharp under "Female" at 16 kHz with a vibrato of 20 cents, up to 17.6 cents off in
// three).
TEST(PsolaClassEdges, AVowelWhoseSecondHarmonicLeadsStaysOnItsNoteNearTheRangesBottom) {
  struct LowestOctaveRow {
    const char* range;  // the name of a row of kRanges
    float rate;         // Hz
    const char* note;
    int midiNote;
    double detune;   // cents
    double vibrato;  // cents either way, at 5.5 Hz
  };
  const LowestOctaveRow rows[] = {
      {"Upper Register (E4 - D#7)", 44100.0f, "G4", 67, -20.0, 0.0},
      {"Female (E3 - E6)", 16000.0f, "F#3", 54, 20.0, 20.0},
  };
  for (const LowestOctaveRow& row : rows) {
    const RangeRow* range = std::find_if(std::begin(kRanges), std::end(kRanges), [&](const RangeRow& r) {
      return std::string(r.name) == row.range;
    });
    ASSERT_NE(range, std::end(kRanges)) << row.range;
    SCOPED_TRACE(testing::Message() << "/a/ on " << row.note << " " << row.detune << " cents, vibrato " << row.vibrato
                                    << " cents, under " << row.range << " at " << row.rate << " Hz");
    tarvo::tools::SungLine line;
    line.notes = {{row.note, row.midiNote, row.detune, 1.2, 0.0, &tarvo::tools::kVowelA, 5.5, row.vibrato}};
    const std::vector<float> out = CorrectedAt(row.rate, *range, tarvo::tools::Sing(line, int(row.rate)));
    const double noteHz = MidiHz(row.midiNote);
    const size_t window = size_t(0.08f * row.rate), hop = size_t(0.04f * row.rate);
    std::vector<std::pair<double, double>> off;  // (seconds, cents) of each window beyond 10 cents
    for (size_t start = size_t((line.leadIn + 0.1) * row.rate);
         start + window <= size_t((line.leadIn + 1.2 - 0.1) * row.rate); start += hop) {
      const double cents = CentsBetween(PitchAtItsLoudestHarmonic(out, row.rate, start, window, noteHz), noteHz);
      if (!(std::fabs(cents) <= 10.0)) off.emplace_back(double(start) / double(row.rate), cents);
    }
    EXPECT_TRUE(off.empty()) << "(window's start s, cents): " << testing::PrintToString(off);
  }
}

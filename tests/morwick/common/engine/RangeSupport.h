// The engine under each pitch range of the product, for the tests that correct tones there: the
// ranges as the bay hands them over, a tone corrected chromatically at once under one of them, and
// how steadily an output keeps to its note. Only the engine's tests include this header.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "PitchTracker.h"
#include "PsolaClass.h"
#include "TestSignals.h"

namespace tarvo {
namespace test {
namespace ranges {

inline const float kRangeRate = 44100.0f;
inline const int kRangeBlock = 512;

inline double MidiHz(int note) { return 440.0 * std::exp2((note - 69) / 12.0); }

inline double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
  return values[values.size() / 2];
}

struct RangeRow {
  const char* name;
  float lowHz, highHz;  // as the bay hands the range over
  int bottom, top;      // notes, MIDI numbers
  double tolerance;     // cents: the median detected pitch
};

// The bay's ranges, each from its bottom note to its top note. The upper register is held to
// 1500 Hz by the engine, so its top note is F#6.
inline const RangeRow kRanges[] = {
    {"Normal (D2 - E6)", 73.0f, 1318.0f, 38, 88, 2.0},
    {"Male (D2 - B4)", 73.0f, 494.0f, 38, 71, 2.0},
    {"Female (E3 - E6)", 165.0f, 1318.0f, 52, 88, 2.0},
    {"Lower Register (E0 - E4)", 20.0f, 330.0f, 16, 64, 2.0},
    {"Upper Register (E4 - D#7)", 330.0f, 1500.0f, 64, 90, 2.0},
};

// The output of `frames` samples made by `make` (which is asked for that many and the engine's
// latency more) through an engine set to a range, corrected chromatically at once, from the first
// sample after the latency. `watch` sees the engine after each block, with the samples it has
// taken by then.
template <typename Make, typename Watch>
std::vector<float> CorrectedUnder(const RangeRow& range, size_t frames, const Make& make, const Watch& watch) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  PsolaClass engine;
  if (!engine.SetSampleRateAndBlockSize(kRangeRate, kRangeBlock)) return {};
  engine.SetPitchRange(range.lowHz, range.highHz);
  engine.SetScale(chromatic, 11);
  engine.SetCorrectionTime(0.0f);
  engine.SetCorrectionEnabled(true);
  std::vector<float> tone = make(size_t(engine.GetLatency()) + frames);
  tone.resize((tone.size() / kRangeBlock + 1) * kRangeBlock, 0.0f);
  std::vector<float> out(tone.size()), right(kRangeBlock);
  for (size_t b = 0; b < tone.size() / kRangeBlock; ++b) {
    float* inputs[2] = {tone.data() + b * kRangeBlock, tone.data() + b * kRangeBlock};
    float* outputs[2] = {out.data() + b * kRangeBlock, right.data()};
    engine.Process(inputs, outputs, kRangeBlock);
    watch(static_cast<const PsolaClass&>(engine), (b + 1) * kRangeBlock);
  }
  out.erase(out.begin(), out.begin() + engine.GetLatency());
  out.resize(frames);
  return out;
}

template <typename Make>
std::vector<float> CorrectedUnder(const RangeRow& range, size_t frames, const Make& make) {
  return CorrectedUnder(range, frames, make, [](const PsolaClass&, size_t) {});
}

// The engine's output of `tone` at `rate` (in blocks of the bay's size for it) under a range, from
// the first sample after the latency, as long as the tone; the tone starts from silence. With
// `transposeCents` 0 it is corrected chromatically at once, otherwise transposed by that many cents
// with correction off. `watch` sees the engine after each block.
template <typename Watch>
std::vector<float> RenderedAt(float rate, const RangeRow& range, std::vector<float> tone, double transposeCents,
                              const Watch& watch) {
  const float chromatic[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
  const int block = int(rate * 0.0116f + 0.5f);
  PsolaClass engine;
  if (!engine.SetSampleRateAndBlockSize(rate, block)) return {};
  engine.SetPitchRange(range.lowHz, range.highHz);
  engine.SetScale(chromatic, 11);
  engine.SetCorrectionTime(0.0f);
  engine.SetCorrectionEnabled(transposeCents == 0.0);
  engine.SetTransposeEnabled(transposeCents != 0.0);
  engine.SetPitchShift(float(transposeCents / 1200.0));
  const size_t frames = tone.size();
  tone.resize((frames + size_t(engine.GetLatency())) / size_t(block) * size_t(block) + size_t(block), 0.0f);
  std::vector<float> out(tone.size()), right(static_cast<size_t>(block));
  for (size_t b = 0; b < tone.size() / size_t(block); ++b) {
    float* inputs[2] = {tone.data() + b * size_t(block), tone.data() + b * size_t(block)};
    float* outputs[2] = {out.data() + b * size_t(block), right.data()};
    engine.Process(inputs, outputs, block);
    watch(static_cast<const PsolaClass&>(engine), (b + 1) * size_t(block));
  }
  out.erase(out.begin(), out.begin() + engine.GetLatency());
  out.resize(frames);
  return out;
}

inline std::vector<float> CorrectedAt(float rate, const RangeRow& range, std::vector<float> tone) {
  return RenderedAt(rate, range, std::move(tone), 0.0, [](const PsolaClass&, size_t) {});
}

inline std::vector<float> CorrectedUnder(const RangeRow& range, const ToneSpec& spec) {
  return CorrectedUnder(range, spec.frames, [&spec](size_t frames) {
    ToneSpec input = spec;
    input.frames = frames;
    return HarmonicTone(input);
  });
}

// A sawtooth made sample by sample, as sox's synth and simple synthesisers make it: each sample
// the wave's value at its time, so the jump falls between samples and its partials above half the
// rate fold back. Its periods are whole numbers of samples, by turns one longer and one shorter.
inline std::vector<float> SampledSawtooth(double hertz, size_t frames) {
  std::vector<float> wave(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double phase = double(i) * hertz / double(kRangeRate);
    wave[i] = float(0.3 * (2.0 * (phase - std::floor(phase)) - 1.0));
  }
  return wave;
}

// The same, as `spec` describes it: its pitch, with its vibrato, over its frames at kRangeRate.
inline std::vector<float> SampledSawtooth(const ToneSpec& spec) {
  std::vector<float> wave(spec.frames);
  double phase = 0.0;
  for (size_t i = 0; i < spec.frames; ++i) {
    wave[i] = float(0.3 * (2.0 * phase - 1.0));
    const double t = double(i) / double(kRangeRate);
    const double hertz =
        spec.frequencyHz * std::exp2(spec.vibratoCents / 1200.0 * std::sin(2.0 * M_PI * spec.vibratoRateHz * t));
    phase += hertz / double(kRangeRate);
    phase -= std::floor(phase);
  }
  return wave;
}

// How far a corrected output strays from its note (or, with `nearestNote`, from the nearest note
// of A 440 Hz's chromatic scale), read in windows of three periods of `noteHz` a hop of 256 samples
// apart from 0.3 s to the end: frames beyond 3 and 5 cents, and the worst. Windows of
// `windowFrames` instead look for the pitch within a fifth of the note only.
struct Steadiness {
  int beyond3 = 0, beyond5 = 0;
  double worst = 0.0;
};
inline Steadiness SteadinessOn(const std::vector<float>& out, double noteHz, bool nearestNote = false,
                        size_t windowFrames = 0) {
  tarvo::test::PitchTrackerSettings settings;
  settings.windowFrames = windowFrames ? windowFrames : size_t(3.0 * kRangeRate / noteHz);
  settings.minHz = windowFrames ? noteHz / 1.5 : 2.0 * kRangeRate / double(settings.windowFrames - 70);
  settings.maxHz = windowFrames ? noteHz * 1.5 : 4.0 * noteHz;
  settings.hopFrames = 256;
  Steadiness s;
  for (const tarvo::test::PitchFrame& frame : tarvo::test::PitchTracker(kRangeRate, settings).Track(out)) {
    if (frame.timeSeconds < 0.3) continue;
    double cents = 1e9;
    if (frame.estimate.voiced()) {
      cents = CentsBetween(frame.estimate.frequencyHz, noteHz);
      if (nearestNote) cents -= 100.0 * std::round(cents / 100.0);
      cents = std::fabs(cents);
    }
    s.beyond3 += cents > 3.0;
    s.beyond5 += cents > 5.0;
    s.worst = std::max(s.worst, cents);
  }
  return s;
}

// The logarithm of the power of x[from, from + length) under a Hann window at `hertz`.
inline double HannLogPower(const std::vector<float>& x, float rate, size_t from, size_t length, double hertz) {
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * (double(i) + 0.5) / double(length));
    const double angle = 2.0 * M_PI * hertz * double(i) / double(rate);
    re += w * double(x[from + i]) * std::cos(angle);
    im -= w * double(x[from + i]) * std::sin(angle);
  }
  return std::log(re * re + im * im + 1e-30);
}

// The frequency of the partial within a semitone of `hertz` in x[from, from + length), Hz: the
// loudest of its Hann-windowed spectrum looked at in steps of a sixteenth of a bin, placed by the
// parabola through the logarithms of the loudest step and its neighbours. It reads a partial
// however many others stand beside it, where zero crossings need the one alone.
inline double PartialNear(const std::vector<float>& x, float rate, size_t from, size_t length, double hertz) {
  const double binHz = double(rate) / double(length), step = binHz / 16.0;
  const double low = hertz * std::exp2(-1.0 / 12.0), high = hertz * std::exp2(1.0 / 12.0);
  std::vector<double> power;
  for (double f = low; f <= high; f += step) power.push_back(HannLogPower(x, rate, from, length, f));
  const size_t k = size_t(std::max_element(power.begin(), power.end()) - power.begin());
  if (k == 0 || k + 1 >= power.size()) return low + step * double(k);
  const double a = power[k - 1], b = power[k], c = power[k + 1];
  const double offset = a - 2.0 * b + c < 0.0 ? 0.5 * (a - c) / (a - 2.0 * b + c) : 0.0;
  return low + step * (double(k) + offset);
}

}  // namespace ranges
}  // namespace test
}  // namespace tarvo

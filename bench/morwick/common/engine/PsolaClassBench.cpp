// The pitch-correction engine on a 44.1 kHz voice-like signal in 512-frame blocks, configured as
// the bay configures it by default, with correction on: two channels through Process, one through
// ProcessMono. The counter xRealTime is the real-time factor: seconds of audio processed per
// second of one core.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "PsolaClass.h"
#include "ZBuffer.h"

using tarvo::PsolaClass;
using tarvo::ZBuffer;

namespace {

const float kRate = 44100.0f;
const int kBlock = 512;

// Eight seconds of a sung line: notes a little off the scale, gliding into each other with
// vibrato, a breath of noise and a short pause between phrases. Bright harmonics (1/k up to
// 8 kHz), as a voice has. The right channel is the left one, quieter and slightly delayed.
struct VoiceSignal {
  std::vector<float> left, right;

  VoiceSignal() {
    const double notes[] = {196.0, 224.0, 251.0, 262.0, 300.0, 327.0, 250.0, 215.0};
    const size_t frames = size_t(8 * kRate);
    const size_t noteFrames = frames / 8;
    left.resize(frames);
    right.resize(frames);
    double phase = 0.0, hz = notes[0];
    uint32_t seed = 12345;
    for (size_t n = 0; n < frames; ++n) {
      const size_t note = n / noteFrames;
      const size_t within = n % noteFrames;
      hz += (notes[note] - hz) * 0.0005;  // glide
      const double vibrato = std::exp2(0.3 / 12.0 * std::sin(2.0 * M_PI * 5.5 * double(n) / kRate));
      phase += 2.0 * M_PI * hz * vibrato / kRate;
      if (phase > 2.0 * M_PI) phase -= 2.0 * M_PI;
      double value = 0.0;
      const int partials = int(8000.0 / (hz * 1.02));
      for (int k = 1; k <= partials; ++k) value += std::sin(double(k) * phase) / double(k);
      seed = seed * 1664525u + 1013904223u;
      const double noise = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.02;
      // The last tenth of every second note is a pause with breath noise only.
      const bool pause = note % 2 == 1 && within > noteFrames * 9 / 10;
      left[n] = float((pause ? 0.0 : 0.25 * value) + noise);
    }
    for (size_t n = 0; n < frames; ++n) right[n] = 0.8f * left[n >= 7 ? n - 7 : 0];
  }
};

const VoiceSignal& Voice() {
  static const VoiceSignal signal;
  return signal;
}

// range(0): 0 correction only, 1 correction with transposition (+3 semitones, formants -2).
// range(1): channels, 2 through Process or 1 through ProcessMono.
void BM_PsolaCorrection(benchmark::State& state) {
  const VoiceSignal& voice = Voice();
  ZBuffer ignoredNotes(12, "ignoredNotes");
  const float major[] = {2.0f, 4.0f, 5.0f, 7.0f, 9.0f, 11.0f};
  std::unique_ptr<PsolaClass> engine(new PsolaClass);
  if (!engine->SetSampleRateAndBlockSize(kRate, kBlock)) {
    state.SkipWithError("the engine could not be set up");
    return;
  }
  engine->SetPitchRange(73.0f, 1318.0f);
  engine->SetCorrectionTime(50.0f);
  engine->SetReferencePitch(440.0f * std::exp2(3.0f / 12.0f));
  engine->SetScale(major, 6);
  engine->SetIgnoredNotes(&ignoredNotes);
  engine->SetReferenceChannel(2);
  engine->SetCorrectionEnabled(true);
  if (state.range(0) == 1) {
    engine->SetTransposeEnabled(true);
    engine->SetPitchShift(0.25f);
    engine->SetFormantShift(-2.0f / 12.0f);
  }

  std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
  float* outputs[2] = {out[0].data(), out[1].data()};
  const size_t blocks = voice.left.size() / kBlock;
  size_t block = 0;
  int64_t processed = 0;
  for (auto _ : state) {
    // The engine only reads its inputs.
    float* inputs[2] = {const_cast<float*>(voice.left.data()) + block * kBlock,
                        const_cast<float*>(voice.right.data()) + block * kBlock};
    block = (block + 1) % blocks;
    if (state.range(1) == 1)
      engine->ProcessMono(inputs, outputs, kBlock);
    else
      engine->Process(inputs, outputs, kBlock);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::DoNotOptimize(out[1].data());
    ++processed;
  }
  state.counters["xRealTime"] =
      benchmark::Counter(double(processed) * kBlock / kRate, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(processed * kBlock);
}
BENCHMARK(BM_PsolaCorrection)
    ->ArgNames({"transpose", "channels"})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 1})
    ->Args({1, 1})
    ->MinTime(3.0);

// A change of the pitch range, as the bay applies it at a block's start on the audio thread: each
// of the bay's five ranges, switched to from the default one, at 44.1 and 192 kHz with the bay's
// blocks at each rate. range(0): the range (0 "Normal", 1 "Male", 2 "Female", 3 "Lower Register",
// 4 "Upper Register"); range(1): the rate, kHz.
void BM_PsolaSetPitchRange(benchmark::State& state) {
  const float ranges[][2] = {{73.0f, 1318.0f}, {73.0f, 494.0f}, {165.0f, 1318.0f}, {20.0f, 330.0f}, {330.0f, 2489.0f}};
  const float rate = float(state.range(1)) * 1000.0f + (state.range(1) == 44 ? 100.0f : 0.0f);
  const int block = int(rate * 0.0116f + 0.5f);
  std::unique_ptr<PsolaClass> engine(new PsolaClass);
  if (!engine->SetSampleRateAndBlockSize(rate, block)) {
    state.SkipWithError("the engine could not be set up");
    return;
  }
  const float* range = ranges[state.range(0)];
  for (auto _ : state) {
    state.PauseTiming();
    engine->SetPitchRange(73.0f, 1318.0f);
    state.ResumeTiming();
    engine->SetPitchRange(range[0], range[1]);
  }
}
BENCHMARK(BM_PsolaSetPitchRange)
    ->ArgNames({"range", "kHz"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {44, 192}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

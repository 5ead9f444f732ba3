// The cost of the product's real-time path as a host meets it: Cantorel.bundle loaded through its
// entry point, a stereo real-time instance ('psRT') with pitch correction on, and 60 s of a
// voice-like stereo signal rendered in host buffers of 512 frames. The counter "xRealTime" is how
// many times faster than real time the render runs (seconds of audio per second of render).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInInstance.h"

using namespace tarvo::protools;

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kBuffer = 512;
constexpr double kSeconds = 60.0;

// A sung vowel's stand-in: harmonics of a fundamental that glides slowly around 220 Hz.
std::vector<float> Voice(size_t frames, double offsetHz) {
  std::vector<float> samples(frames);
  double phase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double hz = 220.0 + offsetHz + 15.0 * std::sin(2.0 * M_PI * 0.5 * double(i) / kRate);
    phase += 2.0 * M_PI * hz / kRate;
    double value = 0.0;
    for (int k = 1; k <= 12; ++k) value += std::sin(double(k) * phase) / k;
    samples[i] = float(0.2 * value);
  }
  return samples;
}

int32_t Control(PlugInInstance& instance, const char* name, double native) {
  int32_t control = 0, value = 0;
  if (instance.FindControl(name, &control) != kDAENoErr) return -1;
  if (instance.NativeToControlValue(control, native, &value) != kDAENoErr) return -1;
  return instance.SetControlValue(control, value);
}

void RealTimeStereo512(benchmark::State& state) {
  std::shared_ptr<PlugInBundle> bundle = PlugInBundle::Load(CANTOREL_BUNDLE);
  std::unique_ptr<PlugInInstance> instance;
  InstanceSetup setup;
  setup.sampleRate = kRate;
  setup.hostBufferSize = kBuffer;
  if (bundle->NewInstance(bundle->FindType('psRT'), setup, &instance) != kDAENoErr || instance->Initialize() != kDAENoErr ||
      Control(*instance, "Correct Pitch", 1) != kDAENoErr || Control(*instance, "Pitch Correcton Time", 20) != kDAENoErr) {
    state.SkipWithError("Cantorel.bundle did not make a psRT instance");
    return;
  }
  PlugInBundle::RunMainLoop(0.1);
  const size_t frames = size_t(kSeconds * kRate);
  const std::vector<float> left = Voice(frames, 0.0), right = Voice(frames, 3.0);
  std::vector<float> outLeft(kBuffer), outRight(kBuffer);
  float* outputs[2] = {outLeft.data(), outRight.data()};
  for (auto _ : state) {
    for (size_t start = 0; start + kBuffer <= frames; start += kBuffer) {
      const float* inputs[2] = {left.data() + start, right.data() + start};
      instance->Render(inputs, outputs, kBuffer);
    }
    benchmark::DoNotOptimize(outLeft.data());
  }
  state.counters["xRealTime"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(RealTimeStereo512)->Unit(benchmark::kMillisecond)->UseRealTime();

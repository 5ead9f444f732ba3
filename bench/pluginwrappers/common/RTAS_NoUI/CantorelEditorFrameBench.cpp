// The whole editor as a host shows it: Cantorel.bundle loaded through its entry point, a real-time
// instance with correction on and its editor open in a host window of the host simulator.
// - EditorFirstFrame: the first full draw after the editor opened, which builds the views' caches
//   (the metal looks, the keyboard's and the graph's backgrounds, the scales' bitmaps); the
//   instance and the editor are made outside the timing.
// - EditorLaterFrame: a full draw once the caches exist, after the example phrase has been played
//   through the instance, so the graph draws both curves and the meter its bar.
// - RenderWithEditorOpen: the example phrase played through the instance with the editor open, as
//   cantorel-host editor --render does (the main run loop runs between host buffers, so the
//   editor's timers fire, and the host window's invalid region is drawn); the counter x_real_time is seconds of audio per second taken.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <iostream>

#include "AlertLog.h"
#include "AudioReader.h"
#include "InstanceRender.h"
#include "InstanceSettings.h"
#include "corefoundation/Clock.h"
#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInEditor.h"
#include "protools/host/PlugInInstance.h"

using namespace tarvo::protools;
using tarvo::host::AudioReader;

namespace {

const char* const kPhrase = TARVO_SOURCE_DIR "/examples/vocal-phrase.wav";

// An instance of the mono real-time type with correction on at once, and its editor open.
struct OpenEditor {
  std::shared_ptr<PlugInBundle> bundle = PlugInBundle::Load(CANTOREL_BUNDLE);
  std::unique_ptr<PlugInInstance> instance;
  std::unique_ptr<PlugInEditor> editor;

  bool Open() {
    InstanceSetup setup;
    setup.sampleRate = 44100.0;
    setup.hostBufferSize = 512;
    if (bundle->NewInstance(bundle->FindType('pmRT'), setup, &instance) != kDAENoErr ||
        instance->Initialize() != kDAENoErr)
      return false;
    PlugInBundle::RunMainLoop(0.1);
    tarvo::host::AlertLog alerts(std::cerr, true);
    tarvo::host::InstanceSettings settings(*instance, 0, alerts);
    settings.SetControls({{"pitchCorrectionOnOff", "On"}, {"pitchCorrectionTime", "0"}});
    PlugInBundle::RunMainLoop(0.1);
    return PlugInEditor::Open(*instance, EditorWindowSetup{}, &editor) == kDAENoErr;
  }
  // The phrase through the instance, read as it goes; the seconds of audio played.
  double Play() {
    AudioReader input(kPhrase);
    tarvo::host::RenderOptions options;
    options.update = [&] { editor->Update(); };
    const tarvo::host::RenderReport report = tarvo::host::RenderStream(
        *instance, [&](float* const* channels, int32_t frames) { return long(input.Read(channels, size_t(frames))); },
        double(input.SampleRate()), options, [](const float* const*, int32_t) {});
    return double(report.frames) / double(input.SampleRate());
  }
};

void EditorFirstFrame(benchmark::State& state) {
  corefoundation::Clock::UseVirtualTime(0.0);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<OpenEditor> open(new OpenEditor);
    if (!open->Open()) {
      state.SkipWithError("Cantorel.bundle did not open the editor of a pmRT instance");
      break;
    }
    state.ResumeTiming();
    if (open->instance->DrawEditor(open->editor->EditorRect()) != kDAENoErr) {
      state.SkipWithError("the draw call failed");
      break;
    }
    state.PauseTiming();
    open.reset();
    state.ResumeTiming();
  }
  corefoundation::Clock::UseRealTime();
}

void EditorLaterFrame(benchmark::State& state) {
  corefoundation::Clock::UseVirtualTime(0.0);
  OpenEditor open;
  if (!open.Open()) {
    state.SkipWithError("Cantorel.bundle did not open the editor of a pmRT instance");
    return;
  }
  open.Play();
  const DAERect all = open.editor->EditorRect();
  open.instance->DrawEditor(all);
  for (auto _ : state) {
    if (open.instance->DrawEditor(all) != kDAENoErr) {
      state.SkipWithError("the draw call failed");
      break;
    }
  }
  corefoundation::Clock::UseRealTime();
}

void RenderWithEditorOpen(benchmark::State& state) {
  corefoundation::Clock::UseVirtualTime(0.0);
  OpenEditor open;
  if (!open.Open()) {
    state.SkipWithError("Cantorel.bundle did not open the editor of a pmRT instance");
    return;
  }
  double audio = 0.0;
  for (auto _ : state) audio += open.Play();
  state.counters["x_real_time"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
  corefoundation::Clock::UseRealTime();
}

}  // namespace

BENCHMARK(EditorFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(EditorLaterFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderWithEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole editor as a host shows it: Cantorel.bundle loaded through its entry point, a real-time
// instance with correction on and its editor open in a host window of the host simulator.
// - EditorFirstFrame: the first full draw after the editor opened, which builds the views' caches
//   (the metal looks, the keyboard's and the graph's backgrounds, the scales' bitmaps); the
//   instance and the editor are made outside the timing.
// - EditorLaterFrame: a full draw once the caches exist, after the example phrase has been played
//   through the instance, so the graph draws both curves and the meter its bar. The counter
//   font_files counts the font files the text stand-in looked for or opened in those draws.
// - RenderWithEditorOpen: the example phrase played through the instance with the editor open, as
//   cantorel-host editor --render does (the main run loop runs between host buffers, so the
//   editor's timers fire, and the host window's invalid region is drawn); the counter x_real_time is seconds of audio per second taken.
// - EditorCostWhilePlaying: what keeping the editor on screen costs while the phrase plays. Each
//   iteration plays the phrase through an instance without an editor, then through one whose
//   editor is open and drawn after every host buffer, its animation (15 ticks a second) following
//   the audio's clock. Counters, in CPU milliseconds per second of audio: render_ms (without the
//   editor), with_editor_ms, editor_ms (their difference: the editor's timers, sampling and
//   drawing) and drawing_ms (the host's draw calls alone); redraws is draw calls that painted per
//   second of audio.
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include <iostream>

#include "AlertLog.h"
#include "AudioReader.h"
#include "InstanceRender.h"
#include "InstanceSettings.h"
#include "carbon/WindowRecorder.h"
#include "corefoundation/Clock.h"
#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInEditor.h"
#include "protools/host/PlugInInstance.h"
#include "quartz/FontFileRecorder.h"

using namespace tarvo::protools;
using tarvo::host::AudioReader;

namespace {

const char* const kPhrase = TARVO_SOURCE_DIR "/examples/vocal-phrase.wav";

double CPUSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ThreadCPU() { return CPUSeconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCPU() { return CPUSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// An instance of the mono real-time type with correction on at once, and its editor open.
struct OpenEditor {
  std::shared_ptr<PlugInBundle> bundle = PlugInBundle::Load(CANTOREL_BUNDLE);
  std::unique_ptr<PlugInInstance> instance;
  std::unique_ptr<PlugInEditor> editor;

  // The instance, and its editor unless `editorToo` is false.
  bool Open(bool editorToo = true) {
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
    return !editorToo || PlugInEditor::Open(*instance, EditorWindowSetup{}, &editor) == kDAENoErr;
  }
  // The phrase through the instance, read as it goes, the editor (when open) drawn after each host
  // buffer; the seconds of audio played. Adds the CPU seconds of the draw calls to `drawing` and
  // the draw calls that had something to paint to `redraws`.
  double Play(double* drawing = nullptr, int64_t* redraws = nullptr) {
    AudioReader input(kPhrase);
    tarvo::host::RenderOptions options;
    if (editor)
      options.update = [&] {
        const bool painting = carbon::HasInvalidRegion(editor->Window());
        const double before = ThreadCPU();
        editor->Update();
        if (drawing) *drawing += ThreadCPU() - before;
        if (redraws && painting) ++*redraws;
      };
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
  quartz::FontFileRecorder::Reset();
  for (auto _ : state) {
    if (open.instance->DrawEditor(all) != kDAENoErr) {
      state.SkipWithError("the draw call failed");
      break;
    }
  }
  state.counters["font_files"] = double(quartz::FontFileRecorder::Count());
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

void EditorCostWhilePlaying(benchmark::State& state) {
  corefoundation::Clock::UseVirtualTime(0.0);
  OpenEditor bare, shown;
  if (!bare.Open(false) || !shown.Open()) {
    state.SkipWithError("Cantorel.bundle did not open a pmRT instance and its editor");
    return;
  }
  shown.instance->DrawEditor(shown.editor->EditorRect());  // the first frame builds the caches
  double audio = 0, render = 0, withEditor = 0, drawing = 0;
  int64_t redraws = 0;
  for (auto _ : state) {
    double start = ProcessCPU();
    audio += bare.Play();
    render += ProcessCPU() - start;
    start = ProcessCPU();
    shown.Play(&drawing, &redraws);
    withEditor += ProcessCPU() - start;
  }
  if (audio <= 0) return;
  state.counters["render_ms"] = 1000 * render / audio;
  state.counters["with_editor_ms"] = 1000 * withEditor / audio;
  state.counters["editor_ms"] = 1000 * (withEditor - render) / audio;
  state.counters["drawing_ms"] = 1000 * drawing / audio;
  state.counters["redraws"] = double(redraws) / audio;
  corefoundation::Clock::UseRealTime();
}

BENCHMARK(EditorFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(EditorLaterFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderWithEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EditorCostWhilePlaying)->Unit(benchmark::kMillisecond)->MinTime(2.0);

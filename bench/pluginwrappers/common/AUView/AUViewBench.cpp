// The Audio Unit view as a host drives it: the unit and the view bundles are registered and opened
// through the Component Manager, the view is created in a host window of the host simulator.
#include <benchmark/benchmark.h>

#include "AUCarbonViewBase.h"
#include "audiounit/AudioUnitUtilities.h"
#include "audiounit/ComponentBundles.h"
#include "carbon/HostSimulator.h"
#include "carbon/MacWindows.h"
#include "corefoundation/Clock.h"

namespace {

struct Components {
  Components() {
    corefoundation::Clock::UseVirtualTime(0.0);
    unit = audiounit::RegisterComponentBundle(CANTOREL_AU_BUNDLE);
    view = audiounit::RegisterComponentBundle(CANTOREL_VIEW_BUNDLE);
  }
  Component unit = nullptr;
  Component view = nullptr;
};

Components& TheComponents() {
  static Components* components = new Components;
  return *components;
}

// The editor's size, as its view XML gives it.
const int16_t kEditorWidth = 760, kEditorHeight = 548;

// An opened unit and a host window with its root control, its content the editor's size.
struct Host {
  explicit Host(benchmark::State& state) {
    Components& c = TheComponents();
    if (!c.unit || !c.view || OpenAComponent(c.unit, &unit)) {
      state.SkipWithError("the bundles did not load");
      return;
    }
    carbon::HostWindowSpec spec;
    spec.content = Rect{100, 100, int16_t(100 + kEditorHeight), int16_t(100 + kEditorWidth)};
    window = carbon::MakeHostWindow(spec).window;
    if (GetRootControl(window, &root) != noErr) CreateRootControl(window, &root);
  }
  ~Host() {
    if (window) DisposeWindow(window);
    if (unit) CloseComponent(unit);
  }
  // The view created in the window: CreateUI builds the application from its signed XML.
  OSStatus Create(AudioUnitCarbonView* view) {
    if (OpenAComponent(TheComponents().view, view)) return -1;
    Float32Point location{0, 0}, size{kEditorWidth, kEditorHeight};
    ControlRef pane = nullptr;
    return AudioUnitCarbonViewCreate(*view, unit, window, root, &location, &size, &pane);
  }
  AudioUnit unit = nullptr;
  WindowRef window = nullptr;
  ControlRef root = nullptr;
};

// CreateUI: the signed view XML read and checked, the application, its document (which reads the
// unit's parameters and shared elements) and its pane built and attached; the close included.
void BM_AUViewCreateUI(benchmark::State& state) {
  Host host(state);
  for (auto _ : state) {
    AudioUnitCarbonView view = nullptr;
    if (host.Create(&view) != noErr) {
      state.SkipWithError("the view was not created");
      break;
    }
    CloseComponent(view);
  }
}
BENCHMARK(BM_AUViewCreateUI)->Unit(benchmark::kMillisecond);

// One full frame: the whole editor invalidated and drawn into the host window.
void BM_AUViewFullFrame(benchmark::State& state) {
  Host host(state);
  AudioUnitCarbonView view = nullptr;
  if (!host.unit || host.Create(&view) != noErr) {
    state.SkipWithError("the view was not created");
    return;
  }
  const Rect all{0, 0, kEditorHeight, kEditorWidth};
  for (auto _ : state) {
    InvalWindowRect(host.window, &all);
    carbon::Update();
  }
  CloseComponent(view);
}
BENCHMARK(BM_AUViewFullFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// The cost of one full draw of the product's editor as the host asks for it: Cantorel.bundle
// loaded through its entry point, a stereo real-time instance ('psRT') whose editor is open in a
// host window of the host simulator with its port's origin at (-20, -40), and the whole editor
// rectangle drawn through the library's draw call (the kit's view, its cross and the editor's
// paint of every view).
#include <benchmark/benchmark.h>

#include <memory>

#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInEditor.h"
#include "protools/host/PlugInInstance.h"

using namespace tarvo::protools;

namespace {

void EditorFullDraw(benchmark::State& state) {
  std::shared_ptr<PlugInBundle> bundle = PlugInBundle::Load(CANTOREL_BUNDLE);
  std::unique_ptr<PlugInInstance> instance;
  std::unique_ptr<PlugInEditor> editor;
  EditorWindowSetup setup;
  setup.offset = Point{40, 20};
  if (bundle->NewInstance(bundle->FindType('psRT'), InstanceSetup{}, &instance) != kDAENoErr ||
      instance->Initialize() != kDAENoErr || PlugInEditor::Open(*instance, setup, &editor) != kDAENoErr) {
    state.SkipWithError("Cantorel.bundle did not open the editor of a psRT instance");
    return;
  }
  PlugInBundle::RunMainLoop(0.1);
  const DAERect all = editor->EditorRect();
  for (auto _ : state) {
    if (instance->DrawEditor(all) != kDAENoErr) {
      state.SkipWithError("the draw call failed");
      break;
    }
  }
  editor.reset();
}

}  // namespace

BENCHMARK(EditorFullDraw)->Unit(benchmark::kMicrosecond);

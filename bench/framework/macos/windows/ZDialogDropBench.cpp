#include <boost/shared_ptr.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ZApp.h"
#include "ZException.h"
#include "ZProgressDialog.h"
#include "ZSysDialog.h"
#include "ZWindow.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
#include "carbon/CursorRecorder.h"
#include "carbon/DialogScript.h"
#include "carbon/DragSender.h"
#include "carbon/HostSimulator.h"
#include "carbon/NibDialogScript.h"
#include "carbon/NibWindows.h"
#include "carbon/Nibs.h"

using namespace tarvo;
using tarvo::bench::BenchApp;

namespace {

// One step of a long operation: the pending events dispatched (none wait), the quit flag held
// and given back, the bar set.
void BM_ProgressDialogStep(benchmark::State& state) {
  BenchApp app;
  {
    ZProgressDialog dialog(ZString("QTProgress"), ZString(), ZString("Saving Data"), &app);
    dialog.Show();
    float fraction = 0.0f;
    for (auto _ : state) {
      dialog.SetProgress(fraction);
      fraction = fraction >= 1.0f ? 0.0f : fraction + 0.001f;
    }
  }
  carbon::ClearNibWindows();
}
BENCHMARK(BM_ProgressDialogStep)->Unit(benchmark::kNanosecond);

// A modal run answered at once: shown, the command handler installed, the OK command dispatched
// through the modal loop, the handler removed, hidden.
void BM_ModalDialogRunToOK(benchmark::State& state) {
  carbon::NibDescription nib;
  nib.name = "Confirm";
  carbon::RegisterNib(nib);
  {
    ZSysDialog dialog(ZString("Confirm"), ZString(), nullptr);
    int runs = 0;
    for (auto _ : state) {
      carbon::DialogScript::Press(kHICommandOK);
      if (!dialog.RunModal()) state.SkipWithError("the run did not end with OK");
      if (++runs % 1024 == 0) carbon::NibDialogScript::Clear();  // the stand-in records every run
    }
  }
  carbon::DialogScript::Clear();
  carbon::ClearNibs();
  carbon::ClearNibWindows();
}
BENCHMARK(BM_ModalDialogRunToOK)->Unit(benchmark::kMicrosecond);

// A Finder file dragged over a drop-target window and out again: the acceptance test of its first
// item, the copy cursor, the highlight hidden and the arrow again.
void BM_DragEnterAndLeaveADropTarget(benchmark::State& state) {
  BenchApp app;
  const std::string text =
      "<window name=\"drop\" droptarget=\"true\">\n<rect left=\"0\" top=\"0\" width=\"300\" height=\"200\" />\n"
      "<subviews>\n</subviews>\n</window>\n";
  ZXMLDocument document(text.data(), int(text.size()));
  boost::shared_ptr<ZWindow> window(new ZWindow(document.GetChild(0), &app));
  window->CreateSysWindow(nullptr, nullptr);
  DragRef drag = carbon::NewDrag();
  HFSFlavor file{};
  carbon::AddFlavor(drag, carbon::AddDragItem(drag), kDragFlavorTypeHFS, &file, sizeof file);
  int drags = 0;
  for (auto _ : state) {
    carbon::DragEnter(window->GetSysWindow(), drag);
    carbon::DragLeave(window->GetSysWindow(), drag);
    if (++drags % 1024 == 0) carbon::ClearThemeCursors();  // the stand-in records every cursor
  }
  if (!carbon::CountHiliteHides(drag)) state.SkipWithError("the drag was not accepted");
  carbon::DisposeDrag(drag);
  carbon::ClearThemeCursors();
}
BENCHMARK(BM_DragEnterAndLeaveADropTarget)->Unit(benchmark::kNanosecond);

}  // namespace

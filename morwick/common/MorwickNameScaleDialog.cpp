#include "MorwickNameScaleDialog.h"

#include "MorwickNameScaleScript.h"

namespace tarvo {

MorwickNameScaleDialog::MorwickNameScaleDialog(const ZString& nibName, const ZString& bundleIdentifier,
                                               const ZString& scaleName)
    : nibName(nibName), bundleIdentifier(bundleIdentifier), name(scaleName.IsNull() ? ZString("") : scaleName), ok(false) {
  name.Append(ZString(" (copy)"));
  if (MorwickNameScaleScript::IsNibMissing()) return;
  window.reset(new Window);
  window->field = name;
}

MorwickNameScaleDialog::~MorwickNameScaleDialog() {}

// The script stands for the person: an answer's typing reaches the field before its command is
// handled, as a click follows typing. Nobody left to answer closes the dialog as Cancel would.
bool MorwickNameScaleDialog::RunModal() {
  ok = false;
  if (!window) return false;
  MorwickNameScaleScript::Run run;
  run.nibName = nibName;
  run.bundleIdentifier = bundleIdentifier;
  run.offered = window->field;
  window->running = true;
  while (window->running) {
    MorwickNameScaleScript::Answer answer;
    if (!MorwickNameScaleScript::Take(answer)) answer = MorwickNameScaleScript::Answer::Cancel();
    if (answer.typesName) window->field = answer.name;
    HandleCommand(answer.command);
  }
  run.entered = window->field;
  run.confirmed = ok;
  MorwickNameScaleScript::Record(run);
  return ok;
}

OSStatus MorwickNameScaleDialog::HandleCommand(OSType command) {
  if (!window || !window->running) return eventNotHandledErr;
  switch (command) {
    case kCommandOK:
      name = window->field;
      ok = true;
      window->running = false;
      return noErr;
    case kCommandCancel:
      ok = false;
      window->running = false;
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

}  // namespace tarvo

#include "MorwickNameScaleDialog.h"

#include "carbon/NibDialogScript.h"

namespace tarvo {

MorwickNameScaleDialog::MorwickNameScaleDialog(const ZString& nibName, const ZString& bundleIdentifier,
                                               const ZString& scaleName)
    : nibName(nibName), bundleIdentifier(bundleIdentifier), name(scaleName.IsNull() ? ZString("") : scaleName), ok(false) {
  name.Append(ZString(" (copy)"));
  if (carbon::NibDialogScript::IsNibMissing()) return;
  window.reset(new Window);
  window->field = name;
}

MorwickNameScaleDialog::~MorwickNameScaleDialog() {}

// The script stands for the person: an answer's typing reaches the field before its command is
// handled, as a click follows typing. Nobody left to answer closes the dialog as Cancel would.
bool MorwickNameScaleDialog::RunModal() {
  ok = false;
  if (!window) return false;
  carbon::NibDialogRun run;
  run.nibName = nibName.ToStdString();
  run.bundleIdentifier = bundleIdentifier.ToStdString();
  run.offered = window->field.ToStdString();
  window->running = true;
  while (window->running) {
    carbon::NibDialogAnswer answer;
    if (!carbon::NibDialogScript::Take(answer)) answer = carbon::NibDialogAnswer::Cancel();
    if (answer.typesText) window->field = ZString(answer.text);
    HandleCommand(answer.command);
  }
  run.entered = window->field.ToStdString();
  run.confirmed = ok;
  carbon::NibDialogScript::Record(run);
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

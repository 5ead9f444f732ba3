/*
 * Runs a modal window that offers a name and takes back the edited one. The constructor composes
 * the offered name and puts it into the field. HandleCommand, which acts only while RunModal is
 * running, reads the field back into name, sets the result and ends the loop. A cancelled run, or
 * an OK whose field cannot be read, leaves name as it was.
 */
#include "MorwickNameScaleDialog.h"

namespace tarvo {

std::vector<carbon::NibControl> MorwickNameScaleDialog::NibControls() { return {{kFieldSignature, kFieldID, true}}; }

MorwickNameScaleDialog::MorwickNameScaleDialog(const ZString& nibName, const ZString& bundleIdentifier, ZLooper* looper,
                                               const ZString& scaleName)
    : ZSysDialog(ProvideNib(nibName, bundleIdentifier, NibControls()), bundleIdentifier, looper),
      name(scaleName.IsNull() ? ZString("") : scaleName),
      running(false) {
  // A null scale name has already become an empty string here, so there is text to append to: null
  // offers just " (copy)".
  name.Append(ZString(" (copy)"));
  InitControls();
}

MorwickNameScaleDialog::~MorwickNameScaleDialog() {}

ControlRef MorwickNameScaleDialog::Field() {
  const ControlID id{kFieldSignature, kFieldID};
  ControlRef field = nullptr;
  return window && GetControlByID(window, &id, &field) == noErr ? field : nullptr;
}

void MorwickNameScaleDialog::InitControls() {
  ControlRef field = Field();
  if (!field) return;
  CFStringRef text = name.GetCFString();
  SetControlData(field, 0, kControlStaticTextCFStringTag, sizeof text, &text);
}

void MorwickNameScaleDialog::Show() {
  ZSysDialog::Show();
  if (window) AdvanceKeyboardFocus(window);
}

bool MorwickNameScaleDialog::RunModal() {
  // Cleared before the window test, so that an earlier OK does not outlast a run that cannot
  // start.
  SetResult(false);
  if (!window) return false;
  running = true;
  const bool ok = ZSysDialog::RunModal();
  running = false;
  return ok;
}

OSStatus MorwickNameScaleDialog::HandleCommand(EventHandlerCallRef, EventRef event) {
  if (!running) return eventNotHandledErr;
  switch (CommandOf(event)) {
    case kCommandOK: {
      CFStringRef text = nullptr;
      if (ControlRef field = Field())
        if (GetControlData(field, 0, kControlStaticTextCFStringTag, sizeof text, &text, nullptr) == noErr && text) {
          name = ZString(text);
          // GetControlData hands over a reference to the string, which must be released once name
          // has been built from it.
          CFRelease(text);
        }
      SetResult(true);
      break;
    }
    case kCommandCancel: SetResult(false); break;
    default: return eventNotHandledErr;
  }
  QuitAppModalLoopForWindow(window);
  return noErr;
}

}  // namespace tarvo

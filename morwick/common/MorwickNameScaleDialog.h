// MorwickNameScaleDialog: the modal dialog that asks for the name under which the edited scale
// notes are kept as a custom scale. It offers the current scale's name followed by " (copy)"
// ("Major (copy)") and, after OK, answers the name the user left in the field, which may be empty.
//
// The dialog is the window "SaveCustomScale" of the nib "SaveCustomScale" in the bundle named by
// the application identifier: an edit text control ('savs', 1) for the name and buttons that send
// the commands 'ok  ' and 'not!'. Headless, the window is the name field's text and the state of
// its modal loop, and the person at it is the platform's nib dialog script
// (carbon/NibDialogScript.h): every modal run plays the script's answers through HandleCommand as
// the window's command handler would.
//
// Thread rule: the main thread; RunModal returns when the user has ended the dialog.
#pragma once

#include <memory>

#include "ZString.h"
#include "carbon/CarbonTypes.h"

namespace tarvo {

class MorwickNameScaleDialog {
 public:
  static constexpr OSType kCommandOK = 0x6F6B2020;      // 'ok  ', two blanks after "ok"
  static constexpr OSType kCommandCancel = 0x6E6F7421;  // 'not!'

  // Makes the window `nibName` from the nib `nibName` of the bundle `bundleIdentifier` (the main
  // bundle when no bundle has it) and offers `scaleName` + " (copy)" in its name field. Without the
  // nib the dialog has no window, and running it answers Cancel at once.
  MorwickNameScaleDialog(const ZString& nibName, const ZString& bundleIdentifier, const ZString& scaleName);
  virtual ~MorwickNameScaleDialog();
  MorwickNameScaleDialog(const MorwickNameScaleDialog&) = delete;
  MorwickNameScaleDialog& operator=(const MorwickNameScaleDialog&) = delete;

  // Shows the window with the keyboard focus in the name field, runs its modal loop until a
  // command ends it, hides it and answers whether it ended with OK. Each run starts with the field
  // as the previous run left it.
  virtual bool RunModal();
  // A command event of the window while it runs modally: 'ok  ' takes the field's text as the
  // name, sets the OK result and ends the loop; 'not!' clears the OK result and ends the loop;
  // both answer noErr. Any other command, or any command without a running loop, answers
  // eventNotHandledErr and the loop goes on.
  virtual OSStatus HandleCommand(OSType command);

  bool HasWindow() const { return window != nullptr; }
  // The OK result of the last run.
  bool GetResult() const { return ok; }
  // The name offered, or the name confirmed by the last OK.
  const ZString& GetName() const { return name; }

 private:
  // What the headless window holds.
  struct Window {
    ZString field;        // the name field's text
    bool running = false;  // the modal loop runs
  };

  ZString nibName;
  ZString bundleIdentifier;
  ZString name;
  std::unique_ptr<Window> window;  // null when the nib could not be loaded
  bool ok;
};

}  // namespace tarvo

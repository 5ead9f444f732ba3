// MorwickNameScaleDialog: the modal dialog that asks for the name under which the edited scale
// notes are kept as a custom scale. It offers the current scale's name followed by " (copy)"
// ("Major (copy)") and, after OK, answers the name the user left in the field, which may be empty.
//
// The dialog is the window "SaveCustomScale" of the nib "SaveCustomScale" in the bundle named by
// the application identifier (the main bundle when no bundle has it): an edit text control
// ('savs', 1) for the name and buttons that send the commands 'ok  ' and 'not!'.
//
// Thread rule: the main thread; RunModal returns when the user has ended the dialog.
#pragma once

#include <vector>

#include "ZString.h"
#include "ZSysDialog.h"

namespace tarvo {

class MorwickNameScaleDialog : public ZSysDialog {
 public:
  static constexpr OSType kCommandOK = kHICommandOK;          // 'ok  ', two blanks after "ok"
  static constexpr OSType kCommandCancel = kHICommandCancel;  // 'not!'
  static constexpr OSType kFieldSignature = 0x73617673;       // 'savs'
  static constexpr SInt32 kFieldID = 1;

  // Makes the window `nibName` from the nib `nibName` of the bundle `bundleIdentifier` and offers
  // `scaleName` + " (copy)" in its name field. Without the nib the dialog has no window, and
  // running it answers Cancel at once.
  MorwickNameScaleDialog(const ZString& nibName, const ZString& bundleIdentifier, ZLooper* looper,
                         const ZString& scaleName);
  ~MorwickNameScaleDialog() override;

  // A run ended by anything but OK (Cancel, or nobody left to answer) is not OK. Each run starts
  // with the field as the previous run left it.
  bool RunModal() override;
  void InitControls() override;  // the name into the field
  // Shows the window with the keyboard focus in the name field.
  void Show() override;
  // While the dialog runs modally: 'ok  ' takes the field's text as the name, sets the OK result
  // and ends the loop; 'not!' clears the OK result and ends the loop; both answer noErr. Any other
  // command, or any command while the dialog is not running, answers eventNotHandledErr.
  OSStatus HandleCommand(EventHandlerCallRef call, EventRef event) override;

  bool HasWindow() { return GetWindow() != nullptr; }
  // The name offered, or the name confirmed by the last OK.
  const ZString& GetName() const { return name; }

  // The nib layout the dialog needs: the name field.
  static std::vector<carbon::NibControl> NibControls();

 private:
  ControlRef Field();

  ZString name;
  bool running;
};

}  // namespace tarvo

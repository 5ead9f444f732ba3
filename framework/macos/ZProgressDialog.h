// ZProgressDialog: the modal progress dialog of a long operation on the main thread: a window
// loaded from a nib of a bundle, with a message text, a bar from 0 to kMaximum and a Cancel
// button. The operation shows it, sets its progress after each step (which also lets the dialog
// handle the events waiting for it, so the user can press Cancel) and asks whether the user has
// cancelled; it hides the dialog when done. The window goes with the object.
//
// Thread rule: main thread, the one that runs the operation and the application's events.
#pragma once

#include "ZString.h"
#include "carbon/ProgressDialog.h"

namespace tarvo {

class ZLooper;

class ZProgressDialog {
 public:
  static constexpr SInt32 kMaximum = 32767;  // the bar's full length

  // Loads the nib `nibName` from the bundle registered as `bundleIdentifier` (the main bundle when
  // it is null or empty), sets its text to `message` and its bar to 0; hidden. The looper is the
  // caller's; the dialog posts nothing to it. Raises ZException -1 when the nib cannot be loaded.
  ZProgressDialog(const ZString& nibName, const ZString& bundleIdentifier, const ZString& message, ZLooper* looper);
  virtual ~ZProgressDialog();
  ZProgressDialog(const ZProgressDialog&) = delete;
  ZProgressDialog& operator=(const ZProgressDialog&) = delete;

  virtual void Show();
  virtual void Hide();
  // Handles the pending events, then sets the bar to fraction x kMaximum (truncated; the bar pins
  // values outside 0 ... kMaximum). While the events are handled, an application looper's
  // quit-on-last-window-close flag is clear; afterwards it has its value from before.
  virtual void SetProgress(float fraction);
  // True once the user has pressed Cancel.
  virtual bool IsCancelled();

 private:
  ProgressDialogRef dialog;
  ZLooper* looper;  // not owned; when it is the application, its quit flag is held while events run
};

}  // namespace tarvo

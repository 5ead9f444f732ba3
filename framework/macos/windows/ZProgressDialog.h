// ZProgressDialog: the progress dialog of a long operation on the main thread, a ZSysDialog that is
// not run modally: a message text ('qtpr' 1), a bar from 0 to kMaximum ('qtpr' 2) and a Cancel
// button sending 'not!'. The operation shows it, sets its progress after each step (which also
// dispatches the events waiting, so the person can press Cancel) and asks whether the person has
// cancelled; it hides the dialog when done. Cancel does not close the window. The window goes with
// the object.
//
// Thread rule: main thread, the one that runs the operation and the application's events.
#pragma once

#include "ZSysDialog.h"

namespace tarvo {

class ZProgressDialog : public ZSysDialog {
 public:
  static constexpr SInt32 kMaximum = 32767;  // the bar's full length
  static constexpr OSType kSignature = 0x71747072;  // 'qtpr'
  static constexpr SInt32 kMessageID = 1;
  static constexpr SInt32 kBarID = 2;

  // Loads the nib `nibName` from the bundle registered as `bundleIdentifier` (the main bundle when
  // no bundle has it), sets its text to `message` and its bar to 0; hidden. When `looper` is the
  // application, its quit-on-last-window-close flag is held while SetProgress dispatches events.
  // Raises ZException -1 when the nib cannot be loaded: a dialog without a window must not be
  // shown.
  ZProgressDialog(const ZString& nibName, const ZString& bundleIdentifier, const ZString& message, ZLooper* looper);
  ~ZProgressDialog() override;

  // Command events go to HandleCancelCommand, menu events to HandleMenuEnable.
  OSStatus HandleCommand(EventHandlerCallRef call, EventRef event) override;
  virtual OSStatus HandleEvent(EventHandlerCallRef call, EventRef event);
  // Dispatches the pending events, then sets the bar to fraction x its maximum (truncated; the bar
  // pins values outside its range). While the events are dispatched, an application looper's
  // quit-on-last-window-close flag is clear; afterwards it has its value from before.
  virtual void SetProgress(float fraction);
  // True once the person has pressed Cancel.
  virtual bool IsCancelled();
  // Menu opening (4) and enable-items (8) events disable the whole menu; other kinds are not
  // handled.
  virtual OSStatus HandleMenuEnable(EventRef event);
  // 'not!' marks the dialog cancelled (and not OK); the window stays. Other commands are not
  // handled.
  virtual OSStatus HandleCancelCommand(EventRef event);

  float GetProgress() const { return progress; }  // percent

  // The nib layout a progress dialog needs: the message text and the bar.
  static std::vector<carbon::NibControl> NibControls();

 private:
  bool cancelled;
  float progress;
  EventHandlerRef handler;
};

}  // namespace tarvo

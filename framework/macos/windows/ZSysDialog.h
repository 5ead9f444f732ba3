// ZSysDialog: a dialog whose window comes from a nib of a bundle, run application-modal until the
// person chooses OK ('ok  ') or Cancel ('not!'); RunModal reports which. The window is made by the
// constructor (none when the bundle or the nib cannot be opened: the caller must then not show or
// run the dialog) and disposed of by the destructor. Subclasses fill their controls in
// InitControls and may answer other commands in HandleCommand.
//
// Thread rule: main thread, the one that owns the user interface; RunModal blocks it in a nested
// event loop.
#pragma once

#include <vector>

#include "ZHandler.h"
#include "ZString.h"
#include "carbon/CarbonEventTargets.h"
#include "carbon/MacWindows.h"
#include "carbon/Nibs.h"

namespace tarvo {

class ZLooper;

class ZSysDialog : public ZHandler {
 public:
  // The window named `nibName` of the nib of that name, from the bundle registered as
  // `bundleIdentifier`, else from the main bundle.
  ZSysDialog(const ZString& nibName, const ZString& bundleIdentifier, ZLooper* looper);
  ~ZSysDialog() override;
  ZSysDialog(const ZSysDialog&) = delete;
  ZSysDialog& operator=(const ZSysDialog&) = delete;

  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;  // ignores every message
  virtual void SpareDialogHook();  // empty; nothing calls it
  // Show, the modal loop until OK or Cancel, Hide; true when OK ended it. Each run starts from the
  // result of the one before.
  virtual bool RunModal();
  virtual void InitControls();
  virtual bool GetFlag();
  virtual bool GetResult();
  virtual WindowRef GetWindow();
  virtual void Show();
  virtual void Hide();
  // OK and Cancel set the result and end the modal loop (noErr); any other command is not handled.
  virtual OSStatus HandleCommand(EventHandlerCallRef call, EventRef event);

  // The Carbon handler both dialog kinds install; user data: the dialog.
  static OSStatus CommandEventHandler(EventHandlerCallRef call, EventRef event, void* dialog);

 protected:
  // The command id of a command-process event; 0 when it carries none.
  static UInt32 CommandOf(EventRef event);
  void SetResult(bool ok) { okResult = ok; }
  // The bundle the dialog loads from: the one registered as `identifier`, else the main bundle.
  static CFBundleRef BundleOf(const ZString& identifier);
  // The layout a dialog class ships with: the bundle gets a nib `nibName` (window of the same
  // name) holding `controls` when it has no nib of that name. Answers `nibName`, for the
  // constructor's argument.
  static ZString ProvideNib(const ZString& nibName, const ZString& bundleIdentifier,
                            const std::vector<carbon::NibControl>& controls);

  WindowRef window;  // owned; null without a nib
  bool flag;
  ZString nibName;
  bool okResult;
  ZString bundleIdentifier;
};

}  // namespace tarvo

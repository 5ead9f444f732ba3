/*
 * Loads a dialog window from a nib and runs it until a command answers it. The constructor leaves
 * `window` null when a step fails instead of raising, so callers have to test it before Show or
 * RunModal. While RunModal blocks in the modal loop, the handler it installed passes commands
 * through CommandEventHandler to the virtual HandleCommand, which stores the answer in okResult
 * and quits the loop.
 */
#include "ZSysDialog.h"

#include "corefoundation/CFBundle.h"

namespace tarvo {

namespace {

const EventTypeSpec kCommandProcess[] = {{kEventClassCommand, kEventCommandProcess}};

}  // namespace

ZSysDialog::ZSysDialog(const ZString& nib, const ZString& identifier, ZLooper* looper)
    : ZHandler(looper), window(nullptr), flag(false), nibName(nib), okResult(false), bundleIdentifier(identifier) {
  CFBundleRef bundle = BundleOf(bundleIdentifier);
  if (!bundle || nibName.IsNull()) return;
  IBNibRef reference = nullptr;
  if (CreateNibReferenceWithCFBundle(bundle, nibName.GetCFString(), &reference) != noErr) return;
  // Reset on failure because the destructor disposes of whatever non-null window it finds here.
  if (CreateWindowFromNib(reference, nibName.GetCFString(), &window) != noErr) window = nullptr;
  DisposeNibReference(reference);
}

CFBundleRef ZSysDialog::BundleOf(const ZString& identifier) {
  // Both lookups follow Core Foundation's Get rule: the bundle is not the caller's to release.
  CFBundleRef bundle = identifier.IsNull() ? nullptr : CFBundleGetBundleWithIdentifier(identifier.GetCFString());
  return bundle ? bundle : CFBundleGetMainBundle();
}

ZString ZSysDialog::ProvideNib(const ZString& nibName, const ZString& bundleIdentifier,
                               const std::vector<carbon::NibControl>& controls) {
  // The same lookup as in the constructor, so the nib lands in the bundle that will be searched
  // for it.
  CFBundleRef bundle = BundleOf(bundleIdentifier);
  if (bundle && !nibName.IsNull()) {
    carbon::NibDescription nib;
    nib.name = nibName.ToStdString();
    nib.controls = controls;
    carbon::ProvideNib(bundle, nib);
  }
  return nibName;
}

ZSysDialog::~ZSysDialog() {
  if (window) DisposeWindow(window);
}

void ZSysDialog::HandleZMessage(boost::shared_ptr<ZMessage>) {}
void ZSysDialog::SpareDialogHook() {}
void ZSysDialog::InitControls() {}
bool ZSysDialog::GetFlag() { return flag; }
bool ZSysDialog::GetResult() { return okResult; }
WindowRef ZSysDialog::GetWindow() { return window; }
void ZSysDialog::Show() { ShowWindow(window); }
void ZSysDialog::Hide() { HideWindow(window); }

bool ZSysDialog::RunModal() {
  Show();
  EventHandlerRef handler = nullptr;
  static EventHandlerUPP procedure = NewEventHandlerUPP(CommandEventHandler);
  InstallEventHandler(GetWindowEventTarget(window), procedure, 1, kCommandProcess, this, &handler);
  // Blocks until the loop is quit for this window, which HandleCommand does after OK or Cancel;
  // okResult is set by then.
  RunAppModalLoopForWindow(window);
  // Removed again, so a later run does not find the dialog twice among the window's handlers.
  if (handler) RemoveEventHandler(handler);
  Hide();
  return okResult;
}

OSStatus ZSysDialog::CommandEventHandler(EventHandlerCallRef call, EventRef event, void* dialog) {
  if (!dialog) return eventNotHandledErr;
  try {
    return static_cast<ZSysDialog*>(dialog)->HandleCommand(call, event);
  } catch (...) {
    return eventNotHandledErr;  // nothing may unwind into the toolbox
  }
}

UInt32 ZSysDialog::CommandOf(EventRef event) {
  HICommand command{};
  // An id of 0 matches neither case in HandleCommand, so an event without a command goes
  // unhandled.
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) != noErr)
    return 0;
  return command.commandID;
}

OSStatus ZSysDialog::HandleCommand(EventHandlerCallRef, EventRef event) {
  switch (CommandOf(event)) {
    case kHICommandCancel: okResult = false; break;
    case kHICommandOK: okResult = true; break;
    default: return eventNotHandledErr;
  }
  QuitAppModalLoopForWindow(window);
  return noErr;
}

}  // namespace tarvo

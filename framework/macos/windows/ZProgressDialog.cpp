/*
 * Keeps a dialog alive beside a long operation, without a modal loop. The constructor has the base
 * class load the nib, fills the two controls and installs a command handler; commands then travel
 * from CommandEventHandler through HandleCommand and HandleEvent to HandleCancelCommand, which
 * only records the cancellation. Waiting events are dispatched inside SetProgress, so the
 * operation has to call it regularly and read IsCancelled afterwards.
 */
#include "ZProgressDialog.h"

#include "ZApp.h"
#include "ZException.h"
#include "carbon/Menus.h"

namespace tarvo {

namespace {

const EventTypeSpec kCommandProcess[] = {{kEventClassCommand, kEventCommandProcess}};

// Null when the window has no such control; each caller tests for it, so a nib lacking the text or
// the bar does not stop the dialog.
ControlRef Control(WindowRef window, SInt32 id) {
  const ControlID wanted{ZProgressDialog::kSignature, id};
  ControlRef control = nullptr;
  return GetControlByID(window, &wanted, &control) == noErr ? control : nullptr;
}

}  // namespace

std::vector<carbon::NibControl> ZProgressDialog::NibControls() {
  return {{kSignature, kMessageID, false}, {kSignature, kBarID, false}};
}

// ProvideNib runs as an argument of the base constructor, so the bundle has been given its nib
// before that constructor tries to load it.
ZProgressDialog::ZProgressDialog(const ZString& nibName, const ZString& bundleIdentifier, const ZString& message,
                                 ZLooper* looper)
    : ZSysDialog(ProvideNib(nibName, bundleIdentifier, NibControls()), bundleIdentifier, looper),
      cancelled(false),
      progress(0.0f),
      handler(nullptr) {
  if (!window) ZTHROW(-1, "Cannot load the progress dialog " + (nibName.IsNull() ? std::string() : nibName.ToStdString()));
  if (ControlRef text = Control(window, kMessageID)) {
    CFStringRef string = message.IsNull() ? CFSTR("") : message.GetCFString();
    // The tag takes the string reference itself, hence the address of the variable and the size of
    // a pointer.
    SetControlData(text, 0, kControlStaticTextCFStringTag, sizeof string, &string);
  }
  if (ControlRef bar = Control(window, kBarID)) {
    SetControl32BitMaximum(bar, kMaximum);
    SetControl32BitValue(bar, 0);
  }
  // One procedure serves all progress dialogs; `this` as user data tells them apart.
  static EventHandlerUPP procedure = NewEventHandlerUPP(CommandEventHandler);
  InstallEventHandler(GetWindowEventTarget(window), procedure, 1, kCommandProcess, this, &handler);
}

ZProgressDialog::~ZProgressDialog() {
  // Done before the base destructor disposes of the window, so that no late command reaches a
  // half-destroyed dialog.
  if (handler) RemoveEventHandler(handler);
}

OSStatus ZProgressDialog::HandleCommand(EventHandlerCallRef call, EventRef event) { return HandleEvent(call, event); }

OSStatus ZProgressDialog::HandleEvent(EventHandlerCallRef, EventRef event) {
  switch (GetEventClass(event)) {
    case kEventClassCommand: return HandleCancelCommand(event);
    case kEventClassMenu: return HandleMenuEnable(event);
    default: return eventNotHandledErr;
  }
}

OSStatus ZProgressDialog::HandleCancelCommand(EventRef event) {
  if (CommandOf(event) != kHICommandCancel) return eventNotHandledErr;
  SetResult(false);
  cancelled = true;
  return noErr;
}

OSStatus ZProgressDialog::HandleMenuEnable(EventRef event) {
  const UInt32 kind = GetEventKind(event);
  if (kind != kEventMenuOpening && kind != kEventMenuEnableItems) return eventNotHandledErr;
  MenuRef menu = nullptr;
  if (GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof menu, nullptr, &menu) == noErr &&
      menu)
    DisableMenuItem(menu, 0);
  return noErr;
}

void ZProgressDialog::SetProgress(float fraction) {
  progress = 100.0f * fraction;
  {
    // A window closed while the events are handled must not end the application; the flag then
    // gets back the value it had, whatever the handling raised.
    struct QuitFlagGuard {
      ZApp* app;
      bool saved;
      explicit QuitFlagGuard(ZApp* app) : app(app), saved(app && app->GetQuitOnLastWindowClose()) {
        if (app) app->SetQuitOnLastWindowClose(false);
      }
      ~QuitFlagGuard() {
        if (app) app->SetQuitOnLastWindowClose(saved);
      }
    } guard(dynamic_cast<ZApp*>(GetLooper()));
    EventRef event = nullptr;
    // With no wait the loop ends once the queue is empty; each event is pulled off the queue, so
    // it must be released here.
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
      SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
  }
  ControlRef bar = Control(window, kBarID);
  if (!bar) return;
  // A fraction of 0.25 is stored as 25 percent and gives 25 / 100 x 32767 = 8191.75, so the bar is
  // set to 8191.
  const double value = double(progress) / 100.0 * double(GetControl32BitMaximum(bar));
  // Out of the bar's range only the pinned end matters; the cast must not overflow.
  SetControl32BitValue(bar, value < 0.0 ? 0 : value > double(INT32_MAX) ? INT32_MAX : SInt32(value));
}

bool ZProgressDialog::IsCancelled() { return cancelled; }

}  // namespace tarvo

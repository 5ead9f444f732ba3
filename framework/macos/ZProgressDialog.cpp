#include "ZProgressDialog.h"

#include "ZApp.h"
#include "ZException.h"

namespace tarvo {

ZProgressDialog::ZProgressDialog(const ZString& nibName, const ZString& bundleIdentifier, const ZString& message,
                                 ZLooper* looper)
    : dialog(nullptr), looper(looper) {
  CFStringRef bundle = bundleIdentifier.IsNull() ? nullptr : bundleIdentifier.GetCFString();
  if (nibName.IsNull() || CreateProgressDialogFromNib(bundle, nibName.GetCFString(), &dialog) != noErr || !dialog)
    ZTHROW(-1, "Cannot load the progress dialog " + nibName.ToStdString());
  if (!message.IsNull()) SetProgressDialogText(dialog, message.GetCFString());
  SetProgressDialogMaximum(dialog, kMaximum);
  SetProgressDialogValue(dialog, 0);
}

ZProgressDialog::~ZProgressDialog() { DisposeProgressDialog(dialog); }

void ZProgressDialog::Show() { ShowProgressDialog(dialog); }

void ZProgressDialog::Hide() { HideProgressDialog(dialog); }

void ZProgressDialog::SetProgress(float fraction) {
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
    } guard(dynamic_cast<ZApp*>(looper));
    HandleProgressDialogEvents(dialog);
  }
  const double value = double(fraction) * kMaximum;
  // Out of the bar's range only the pinned end matters; the cast must not overflow.
  SetProgressDialogValue(dialog, value < 0.0 ? 0 : value > kMaximum ? kMaximum : SInt32(value));
}

bool ZProgressDialog::IsCancelled() { return IsProgressDialogCancelled(dialog); }

}  // namespace tarvo

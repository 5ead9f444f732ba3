/*
 * Builds a Carbon stop alert from two strings and runs it; if it cannot be created nothing is
 * shown, yet a fatal call still ends the process.
 */
#include "ZStandardAlert.h"

#include "carbon/Alerts.h"

namespace tarvo {

bool ShowStandardAlert(int, bool fatal, const ZString& message, const ZString& explanation) {
  DialogRef alert = nullptr;
  if (CreateStandardAlert(kAlertStopAlert, message.GetCFString(), explanation.GetCFString(), nullptr,
                          &alert) == noErr) {
    DialogItemIndex hit = 0;
    RunStandardAlert(alert, nullptr, &hit);
  }
  if (fatal) ExitToShell();
  return true;
}

}  // namespace tarvo

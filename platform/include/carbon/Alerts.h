// Carbon stand-in: standard alerts. Nothing is shown; every alert is recorded (and printed to
// stderr when asked), and is dismissed at once. ExitToShell calls an exit hook that tests replace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFString.h"

typedef int16_t AlertType;
enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };

struct AlertStdCFStringAlertParamRec;
typedef struct __Dialog* DialogRef;
typedef void* ModalFilterUPP;
typedef int16_t DialogItemIndex;

OSStatus CreateStandardAlert(AlertType type, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Records the alert, disposes of it and answers the default button (1).
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP filter, DialogItemIndex* outItemHit);
// Marks the last recorded alert fatal and calls the exit hook (by default the process ends).
void ExitToShell();

// The recorder behind the alerts: what the headless host and the tests read.
namespace carbon {
struct RecordedAlert {
  int type = 0;
  std::string message;      // UTF-8
  std::string explanation;  // UTF-8
  bool fatal = false;
};
class AlertRecorder {
 public:
  static std::vector<RecordedAlert> Alerts();
  static void Clear();
  static void SetPrintToStderr(bool print);
  // The hook that ExitToShell calls; an empty function restores the default (exit status 1).
  static void SetExitHook(std::function<void()> hook);
};
}  // namespace carbon

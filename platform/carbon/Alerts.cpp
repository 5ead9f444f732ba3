/*
 * Records alerts instead of showing them. CreateStandardAlert packs the texts into a dialog;
 * RunStandardAlert copies it into the list, frees it and answers at once with item 1. ExitToShell
 * marks the newest record fatal and then runs the hook or ends the process. One lock guards the
 * list, the print setting and the hook.
 */
#include "carbon/Alerts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "carbon/AlertRecorder.h"

struct __Dialog {
  AlertType type;
  std::string message;
  std::string explanation;
};

namespace {
std::mutex gLock;
std::vector<carbon::RecordedAlert> gAlerts;
// Set and not "0": every alert is printed as it is recorded.
bool PrintWanted() {
  const char* setting = std::getenv("CANTOREL_PRINT_ALERTS");
  return setting && std::strcmp(setting, "0") != 0;
}
bool gPrint = PrintWanted();
std::function<void()> gExitHook;
}  // namespace

OSStatus CreateStandardAlert(AlertType type, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec*, DialogRef* outAlert) {
  if (!outAlert) return -50;  // paramErr
  *outAlert = new __Dialog{type, __CFStringToUTF8(error), __CFStringToUTF8(explanation)};
  return noErr;
}

OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP, DialogItemIndex* outItemHit) {
  if (!alert) return -50;
  {
    std::lock_guard<std::mutex> guard(gLock);
    gAlerts.push_back({alert->type, alert->message, alert->explanation, false});
    if (gPrint) std::fprintf(stderr, "alert: %s\n%s\n", alert->message.c_str(), alert->explanation.c_str());
  }
  // Running an alert uses it up: the reference is dangling afterwards and must not be run again.
  delete alert;
  if (outItemHit) *outItemHit = 1;
  return noErr;
}

void ExitToShell() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (!gAlerts.empty()) gAlerts.back().fatal = true;
    if (gPrint) std::fprintf(stderr, "fatal alert: ending the process\n");
    // Copied so that it can be called after the lock is released; a hook that calls AlertRecorder
    // would otherwise deadlock on gLock.
    hook = gExitHook;
  }
  // With a hook set, ExitToShell returns to its caller once the hook does, so the code after the
  // call goes on running.
  if (hook) {
    hook();
    return;
  }
  std::exit(EXIT_FAILURE);
}

namespace carbon {
std::vector<RecordedAlert> AlertRecorder::Alerts() {
  std::lock_guard<std::mutex> guard(gLock);
  return gAlerts;
}
void AlertRecorder::Clear() {
  std::lock_guard<std::mutex> guard(gLock);
  gAlerts.clear();
}
void AlertRecorder::SetPrintToStderr(bool print) {
  std::lock_guard<std::mutex> guard(gLock);
  gPrint = print;
}
void AlertRecorder::SetExitHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(gLock);
  gExitHook = std::move(hook);
}
}  // namespace carbon

// Carbon stand-in: standard alerts. Nothing is shown; every alert is recorded (and printed to
// stderr when asked), and is dismissed at once. ExitToShell calls an exit hook that tests replace.
// The recorder and the hook are carbon::AlertRecorder, a test control (carbon/AlertRecorder.h).
#pragma once

#include <cstdint>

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

// Carbon stand-in: the modal progress window that an application loads from a nib of its bundle: a
// message text, a progress bar and a Cancel button.
//
// Nothing is shown. A dialog keeps its text, its bar and whether it is visible, and records all of
// it for tests and the host program. The user is a script: each dialog made takes the next answer
// queued with carbon::ProgressScript, which says at which handling of its pending events the
// Cancel button is pressed; a dialog made with no answer queued is never cancelled. The bar pins
// its value to 0 ... maximum, as a Carbon control does.
//
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFBase.h"
#include "corefoundation/CFString.h"

typedef int32_t SInt32;
typedef struct __ProgressDialog* ProgressDialogRef;

// Loads the window of the nib `nibName` from the bundle registered as `bundleIdentifier` (the main
// bundle when null or empty); hidden, empty text, bar at 0 of maximum 100. paramErr, and no dialog,
// for a null nib name or out pointer.
OSStatus CreateProgressDialogFromNib(CFStringRef bundleIdentifier, CFStringRef nibName, ProgressDialogRef* outDialog);
OSStatus SetProgressDialogText(ProgressDialogRef dialog, CFStringRef text);
OSStatus SetProgressDialogMaximum(ProgressDialogRef dialog, SInt32 maximum);
OSStatus SetProgressDialogValue(ProgressDialogRef dialog, SInt32 value);
OSStatus ShowProgressDialog(ProgressDialogRef dialog);
OSStatus HideProgressDialog(ProgressDialogRef dialog);
// Delivers the events waiting for the dialog: a press of its Cancel button among them marks it
// cancelled.
OSStatus HandleProgressDialogEvents(ProgressDialogRef dialog);
// True once Cancel has been pressed.
Boolean IsProgressDialogCancelled(ProgressDialogRef dialog);
void DisposeProgressDialog(ProgressDialogRef dialog);

namespace carbon {

// What one dialog showed, from its creation to its disposal.
struct ProgressRecord {
  std::string bundleIdentifier;  // empty for the main bundle
  std::string nib;
  std::string text;  // UTF-8, as last set
  SInt32 maximum = 0;
  std::vector<SInt32> values;  // every value the bar was set to, pinned, in order
  int shown = 0;               // ShowProgressDialog calls
  int hidden = 0;              // HideProgressDialog calls
  bool visible = false;        // as it stands now
  int eventHandlings = 0;      // HandleProgressDialogEvents calls
  bool cancelled = false;
  bool disposed = false;
};

class ProgressScript {
 public:
  // The next dialog made is cancelled at its `handling`-th HandleProgressDialogEvents (from 1).
  static void CancelAt(int handling);
  // The next dialog made is never cancelled; keeps the answers of later dialogs in order.
  static void NeverCancel();
  static size_t Pending();
  // Every dialog since the last Clear, oldest first.
  static std::vector<ProgressRecord> Runs();
  // Forgets the queued answers and the recorded dialogs.
  static void Clear();
};

}  // namespace carbon

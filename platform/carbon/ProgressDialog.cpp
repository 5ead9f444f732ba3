/*
 * Plays a progress window without drawing one: creating a dialog takes the oldest queued answer
 * and starts a record, and the later calls write what the caller shows into that record. The
 * dialog and a process-wide list share the record, so it can still be read after the dialog is
 * disposed of. An answer has to be queued before the dialog it is meant for is created.
 */
#include "carbon/ProgressDialog.h"

#include <deque>
#include <memory>

struct __ProgressDialog {
  std::shared_ptr<carbon::ProgressRecord> record;  // shared with Records() until a Clear
  int cancelAt = 0;                                // the event handling at which Cancel is pressed; 0 for never
  SInt32 maximum = 100;
};

namespace {

// The scripted answers, one per dialog made: the handling that presses Cancel, or 0.
std::deque<int>& Answers() {
  // Never deleted, so the queue stays usable even by code that runs while static objects are
  // destroyed at exit.
  static auto* answers = new std::deque<int>;
  return *answers;
}

std::vector<std::shared_ptr<carbon::ProgressRecord>>& Records() {
  static auto* records = new std::vector<std::shared_ptr<carbon::ProgressRecord>>;
  return *records;
}

std::string UTF8(CFStringRef s) { return s ? __CFStringToUTF8(s) : std::string(); }

carbon::ProgressRecord& RecordOf(ProgressDialogRef dialog) { return *dialog->record; }

}  // namespace

OSStatus CreateProgressDialogFromNib(CFStringRef bundleIdentifier, CFStringRef nibName, ProgressDialogRef* outDialog) {
  if (!nibName || !outDialog) return paramErr;
  auto* dialog = new __ProgressDialog;
  // With CancelAt(2) and then NeverCancel() queued, the first dialog gets 2, the second 0, and a
  // third finds the queue empty and keeps its 0.
  if (!Answers().empty()) {
    dialog->cancelAt = Answers().front();
    Answers().pop_front();
  }
  dialog->record = std::make_shared<carbon::ProgressRecord>();
  dialog->record->bundleIdentifier = UTF8(bundleIdentifier);
  dialog->record->nib = UTF8(nibName);
  dialog->record->maximum = dialog->maximum;
  Records().push_back(dialog->record);
  *outDialog = dialog;
  return noErr;
}

OSStatus SetProgressDialogText(ProgressDialogRef dialog, CFStringRef text) {
  if (!dialog) return paramErr;
  RecordOf(dialog).text = UTF8(text);
  return noErr;
}

OSStatus SetProgressDialogMaximum(ProgressDialogRef dialog, SInt32 maximum) {
  if (!dialog || maximum < 0) return paramErr;
  // Kept twice: SetProgressDialogValue pins against the dialog's copy, and Runs() reports the
  // record's.
  dialog->maximum = maximum;
  RecordOf(dialog).maximum = maximum;
  return noErr;
}

OSStatus SetProgressDialogValue(ProgressDialogRef dialog, SInt32 value) {
  if (!dialog) return paramErr;
  if (value < 0) value = 0;
  // With a maximum of 100, -5 is recorded as 0 and 250 as 100; a repeated value is appended again.
  if (value > dialog->maximum) value = dialog->maximum;
  RecordOf(dialog).values.push_back(value);
  return noErr;
}

OSStatus ShowProgressDialog(ProgressDialogRef dialog) {
  if (!dialog) return paramErr;
  ++RecordOf(dialog).shown;
  RecordOf(dialog).visible = true;
  return noErr;
}

OSStatus HideProgressDialog(ProgressDialogRef dialog) {
  if (!dialog) return paramErr;
  ++RecordOf(dialog).hidden;
  RecordOf(dialog).visible = false;
  return noErr;
}

OSStatus HandleProgressDialogEvents(ProgressDialogRef dialog) {
  if (!dialog) return paramErr;
  carbon::ProgressRecord& record = RecordOf(dialog);
  // Counted before the comparison, so a cancelAt of 1 takes effect in the very first handling.
  ++record.eventHandlings;
  if (dialog->cancelAt > 0 && record.eventHandlings == dialog->cancelAt) record.cancelled = true;
  return noErr;
}

Boolean IsProgressDialogCancelled(ProgressDialogRef dialog) { return dialog && RecordOf(dialog).cancelled; }

void DisposeProgressDialog(ProgressDialogRef dialog) {
  if (!dialog) return;
  // The record is marked before the delete, as the handle is dead afterwards while the list may
  // still hold the record.
  RecordOf(dialog).disposed = true;
  RecordOf(dialog).visible = false;
  delete dialog;
}

namespace carbon {

void ProgressScript::CancelAt(int handling) { Answers().push_back(handling > 0 ? handling : 0); }

void ProgressScript::NeverCancel() { Answers().push_back(0); }

size_t ProgressScript::Pending() { return Answers().size(); }

std::vector<ProgressRecord> ProgressScript::Runs() {
  // Copies the records, so the result is a snapshot that later calls on an open dialog do not
  // change.
  std::vector<ProgressRecord> runs;
  for (const auto& record : Records()) runs.push_back(*record);
  return runs;
}

// A dialog still open keeps its own record, which is no longer listed.
void ProgressScript::Clear() {
  Answers().clear();
  Records().clear();
}

}  // namespace carbon

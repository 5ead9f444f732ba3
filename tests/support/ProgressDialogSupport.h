// What the progress dialogs made from nibs showed, and a person who presses their Cancel button.
#pragma once

#include <string>
#include <vector>

#include "carbon/DialogScript.h"
#include "carbon/NibWindows.h"
#include "carbon/Nibs.h"

namespace tarvo {
namespace test {

struct ProgressRecord {
  std::string bundleIdentifier;  // empty for the main bundle
  std::string nib;
  std::string text;  // the message ('qtpr' 1)
  SInt32 maximum = 0;  // of the bar ('qtpr' 2)
  std::vector<SInt32> values;  // every value the bar was set to, pinned, in order
  int shown = 0;
  int hidden = 0;
  bool visible = false;
  bool disposed = false;
};

// Every nib window with a progress bar since the last ClearProgressDialogs, oldest first.
inline std::vector<ProgressRecord> ProgressDialogs() {
  const OSType signature = 0x71747072;  // 'qtpr'
  std::vector<ProgressRecord> records;
  for (const carbon::NibWindowRecord& window : carbon::NibWindows()) {
    const carbon::NibControlRecord* bar = window.Control(signature, 2);
    if (!bar) continue;
    ProgressRecord record;
    record.bundleIdentifier = window.bundleIdentifier;
    record.nib = window.nib;
    if (const carbon::NibControlRecord* text = window.Control(signature, 1)) record.text = text->text;
    record.maximum = bar->maximum;
    record.values = bar->values;
    record.shown = window.shown;
    record.hidden = window.hidden;
    record.visible = window.visible;
    record.disposed = window.disposed;
    records.push_back(record);
  }
  return records;
}

// The person presses Cancel in the front dialog when events are dispatched for the `handling`-th
// time (from 1); each earlier dispatching finds nothing.
inline void CancelProgressAt(int handling) {
  for (int i = 1; i < handling; ++i) carbon::DialogScript::Wait();
  carbon::DialogScript::Press(kHICommandCancel);
}

inline void ClearProgressDialogs() {
  carbon::DialogScript::Clear();
  carbon::ClearNibWindows();
}

}  // namespace test
}  // namespace tarvo

// Carbon stand-in: the person at a modal dialog made from a nib, answered by a script.
//
// A nib dialog is a window that a person fills in: a text field and buttons that send commands.
// Nothing is shown here. The nib stand-in (carbon/Nibs.h) takes the answers queued with
// carbon::NibDialogScript, oldest first, as what the person does once its own queue of steps is
// used up: an answer may type a text into the focused field (replacing what it shows) and then
// sends one command, as a button does: 'ok  ' (Confirm), 'not!' (Cancel) or any other (Press). A
// modal run goes on taking answers until a command ends it; a run that finds no answer left ends,
// so a dialog that nobody answers never blocks its caller. Every run is recorded, for tests to read
// and for a host program to print. The nib can be marked missing: dialogs made while it is are
// made without a window.
//
// Texts are the bytes the dialog's client gives and takes, unchanged.
//
// Thread rule: any thread; the script takes its own lock. Dialogs run on the main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "carbon/CarbonTypes.h"

namespace carbon {

// One action of the person: optionally typing into the text field, then one command.
struct NibDialogAnswer {
  static constexpr OSType kCommandOK = 0x6F6B2020;      // 'ok  ', two blanks after "ok"
  static constexpr OSType kCommandCancel = 0x6E6F7421;  // 'not!'

  bool typesText = false;  // the field takes `text` before the command is sent
  std::string text;
  OSType command = 0;

  // 'ok  ' with the field as it stands.
  static NibDialogAnswer Confirm();
  // Types `text` into the field (the empty text clears it), then 'ok  '.
  static NibDialogAnswer Confirm(const std::string& text);
  // 'not!'.
  static NibDialogAnswer Cancel();
  // Any command, with the field as it stands.
  static NibDialogAnswer Press(OSType command);
};

// One modal run of a nib dialog.
struct NibDialogRun {
  std::string nibName;
  std::string bundleIdentifier;
  std::string offered;     // the field when the run began
  std::string entered;     // the field when the run ended
  bool confirmed = false;  // ended with 'ok  '
};

class NibDialogScript {
 public:
  static void Push(const NibDialogAnswer& answer);
  static size_t Pending();
  // Takes back the `count` answers queued last (all, when fewer are queued): the script that queued
  // them has ended, and no later dialog is to get them.
  static void Withdraw(size_t count);
  // The next answer, taken out of the queue; false when none is left.
  static bool Take(NibDialogAnswer& answer);

  static void Record(const NibDialogRun& run);
  // Every run since the last Clear, oldest first.
  static std::vector<NibDialogRun> Runs();

  // While set, dialogs are made without a window (their nib cannot be loaded).
  static void SetNibMissing(bool missing);
  static bool IsNibMissing();

  // Forgets the queued answers and the recorded runs; the nib is there again.
  static void Clear();
};

}  // namespace carbon

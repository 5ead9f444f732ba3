// MorwickNameScaleScript: the person at the custom-scale naming dialog, where no window is shown.
//
// The naming dialog (MorwickNameScaleDialog) is a nib window that a person fills in: a name field
// and two buttons. Headless, each modal run of the dialog takes the answers queued here, oldest
// first, as what the person does: an answer may type a name into the field (replacing what it
// shows) and then sends one command, as a button does: 'ok  ' (Confirm), 'not!' (Cancel) or one
// the dialog does not know (Press). The run goes on taking answers until a command ends it; a run
// that finds no answer left is cancelled, so a dialog that nobody answers never blocks its caller.
// Every run is recorded, for tests to read and for a host program to print.
//
// The nib can be marked missing: dialogs made while it is are made without a window.
//
// The answers and records live in this library: a program reaches them only where it links the
// product's code itself (tests; not a host that loads the bundle).
//
// Thread rule: any thread; the script takes its own lock. Dialogs run on the main thread.
#pragma once

#include <cstddef>
#include <vector>

#include "ZString.h"
#include "carbon/CarbonTypes.h"

namespace tarvo {

class MorwickNameScaleScript {
 public:
  // One action of the person: optionally typing into the name field, then one command.
  struct Answer {
    bool typesName = false;  // the field takes `name` before the command is sent
    ZString name;
    OSType command = 0;

    // 'ok  ' with the field as it stands.
    static Answer Confirm();
    // Types `name` into the field (the empty text clears it), then 'ok  '.
    static Answer Confirm(const ZString& name);
    // 'not!'.
    static Answer Cancel();
    // A command the naming dialog does not handle, with the field as it stands.
    static Answer Press(OSType command);
  };

  // One modal run of a naming dialog.
  struct Run {
    ZString nibName;
    ZString bundleIdentifier;
    ZString offered;   // the name field when the run began
    ZString entered;   // the name field when the run ended
    bool confirmed = false;  // ended with 'ok  '
  };

  static void Push(const Answer& answer);
  static size_t Pending();
  // The next answer, taken out of the queue; false when none is left.
  static bool Take(Answer& answer);

  static void Record(const Run& run);
  // Every run since the last Clear, oldest first.
  static std::vector<Run> Runs();

  // While set, dialogs are made without a window (their nib cannot be loaded).
  static void SetNibMissing(bool missing);
  static bool IsNibMissing();

  // Forgets the queued answers and the recorded runs; the nib is there again.
  static void Clear();
};

}  // namespace tarvo

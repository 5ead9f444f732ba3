// Carbon stand-in, test control: the person at the dialogs' modal loops (carbon/Nibs.h), as a
// queue of steps.
//
// A step is a command as a button sends it ('ok  ', 'not!' or any other; Press) or a wait (Wait).
// ReceiveNextEvent takes the next step: a command becomes a command-process event for the newest
// visible nib window (else the user focus window, else the application), a wait answers
// eventLoopTimedOutErr and is used up. When the steps run out, the answers of
// carbon::NibDialogScript (carbon/NibDialogScript.h) come next.
//
// Thread rule: main thread only.
#pragma once

#include <cstddef>

#include "carbon/Nibs.h"

namespace carbon {

class DialogScript {
 public:
  static void Press(UInt32 command);
  static void Wait();
  static size_t Pending();
  static void Clear();
};

}  // namespace carbon

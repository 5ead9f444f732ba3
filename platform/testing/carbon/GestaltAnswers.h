// Carbon stand-in, test control: the answers Gestalt gives (carbon/Gestalt.h), set by a test or a
// host program in place of the system's own, and a count of the questions asked.
//
// Thread rule: any thread.
#pragma once

#include "carbon/Gestalt.h"

namespace carbon {
class GestaltAnswers {
 public:
  // From now on the selector answers the value (noErr) or, with a non-zero error, fails with it
  // and leaves the response alone.
  static void Set(OSType selector, SInt32 value, OSErr error = noErr);
  static void Reset();                 // back to the system's own answers
  static int Calls(OSType selector);  // Gestalt calls for the selector since the last Reset
};
}  // namespace carbon

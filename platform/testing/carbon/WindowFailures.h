// Carbon stand-in, test control: failures that tests inject into the Window Manager stand-in
// (carbon/MacWindows.h), so that the framework's handling of a refused window call runs.
//
// The next call of the injected name (for instance "InvalWindowRect", "GetWindowAttributes")
// answers the status given and does nothing; each injection is used once. The stand-in takes the
// injection when the call is made.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <string>

#include "carbon/CarbonTypes.h"

namespace carbon {
void InjectFailure(const std::string& call, OSStatus status);
void ClearInjectedFailures();
// The stand-in's side: true, with the status, when an injection for the call is waiting; it is
// used up.
bool TakeInjectedFailure(const std::string& call, OSStatus* status);
}  // namespace carbon

// Carbon stand-in, test control: the Apple events that the system would send a stand-alone
// application (carbon/AppleEvents.h), sent by tests and the host programs instead.
//
// Each call builds the event, hands it to the handler installed for it on the calling thread and
// answers the handler's status, or errAEEventNotHandled when none is installed.
//
// Thread rule: the main thread, where the handlers are installed.
#pragma once

#include <string>
#include <vector>

#include "carbon/AppleEvents.h"

namespace carbon {

class AppleEventInjector {
 public:
  static OSErr OpenApplication();
  // The direct object is a list with one item per path, in order: an FSRef ('fsrf') for a path
  // that names an existing object, else the path's text ('TEXT'), which a handler cannot read as a
  // file reference.
  static OSErr OpenDocuments(const std::vector<std::string>& paths);
  static OSErr Quit();
  // Any event of the class and id, with the direct object when it is not null.
  static OSErr Send(AEEventClass eventClass, AEEventID eventID, const AEDesc* directObject);
  // Whether a handler is installed for the event.
  static bool IsInstalled(AEEventClass eventClass, AEEventID eventID);
  // Removes every handler (between tests).
  static void RemoveAllHandlers();
};

}  // namespace carbon

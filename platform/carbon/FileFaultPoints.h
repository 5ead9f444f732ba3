// Private to the stand-ins: the failures tests inject (carbon/FileFaults.h), for the file calls
// that live outside the File Manager stand-in (the steps of posix/FileReplacement.h).
#pragma once

#include "carbon/FileFaults.h"

namespace carbon {

// The status armed for this call, or noErr when it should run; a signal interrupting the call is
// raised here first.
OSErr InjectedFault(FileCall call);

}  // namespace carbon

// Carbon stand-in, test control: failures that tests inject into the File Manager stand-in
// (carbon/Files.h), so that the framework's error paths run on a healthy disk.
//
// An armed call lets `skip` calls pass, then answers `status` for the next `count` calls without
// doing anything; after that it works again. Clear disarms every call.
//
// Thread rule: any thread.
#pragma once

#include "carbon/Files.h"

namespace carbon {

enum class FileCall {
  kOpenFork,
  kCloseFork,
  kReadFork,
  kWriteFork,
  kGetForkSize,
  kSetForkSize,
  kSetForkPosition,
  kCreateFile,
  kDeleteObject,
  kRename,
  kExchangeObjects,
};

class FileFaults {
 public:
  static void Arm(FileCall call, OSErr status, int skip = 0, int count = 1);
  static void Clear();  // disarms every call
};

}  // namespace carbon

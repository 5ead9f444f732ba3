// Carbon stand-in, test control: failures that tests inject into the File Manager stand-in
// (carbon/Files.h) and into the steps of a file replacement (posix/FileReplacement.h), so that the
// framework's error paths run on a healthy disk. A step of a replacement answers the status as the
// system error it stands for (permErr: permission denied, dskFulErr: the disk is full, wPrErr: a
// read-only volume, fBsyErr: busy; any other an input/output error).
//
// An armed call lets `skip` calls pass, then answers `status` for the next `count` calls without
// doing anything; after that it works again. An interrupted call lets `skip` calls pass, then
// raises the signal once, before it runs (the process's handler decides what follows: a call that
// is still running afterwards goes on as usual). Clear disarms every call.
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
  kFlushFork,
  kGetForkSize,
  kSetForkSize,
  kSetForkPosition,
  kCreateFile,
  kDeleteObject,
  kRename,
  kExchangeObjects,
  kSetCatalogInfo,  // writing the Finder information (FSSetCatalogInfo)
  // The steps of a file replacement.
  kReplacementCreate,      // making its new file beside the target
  kReplacementFlush,       // flushing the new file to the disk
  kReplacementAttributes,  // giving it the earlier file's attributes and mode, or a new name's mode
  kReplacementRename,      // renaming it over the target
};

class FileFaults {
 public:
  static void Arm(FileCall call, OSErr status, int skip = 0, int count = 1);
  static void Interrupt(FileCall call, int signal, int skip = 0);
  static void Clear();  // disarms every call
};

}  // namespace carbon

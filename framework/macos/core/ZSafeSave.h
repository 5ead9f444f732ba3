// ZSafeSave: bytes written into the file a name leads to, whole or not at all, never replacing
// anything but an ordinary file. What the name leads to decides how:
//   a symbolic link         followed to its end (relative to the link's folder), which is written as
//                           below; the link stays as it is
//   an ordinary file, or nothing yet
//                           the bytes go to a new file beside the target, ".NAME.saving" in the
//                           target's folder, are flushed to the disk, and only then take the
//                           target's place: exchanged with the earlier file in one step, or
//                           renamed to the free name. Where the volume cannot exchange two files,
//                           the earlier file is moved aside (".NAME.old"), the new one moved in,
//                           and the earlier one removed last
//   a FIFO, a character device
//                           written in place (a FIFO waits for its reader); never replaced
//   anything else           refused: a folder, a block device, a socket
//
// Whatever fails, the target holds its earlier bytes or the new ones whole, and nothing is left
// beside it. A new file is never removed once the earlier one has left its name: should the new
// one fail to move in and the earlier one fail to go back, both are kept and the failure names
// them; an earlier file that cannot be removed once the new one is in stays as ".NAME.old" until
// the next save removes it. While the files beside the target exist, a signal that ends the process
// removes them or puts the earlier file back (ZSignalCleanup). An ordinary file written gets the
// chosen file's type (ZFile::GetFiletype), when it has one.
//
// Failures raise ZException -1: the messages of ZFile ("Problem changing file name", "Error
// writing data to file", "Unable to close file", "File move operation failed") and those below.
//
// Thread rule: one thread at a time per target; no locks of its own.
#pragma once

#include <boost/shared_ptr.hpp>

#include "carbon/Files.h"

namespace tarvo {

class ZFile;

class ZSafeSave {
 public:
  // Writes `count` bytes into what `file` names, as above. `file` is closed first.
  static void Write(const boost::shared_ptr<ZFile>& file, const void* bytes, UInt32 count);
};

}  // namespace tarvo

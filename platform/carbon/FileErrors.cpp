/*
 * Turns File Manager statuses back into errno values; a status without a case of its own becomes
 * EIO.
 */
#include <cerrno>

#include "carbon/Files.h"

namespace carbon {

int SystemErrorOf(OSErr status) {
  switch (status) {
    case noErr:
      return 0;
    case permErr:
      return EACCES;
    case dskFulErr:
      return ENOSPC;
    case wPrErr:
      return EROFS;
    case fBsyErr:
      return EBUSY;
    default:
      return EIO;
  }
}

}  // namespace carbon

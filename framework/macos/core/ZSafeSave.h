// ZSafeSave: bytes written into the file a name leads to, whole or not at all, never replacing
// anything but an ordinary file. The one safe save of the tree: the framework's preset files and
// the host programs' outputs both go through it. What the name leads to decides how:
//   a symbolic link         followed to its end (relative to the link's folder), which is written as
//                           below; the link stays as it is
//   an ordinary file, or nothing yet
//                           the bytes go to a new file of this save's own beside the target,
//                           ".NAME.saving-XXXXXX" in the target's folder, made exclusively (no
//                           other save, in this process or another, ever has that name), readable
//                           by no more than the earlier file is. Once written whole and flushed to
//                           the disk it gets the earlier file's mode, owner and group (the owner
//                           and group where the process may set them; a new name keeps the mode a
//                           new file of the process gets) and takes the target's place: exchanged with the earlier file in one step (or, when
//                           another save gave the free name a file meanwhile, with that one), or
//                           renamed to the free name. Where the volume cannot exchange two files,
//                           the earlier file is moved aside (".NAME.old-XXXXXX"), the new one moved
//                           in, and the earlier one removed last. A name too long to take the
//                           suffixes gives the hidden names a shortened stem.
//   a FIFO, a character device
//                           written in place (a FIFO waits for its reader); never replaced
//   anything else           refused: a folder, a block device, a socket
// An existing file, FIFO or device the process may not write is refused, as is a name whose folder
// is missing or takes no new file.
//
// Whatever fails, the target holds its earlier bytes or the new ones whole, and a save removes
// nothing but its own files: only the file it made exclusively, and only once it is sure that file
// is the one it wrote, is ever exchanged in. A new file is never removed once the earlier one has
// left its name: should the new one fail to move in and the earlier one fail to go back, both are
// kept and the failure names them; an earlier file that cannot be removed once the new one is in
// stays beside it. While the files beside the target exist, a signal that ends the process removes
// them or puts the earlier file back (ZSignalCleanup).
//
// Two ways to use it:
//   ZSafeSave::Write(file, bytes, count);               the whole save at once (the framework's)
// or, for a writer that streams its bytes (a host program's render):
//   ZSafeSave save(path);                               the new file made (or the FIFO found)
//   ... write WritePath() whole and close it ...        opened by the caller, never created
//   save.Commit();                                      flushed and put in place
// A ZSafeSave destroyed before Commit removes its new file.
//
// Failures raise ZException -1: the messages of ZFile ("Problem changing file name", "Error
// writing data to file", "Unable to close file", "File move operation failed"), each with the
// reason where one is known ("Error writing data to file: the disk is full."), and those below.
//
// Thread rule: one thread at a time per object; any number of saves of one name at once, in any
// number of threads or processes (the last to finish wins). No locks of its own.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "carbon/Files.h"

namespace tarvo {

class ZFile;
class ZSignalCleanup;

class ZSafeSave {
 public:
  // Writes `count` bytes into what `file` names, as above. `file` is closed first; an ordinary
  // file written gets the chosen file's type (ZFile::GetFiletype), when it has one.
  static void Write(const boost::shared_ptr<ZFile>& file, const void* bytes, UInt32 count);

  // Why a save to `path` would be refused before a byte is written (the links followed, what lies
  // at their end, the folder tried with a new file that is removed at once); empty when it would
  // not be. The message a save raises.
  static std::string Refusal(const std::string& path);

  // Finds what `path` leads to and makes the new file beside it (or finds the FIFO or device).
  explicit ZSafeSave(const std::string& path);
  // Removes the new file unless it was committed or must be kept (above).
  ~ZSafeSave();
  ZSafeSave(const ZSafeSave&) = delete;
  ZSafeSave& operator=(const ZSafeSave&) = delete;

  // Whether the bytes go straight to the target (a FIFO or a device) instead of a new file.
  bool WritesInPlace() const { return fNew.empty(); }
  // Where the caller writes: the new file (it exists, empty) or the FIFO or device itself.
  const std::string& WritePath() const { return fNew.empty() ? fTarget : fNew; }
  // Puts the new file, written whole and closed, in the target's place; nothing for a FIFO or a
  // device.
  void Commit();

 private:
  void MakeNewFile(const struct stat* earlier);
  void TakeEarlierOwnerAndMode();
  // Exchanges the new file with the ordinary file at the target.
  void Replace();
  void MoveAsideAndIn();

  std::string fTarget;  // the end of any links
  std::string fNew;     // this save's own file beside the target; empty when written in place
  dev_t fNewDevice = 0;  // the new file as it was made: a file at its name that is another is not it
  ino_t fNewInode = 0;
  std::unique_ptr<struct stat> fEarlier;      // the ordinary file found at the target; null for a new name
  std::unique_ptr<ZSignalCleanup> fCleanup;  // looks after fNew while it exists
  bool fDone = false;   // committed, or kept beside the target after a failure that names it
};

}  // namespace tarvo

// ZSafeSave: bytes written into the file a name leads to, whole or not at all, never replacing
// anything but an ordinary file. The framework's save, on the system's file replacement
// (posix/FileReplacement.h), which says what becomes of links, FIFOs and devices, what a replaced
// file keeps (its owner and group where the process may set them, its ACL, its extended
// attributes, its mode), what a new name gets, what is refused, and what becomes of the new file
// beside the target when a process ends before it is put in place: the next save of that name
// removes it. The framework's preset files and the host programs' outputs go through it. It takes
// no signal: a plug-in is a guest in its host's process.
//
// Two ways to use it:
//   ZSafeSave::Write(file, bytes, count);               the whole save at once (the framework's)
// or, for a writer that streams its bytes (a host program's render):
//   ZSafeSave save(path);                               the new file made (or the FIFO found)
//   ... write Descriptor() (or OpenInPlace()) whole ... never reached again by its name
//   save.Commit();                                      flushed and put in place
// A writer that has walked the name already (posix/PathWalk.h: the host programs walk each name
// a command names once) gives that walk's end beside the name, and the name is not walked again.
// A ZSafeSave destroyed before Commit removes its new file.
//
// Failures raise ZException -1: the messages of ZFile ("Problem changing file name", "Error
// writing data to file", "Unable to close file", "File move operation failed"), each with the
// reason where one is known ("Error writing data to file: the disk is full."), and those of the
// refusals and failures the replacement names ("A folder has that name.", "The file is a mount
// point: nothing can take its place.", ...). A name of a descriptor (/dev/stdout, /proc/self/fd/N)
// is refused with a message that names it as given: a save makes or replaces a file by its name,
// and a writer that means the descriptor writes through it itself.
//
// Thread rule: one thread at a time per object; any number of saves of one name at once, in any
// number of threads or processes (the last to finish wins). No locks of its own.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "carbon/Files.h"
#include "posix/FileReplacement.h"

namespace tarvo {

class ZFile;

class ZSafeSave {
 public:
  // Writes `count` bytes into what `file` names, as above. `file` is closed first; an ordinary
  // file written gets the chosen file's type (ZFile::GetFiletype), when it has one, before it takes
  // the name: a type that cannot be given fails the save ("The file's type could not be given to
  // the new file (...)"), and the earlier file stays.
  static void Write(const boost::shared_ptr<ZFile>& file, const void* bytes, UInt32 count);

  // Why a save to `path` would be refused before a byte is written (the links followed, what lies
  // at their end, the folder tried with a new file that is removed at once); empty when it would
  // not be. The message a save raises.
  static std::string Refusal(const std::string& path);
  // The same for a name `given` whose walk ended at `end`.
  static std::string Refusal(const std::string& given, const posix::PathEnd& end);

  // Finds what `path` leads to and makes the new file beside it (or finds the FIFO or device).
  explicit ZSafeSave(const std::string& path);
  // The same for a name `given` whose walk ended at `end`.
  ZSafeSave(const std::string& given, const posix::PathEnd& end);
  // Removes the new file unless it was committed.
  ~ZSafeSave() = default;
  ZSafeSave(const ZSafeSave&) = delete;
  ZSafeSave& operator=(const ZSafeSave&) = delete;

  // Whether the bytes go straight to the target (a FIFO or a device) instead of a new file.
  bool WritesInPlace() const { return fReplacement.InPlace(); }
  // The new file, open for reading and writing (owned here); -1 for a FIFO or a device.
  int Descriptor() const { return fReplacement.Descriptor(); }
  // Its folder (O_PATH, owned here) and its name there ("" for a FIFO or a device), for a caller
  // that removes it should a signal end the process.
  int Folder() const { return fReplacement.Folder(); }
  const std::string& NewName() const { return fReplacement.NewName(); }
  // The FIFO or device, opened as posix::FileReplacement::OpenInPlace opens it; owned by the caller.
  int OpenInPlace(int flags) const;
  // Puts the new file, written whole and closed by the caller, in the target's place; nothing for
  // a FIFO or a device.
  void Commit();

 private:
  std::string fPath;  // the name given, as the messages say it
  posix::FileReplacement fReplacement;
};

}  // namespace tarvo

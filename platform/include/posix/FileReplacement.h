// The one way the tree replaces a file: bytes written into the file a name leads to, whole or not
// at all. Not a Mac interface: the system service beneath the stand-ins, which the preferences
// stand-in, the framework's save (ZSafeSave) and through it every preset, render output and
// picture use. It lives in the platform library, the system library that a host program and every
// bundle it loads share, so one copy serves the process and nothing else is shared between them.
//
// What the name leads to decides how. The path is walked one name at a time (posix/PathWalk.h),
// once, and every symbolic link met is read and followed there, never by the system, however it
// was reached (a name of the path, its last name, a link inside the target of another link); what
// the walk ends at is then reached through the descriptors the walk holds, never by its path again:
//   a symbolic link         followed to its end (relative to the link's folder), which is written
//                           as below; the link stays as it is. More than 40 links on the way, as
//                           the system's own bound, are taken for a loop and refused
//   a name of a descriptor  refused: a walk that ends at one of /proc's links to what a process
//                           holds (/proc/PID/fd/N, which /dev/stdout, /dev/fd/N and links to them
//                           lead to; /proc/PID/exe, ...) ends at no file's name, and the link's text
//                           ("pipe:[N]", "/x.wav (deleted)", a path that may name another file by
//                           now) is never followed. A replacement makes and replaces files by their
//                           names; a caller that means the descriptor writes through it itself.
//                           Such a link with names after it is the folder the process holds
//                           (/proc/self/cwd/x.wav: x.wav in the current folder)
//   an ordinary file, or nothing yet
//                           the bytes go to a new file beside the target, ".NAME.saving-XXXXXX"
//                           in the target's folder, made exclusively and held by a lock (flock)
//                           for as long as this replacement lives. It is made readable and
//                           writable by this process's user alone, so that nobody reads the bytes
//                           the earlier file kept from them. Once written whole it is flushed to
//                           the disk, given what the earlier file had when the replacement began
//                           (its owner and group where the process may set them, its extended
//                           attributes but those the process may not read or set, its ACL always,
//                           its mode; a new name gets what a new file of the process gets there:
//                           the mode `newMode` less the umask, or the folder's default ACL) and
//                           renamed over the target in one step. An ACL that cannot be kept fails
//                           the replacement: the mode's group bits alone would give the owning
//                           group what the ACL kept from it. A group that cannot be kept (the
//                           process's user is not in it) gets nothing: the new file's group is
//                           then the process's, which the earlier file's group bits (or its ACL's
//                           entry for the owning group) would let in. The name gets the new file;
//                           other names (hard links) of the earlier file keep the earlier bytes.
//                           In a folder that others may write to, a file with other names
//                           keeps nothing of the earlier file: one of its names may be another
//                           user's link to a file shared with them, so it gets what a new name gets
//                           (no ACL of the earlier file's, nor one of the folder's default), and no
//                           more than the earlier file gave: the group's bits only where the group
//                           is the earlier file's and had them (by its ACL entry, where it has an
//                           ACL), the others' bits only where others had them. A private file stays
//                           private whatever the umask
//   a FIFO, a character device
//                           written in place by the caller (a FIFO waits for its reader); never
//                           replaced
// Refused before anything is made: a folder, a socket, a block device; a file the process may not
// write; a file that is a mount point, or one in a sticky folder that the process may not rename
// over (another user's); a file that is append-only or immutable, or one in a folder that is (an
// append-only folder takes a new file but lets none take a name, nor go again); a name whose
// folder is missing or takes no new file.
//
// Folders that others may write to (/tmp; one answer for every mode, posix/Trust.h: anyone may
// write to it, or its group with another user in it, or a user or group its ACL names, sticky or
// not): what someone else planted or renamed there leads no save to a file of their choosing.
// Whatever the system's own settings (fs.protected_symlinks, protected_fifos, protected_regular,
// protected_hardlinks), their strict rules hold here, and in such folders that are not sticky
// stricter ones: a symbolic link there is followed, wherever the walk meets it, only in a sticky
// folder and when it is root's, the process user's or the folder owner's (refused, Target() names
// it: in a folder that is not sticky anyone there may have moved any link to its name); an existing
// FIFO or file there is written only when it is root's, the process user's or the folder owner's,
// and its earlier mode and ACL are kept only when it has no other name. In such a folder that is
// not sticky no folder on the way is gone through either (kRenamableFolder): anyone there may have
// moved another to its name. The file replaced may stand there, whoever's folder it is: whoever may
// write there may remove it anyway. A process of root's is held to them too. Others are refused
// before anything is made.
//
// Leftovers: a process that ends without committing or abandoning (SIGKILL, a crash, a signal
// nobody handles) leaves its new file beside the target. Every replacement of a name first removes
// the new files of earlier replacements of that name whose lock it can take (their process is
// gone), and never one whose lock is held (a live replacement's).
//
// Names are bytes: any name the system accepts works, whatever its encoding.
//
// Thread rule: one thread at a time per object; any number of replacements of one name at once, in
// any number of threads or processes (the last to commit wins).
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "posix/PathWalk.h"

namespace posix {

class FileReplacement {
 public:
  FileReplacement() = default;
  // Abandon().
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Walks `path` (posix/PathWalk.h) and begins as below.
  bool Begin(const std::string& path, mode_t newMode = 0666);
  // Takes where a walk of the name ended, checks it as above, removes the leftovers of earlier
  // replacements of the name and makes the new file (or finds the FIFO or device), through the
  // descriptors the walk holds: the name is never walked again. `newMode` is the mode a new name is
  // made with, before the umask. False, with Failure() set, when refused.
  bool Begin(const PathEnd& end, mode_t newMode = 0666);
  // Whether the bytes go straight to the target (a FIFO or a device) instead of a new file.
  bool InPlace() const { return fInPlace; }
  // The end of the links, a path with no symbolic link in it; after a refused link (kPlantedLink,
  // kDescriptorLink), that link; after a missing folder (kNoFolder), a path in it.
  const std::string& Target() const { return fTarget; }
  // The new file's path, for messages and tests; the FIFO or device's when written in place.
  const std::string& WritePath() const { return fInPlace ? fTarget : fTemporary; }
  // A path the system resolves to the new file through its descriptor, walking no name (the
  // system's link /proc/self/fd/N), for a caller that writes it by a path: one too long for the
  // system, or a name changed meanwhile, does not matter. The new file's path where the system
  // shows no such links.
  std::string DescriptorPath() const;
  // The new file, open for reading and writing, locked; -1 for a FIFO or a device. Owned here.
  int Descriptor() const { return fDescriptor; }
  // The folder of the target and of the new file (O_PATH, owned here), and the new file's name in
  // it ("" for a FIFO or a device).
  int Folder() const { return fFolder; }
  const std::string& NewName() const { return fTemporaryName; }
  // Opens the FIFO or device written in place with `flags` (O_WRONLY, and O_NONBLOCK not to wait
  // for a FIFO's reader), through its folder and never through a link: the very one the walk found.
  // -1 with errno set when it cannot (ESTALE: the name holds another file by now). The caller owns
  // and closes it.
  int OpenInPlace(int flags) const;

  // Puts the new file, written whole (by any descriptor), in the target's place; nothing for a
  // FIFO or a device. `finish`, when given, is the caller's own last step on the new file (at
  // WritePath(), such as a file type kept in an attribute): it runs once the new file holds the
  // earlier file's owner, group and attributes, before it takes its mode and the name, and answers
  // 0 or the system's error number. False, with Failure() set, when it cannot (kFinish when
  // `finish` failed): the target is then as it was, and the new file is removed when the
  // replacement goes.
  bool Commit(const std::function<int()>& finish = nullptr);
  // Removes the new file unless it was committed; nothing for a FIFO or a device. Idempotent.
  void Abandon();

  const ReplaceFailure& Failure() const { return fFailure; }

 private:
  bool Fail(ReplaceError error, int number);
  void Reset(mode_t newMode);
  // The steps of Begin, in its order.
  bool Take(const PathEnd& end);
  bool RefuseWhatIsNoFile(const PathEnd& end);
  bool RefuseWhatOthersPlanted(const PathEnd& end);
  bool RefuseWhatMayNotBeWritten(const PathEnd& end);
  bool BeginInPlace();
  bool RefuseLockedFolder();
  bool RefuseWhatCannotBeReplaced(const PathEnd& end);
  bool ReadWhatTheNewFileKeeps(const PathEnd& end);
  bool MakeTemporary();
  // The steps of Commit.
  bool GiveEarlierOwnerAndAttributes();
  bool GiveMode();

  std::string fTarget;         // the end of any links: a path with no symbolic link in it
  int fFolder = -1;            // the target's folder (O_PATH, the walk's own, duplicated), through
                               // which it and the new file are reached
  std::string fFolderPath;     // its path; "" the current folder
  std::string fName;           // the target's name in it
  std::string fTemporary;      // the new file's path; empty when written in place or not begun
  std::string fTemporaryName;  // its name in the folder
  int fDescriptor = -1;        // the new file, locked while the replacement lives
  dev_t fDevice = 0;           // the new file as it was made: a file at its name that is another is not it
  ino_t fInode = 0;
  bool fTargetExists = false;
  struct stat fEarlier {};               // the ordinary file at the target, when fTargetExists; the
                                         // FIFO or device, when fInPlace
  bool fKeepsEarlier = false;            // the new file takes the earlier file's owner, attributes and mode
  mode_t fEarlierGroupAndOthers = 0;     // else: what the earlier file gave its owning group and others
  std::vector<std::string> fAttributes;  // its extended attributes, its ACL among them: name, value, ...
  mode_t fNewMode = 0666;
  mode_t fMode = 0;       // what the new file takes last, once its owner and attributes are given
  bool fInPlace = false;  // a FIFO or a device, written by the caller
  bool fCommitted = false;
  bool fDone = false;  // committed or abandoned: the new file is no longer this replacement's
  ReplaceFailure fFailure;
};

// Replaces what a walk ended at (PathWalk.h) with `bytes` whole, as a FileReplacement begun with
// that walk does: an ordinary file, or nothing yet, through a new file that takes the name once
// written whole (a new name with `newMode` less the umask); a FIFO or a device written in place,
// a FIFO without its reader not waited for. False when refused or not written, with `why` (when
// given) saying why in the programs' words: the walk's (Unreached: another user's planted link,
// ...), "it is a folder", "it is no ordinary file", "it is another user's, in a sticky folder that
// others may write to", "it names a descriptor, not a file", or the system's reason.
bool ReplaceWhole(const PathEnd& end, const std::string& bytes, mode_t newMode = 0666, std::string* why = nullptr);

}  // namespace posix

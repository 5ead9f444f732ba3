// PathWalk: where a name leads, found one name at a time. Not a Mac interface: the one resolver of
// every name the tree reads or writes, beneath the file replacement (posix/FileReplacement.h), the
// preferences and the host programs, which each walk a name once and take every answer about it
// (what it is, whether it is a descriptor, whether it is the same file as another, where it is
// saved) from that walk.
//
// The files the programs and the plug-in open, each by a name walked once here and then only
// through what the walk holds:
//   - the names a command is given, and those its script names: inputs and outputs of every host
//     program (IN, OUT, --preset, --load-chunk, --save-chunk, --pitch, pictures, --events, a
//     snapshot), and the signer's key, IN and OUT (the host programs' WalkedName.h, NamedFiles.h),
//     and the checker's resources (ReadWhole); the build's tools' files: the key generator's
//     folder, keys and source, the artwork's folder, pictures and contact sheet (what is read,
//     through ReadWhole; each written through the safe save: ReplaceWhole, FileReplacement.h);
//   - the file a script's dialog answers: Load Preset reads the very file the script's check
//     walked, Save Preset saves in the folder it walked (EventScriptPlayer.h), as every save
//     begins from a walk (FileReplacement.h);
//   - the bundles a host program loads (--bundle, --unit, --view, the build's own): the folder is
//     walked, its library walked from it and loaded through the descriptor that walk opened
//     (BundleCode.h);
//   - what a bundle's code reads of its own, for the loaded bundles and the main bundle: its
//     Info.ini, resources, pictures and fonts, each walked from the bundle folder's descriptor,
//     which the platform's bundle record holds, held to the trust rule (posix/Trust.h) and read
//     through the descriptor that walk opened (corefoundation/CFBundle.h: a resource's URL holds
//     it, and the File Manager, the picture provider and font activation read through it; an
//     activated font is read whole then);
//   - what a setting names: the resource key (CANTOREL_RESOURCE_KEY, held to the trust rule, then
//     ReadWhole: an ordinary file no longer than a key), the preferences (CANTOREL_PREFERENCES_DIR,
//     XDG_CONFIG_HOME, HOME), the temporary folder (TMPDIR).
// Reached by other names, by the rule of what they are:
//   - what a walk's descriptor stands for, by the system's link to it (/proc/self/fd/N, resolved
//     through the descriptor alone: DescriptorPath), where a call takes nothing but a path: a
//     save's new file, a dialog's answer, a scratch file, a bundle's resource, a loaded library;
//   - the system's own files, by their fixed names: /proc/self/..., the system's fonts, the
//     libraries the system's loader finds by their names.
//
// The system is never left to follow a symbolic link: each name is opened on its own beneath the
// folder reached so far (openat, O_PATH | O_NOFOLLOW), and a link met is read and its text walked in
// its place, however it was reached: a name of the path, a link at its end, a link inside the
// target of another link, at any depth. Every link met is held to the shared-folder rule before it
// is followed (posix/Trust.h, MayTakeIn): in a sticky folder that others may write to (/tmp), only
// root's links, the process user's and the folder owner's are followed, and in one that is not
// sticky none, whatever the system's own fs.protected_symlinks says; the first folder taken in such
// a folder that is not sticky is noted (PathEnd::renamable), and no save goes through it. The first name the walk takes
// that is neither root's nor the process user's, a folder on the way, a link or what it ends at, is
// noted (PathEnd::others): no code or key is taken through it (Trust.h); what it holds is read as
// any file is. At most kMostLinks links are followed, as the system's own bound, so that links that
// go round in a loop end. What the walk ends at is then reached through the descriptors the walk
// holds (OpenEnd), never by its path again: a link planted on the way after the walk changes
// nothing.
//
// A link in /proc's file system outside its root (/proc/PID/fd/N, which /dev/stdout and /dev/fd/N
// lead to; /proc/PID/cwd, exe, root, ns/...) stands for what a process holds, not for a name: its
// text only describes that ("pipe:[N]", "/x.wav (deleted)", "/memfd:x (deleted)", a path that may
// name another file by now) and is never walked. Met as the last name, such a link ends the walk:
// as this process's descriptor N where it is a number in this process's (or this thread's)
// descriptor folder, open or not, and as another link of /proc's anywhere else; a number spelled
// as the system spells it, so that "/dev/fd/01" and "/dev/fd/001" name nothing there. Met with
// names after it, or written as a folder ("/dev/fd/1/", "/proc/self/fd/1/."), it is taken as the
// system takes it, for the folder the process holds (the current folder of /proc/self/cwd/x.wav),
// opened through the link itself; a link there that is no folder leaves no folder to go on in.
// The links in /proc itself (self, thread-self) are ordinary and followed as text.
//
// Thread rule: any thread; a PathEnd is used by one thread at a time (several may read one).
#pragma once

#include <string>
#include <sys/stat.h>

#include "posix/Descriptor.h"

namespace posix {

// What stopped a walk (PathEnd::failure) or a replacement (FileReplacement.h), and the system's
// error number where one is known.
enum class ReplaceError {
  kNone,
  kNoName,             // the path is empty
  kUnreachable,        // the name cannot be looked up (error)
  kLinkUnreadable,     // a symbolic link on the way cannot be read (error)
  kLinkLoop,           // the links lead round in a loop
  kDescriptorLink,     // the path names a descriptor of this process (Target(): the system's link)
  kProcessLink,        // the path ends at another of /proc's links to what a process holds, no file's
                       // name (Target(): the link)
  kFolder,             // a folder has the name
  kNotAFile,           // neither a file, a FIFO nor a character device
  kNotWritable,        // the file may not be written (error)
  kMountPoint,         // the file is a mount point
  kStickyFolder,       // another user's file in a sticky folder that lets only its owner replace it
  kPlantedLink,        // another user's link in a folder others may write to (Target(): the link)
  kRenamableLink,      // a link of root's, the process user's or the folder owner's in a folder others
                       // may write to that is not sticky, where any of them may rename it (Target():
                       // the link)
  kRenamableFolder,    // a folder on the way to the target whose name is in such a folder
                       // (PathEnd::renamable; Target(): that folder)
  kPlantedFifo,        // another user's FIFO in a folder others may write to
  kPlantedFile,        // another user's file in a folder others may write to
  kAppendOnly,         // the file is append-only: nothing can take its name
  kImmutable,          // the file is immutable
  kFolderAppendOnly,   // the target's folder is append-only: no name in it can be replaced
  kFolderImmutable,    // the target's folder is immutable
  kNoFolder,           // the target's folder does not exist
  kFolderTakesNoFile,  // the new file cannot be made in the folder (error)
  kChanged,            // the new file was removed or replaced by someone else before it was committed
  kFlush,              // the new file cannot be flushed to the disk (error)
  kAttributes,         // the earlier file's ACL or an attribute cannot be read or given to the new one (error)
  kFinish,             // the caller's own last step on the new file failed (error)
  kReplace,            // the new file cannot take the target's name (error)
};

struct ReplaceFailure {
  ReplaceError error = ReplaceError::kNone;
  int number = 0;             // errno, 0 where none
  bool targetExists = false;  // whether an ordinary file was at the target when the replacement began
  // kPlantedLink, kRenamableLink, kPlantedFifo, kPlantedFile: what the folder that holds it is, in
  // the programs' words ("a sticky folder that anyone may write to": posix::SharedFolderWords)
  std::string sharedFolder;
  explicit operator bool() const { return error != ReplaceError::kNone; }
};

// How a walk ended.
enum class PathKind {
  kRefused,      // refused, or it could not go on: PathEnd::failure says why
  kNothing,      // nothing has the last name yet; its folder exists
  kFile,         // an ordinary file
  kStream,       // a FIFO or a character device
  kFolder,       // a folder ("x/..", "/", "/proc/self/cwd")
  kOther,        // a socket or a block device
  kDescriptor,   // this process's descriptor PathEnd::descriptor, open or not (/dev/stdout, /dev/fd/N)
  kProcessLink,  // another of /proc's links to what a process holds (/proc/self/exe, another process's
                 // descriptor): no name of a file
};

// Where a walk ended.
struct PathEnd {
  PathKind kind = PathKind::kRefused;
  ReplaceFailure failure;  // kRefused: why (kNoName for an empty path)
  // Where the walk ended: the folder path and the name. After a refusal, what it names: the link
  // refused (kPlantedLink, kRenamableLink), the path whose folder is missing (kNoFolder), the name
  // that could not be reached or read. For kDescriptor and kProcessLink, the system's link
  // (/proc/PID/fd/N).
  std::string path;
  // Every kind but kRefused and kDescriptor:
  Descriptor folder;       // the folder that holds the last name (O_PATH)
  std::string folderPath;  // that folder as a path with no symbolic link of a name in it (one of
                           // /proc's, followed as a folder, stays); "" the current folder
  std::string name;        // the last name in it; "." for a walk that ends in a folder
  // kFile, kStream, kFolder, kOther:
  Descriptor file;  // what has the name, opened as it is (O_PATH, a link not followed)
  // What it is, a link not followed. kDescriptor: what the descriptor referred to as the walk
  // ended; all 0 when it was not open. A descriptor open as a path alone (O_PATH, as every walk
  // holds its own) refers to nothing to read or write, and counts as not open: a number a program
  // was never given is not taken for one of the walks' own.
  struct stat status {};
  int descriptor = -1;  // kDescriptor: its number
  // kDescriptor, open: the system's text for what it referred to ("/x.wav", "pipe:[N]",
  // "/x.wav (deleted)"), read through the descriptor folder; a description, never walked here.
  std::string held;
  // The first name the walk took that is neither root's nor the process user's, a folder on the
  // way, a link or what the walk ended at, whatever came after it: its path (as the system gives
  // it, SystemPathOf; the walk's where the system gives none), what it is (othersStatus: its
  // owner, its kind), and what the folder that holds it is when others may write to it (othersIn,
  // posix::SharedFolderWords; empty when they may not). Empty when the walk took none (another
  // user's link in a folder others may write to is not taken: it is refused, kPlantedLink).
  std::string others;
  struct stat othersStatus {};
  std::string othersIn;
  // The first folder the walk took, on its way or at its end, whose name is in a folder that others
  // may write to and that is not sticky (posix::OthersMayRenameIn): anyone who may write there may
  // have moved another folder to that name. Its path; empty when the walk took none. A walk from
  // the folder another walk ended at (WalkPath(path, from)) takes it on for a relative path. What
  // is read through such a folder is read; nothing is saved through it (FileReplacement.h).
  std::string renamable;

  // Whether something has the name (kFile, kStream, kFolder, kOther).
  bool Exists() const { return bool(file); }
};

// Links followed before the walk counts as a loop, as the system's own limit.
const int kMostLinks = 40;

// The path of `name` in `folder` (a folder path as PathEnd gives it).
std::string Join(const std::string& folder, const std::string& name);

// Walks `path` as above. A refusal (kPlantedLink, kRenamableLink, kLinkLoop) or a walk that cannot
// go on (kNoName for an empty path, kNoFolder for a missing folder or a name on the way that is not
// one, kUnreachable, kLinkUnreadable) ends it as kRefused. A missing last name is no failure:
// kNothing.
PathEnd WalkPath(const std::string& path);
// Walks `path` as the name of a folder, as though a slash were written after it: for a name that
// stands for a folder whatever follows it (a tool's folder of keys or of pictures). One of /proc's
// links at its end (/proc/self/cwd, /dev/fd/N, or a link of the user's that leads to one) is then
// the folder the process holds, as it is with names after it; anything else that is no folder, and
// a missing name, is refused (kNoFolder).
PathEnd WalkFolder(const std::string& path);
// Walks `path` the same way from the folder the walk `from` ended at (kFolder), through its
// descriptor: what lies beneath a folder walked once (a bundle's library) is reached from that very
// folder, never through its name again. A relative path's names are taken beneath it, an absolute
// one's from the top; the paths of the end are joined to FolderPath(from). kRefused (kNoFolder)
// when `from` is no folder.
PathEnd WalkPath(const std::string& path, const PathEnd& from);
// The same from the folder `folder` holds (a descriptor of a folder that a walk found, kept by
// whoever holds it: a bundle's), `folderPath` its path as that walk found it.
PathEnd WalkPath(const std::string& path, int folder, const std::string& folderPath);
// The folder a walk ended at (kFolder) as a path: its folder path and name joined.
std::string FolderPath(const PathEnd& end);

// Whether a walk found nothing with a name of its path (kNothing, or a folder on the way missing),
// rather than something it refused or could not reach.
bool IsMissing(const PathEnd& end);

// Why a walk reached nothing to open, in the programs' words: the system's sentence for a name
// that is missing or cannot be reached ("No such file or directory"), and for another user's
// planted link "the symbolic link 'L' is another user's, in a sticky folder that anyone may write
// to; it is not followed" (the folder as ReplaceFailure::sharedFolder says), and for a link of
// root's, the user's or the folder owner's "the symbolic link 'L' is in a folder that others may
// write to and that is not sticky, where any of them may have given it that name; it is not
// followed"; empty when it reached a file, a folder, a descriptor or one of /proc's links. Every
// program and the plug-in refuse a name in these words.
std::string Unreached(const PathEnd& end);

// Why nothing is saved through the folder `folder` that a walk noted (PathEnd::renamable), in the
// programs' words: "the folder 'F' is in a folder that others may write to and that is not sticky,
// where any of them may have given it that name; nothing is saved through it (make 'H' sticky, or
// the user's own)", H the folder that holds it.
std::string RenamableFolderWords(const std::string& folder);

// Opens what a walk ended at (kFile, kStream, kFolder, kOther) with `flags`, through the folder
// that holds it and never through a link: the very file the walk found, or -1 with errno set, ESTALE
// when the name holds another file by now. Of /proc's links (kProcessLink), what the process holds,
// through the link as the system follows it; ENOENT for any other kind.
int OpenEnd(const PathEnd& end, int flags);
// The same for the name `name` in `folder` that held the file of status `found`.
int OpenFound(int folder, const std::string& name, const struct stat& found, int flags);
// Reads the ordinary file a walk ended at (kFile) whole, through OpenEnd, when it holds at most
// `most` bytes: for a file a program reads in one piece (a key, a bundle's identity, a resource).
// False when it cannot, with `why` (when given) saying so in the programs' words: the walk's
// (Unreached), "it is a folder", "it is no ordinary file" (a FIFO, a device such as /dev/zero, a
// descriptor's name: each could keep a reader waiting or never end), "it holds more than N bytes"
// (by the walk or as it is read), or the system's reason.
bool ReadWhole(const PathEnd& end, size_t most, std::string* bytes, std::string* why = nullptr);
// Reads what `descriptor` holds from where it stands to its end, when that is at most `most` bytes;
// false with `why` (when given) saying why not, as ReadWhole does.
bool ReadAll(int descriptor, size_t most, std::string* bytes, std::string* why = nullptr);

// The open descriptor whose link DescriptorPath gives as `path`, spelt as it spells it; -1 for any
// other path. For a call that takes nothing but a path, to tell a descriptor a walk holds from a
// name the system would walk.
int DescriptorOfPath(const std::string& path);

// Whether two walks ended at one file, by what it is, never by the names given: the same device and
// inode for what exists (for a descriptor's name, what it referred to as the walk ended), the same
// name in the same folder for a name nothing has yet.
bool SameEnd(const PathEnd& a, const PathEnd& b);

// Why what the walk `end` reached may not be trusted as code or as a key (posix/Trust.h): by rules
// 1 to 4 (posix::Untrusted of its descriptor and the folders above it), then for a name the walk
// took, by rule 5: "the symbolic link 'L' belongs to another user (uid N)". An ordinary file is
// asked through a descriptor open for reading where it may be opened. For a name nothing has yet
// (kNothing), its folder is asked; a walk that ended at no file or folder (refused, a descriptor's
// name, one of /proc's links) is not trusted. Empty when it may be trusted.
std::string Untrusted(const PathEnd& end);

// A folder made through a walk, which goes again when this goes (when it is still the one made, and
// empty) unless kept: a command that fails or is refused leaves no folder behind.
class MadeFolder {
 public:
  MadeFolder() = default;
  ~MadeFolder();
  MadeFolder(const MadeFolder&) = delete;
  MadeFolder& operator=(const MadeFolder&) = delete;
  // Makes the folder at the name the walk `place` found nothing at (kNothing), of mode `mode` less
  // the umask, through the folder the walk holds, never through its path. False, with errno set,
  // when it was not made here (EEXIST for any other kind of `place`).
  bool Make(const PathEnd& place, mode_t mode);
  void Keep() { fMade = false; }

 private:
  Descriptor fFolder;  // the folder it was made in
  std::string fName;
  struct stat fStatus {};
  bool fMade = false;
};

// Makes the folder `path` and every folder above it that is missing (mode `mode` less the umask),
// walking the path as a replacement does, so that no link planted on the way leads a folder
// elsewhere. False, with errno set, when a link on the way is refused (EACCES), something else has
// one of the names (ENOTDIR) or a folder cannot be made.
bool MakeFolders(const std::string& path, mode_t mode);

}  // namespace posix

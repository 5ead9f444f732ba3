#include "posix/PathWalk.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "posix/Trust.h"

namespace posix {

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool SameEnd(const PathEnd& a, const PathEnd& b) {
  const auto held = [](const PathEnd& end) {
    return end.Exists() || (end.kind == PathKind::kDescriptor && end.status.st_mode != 0);
  };
  if (held(a) || held(b)) return held(a) && held(b) && SameFile(a.status, b.status);
  struct stat aFolder, bFolder;
  return a.kind == PathKind::kNothing && b.kind == PathKind::kNothing && a.name == b.name &&
         fstat(a.folder.Get(), &aFolder) == 0 && fstat(b.folder.Get(), &bFolder) == 0 && SameFile(aFolder, bFolder);
}

MadeFolder::~MadeFolder() {
  struct stat now;
  if (fMade && fstatat(fFolder.Get(), fName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, fStatus))
    unlinkat(fFolder.Get(), fName.c_str(), AT_REMOVEDIR);
}

bool MadeFolder::Make(const PathEnd& place, mode_t mode) {
  if (place.kind != PathKind::kNothing) {
    errno = EEXIST;
    return false;
  }
  fFolder.Reset(fcntl(place.folder.Get(), F_DUPFD_CLOEXEC, 0));
  fName = place.name;
  fMade = fFolder && mkdirat(fFolder.Get(), fName.c_str(), mode) == 0 &&
          fstatat(fFolder.Get(), fName.c_str(), &fStatus, AT_SYMLINK_NOFOLLOW) == 0;
  return fMade;
}

int OpenFound(int folder, const std::string& name, const struct stat& found, int flags) {
  // Looked at first, so that another FIFO in its place is not waited on for a reader.
  struct stat status;
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !SameFile(status, found)) {
    errno = ESTALE;
    return -1;
  }
  int opened;
  do
    opened = openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  while (opened < 0 && errno == EINTR);
  if (opened < 0 || (fstat(opened, &status) == 0 && SameFile(status, found))) return opened;
  close(opened);
  errno = ESTALE;
  return -1;
}

int OpenEnd(const PathEnd& end, int flags) {
  if (end.kind == PathKind::kProcessLink) {
    // The system follows such a link to what the process holds, never by its text.
    int opened;
    do
      opened = openat(end.folder.Get(), end.name.c_str(), flags | O_CLOEXEC);
    while (opened < 0 && errno == EINTR);
    return opened;
  }
  if (!end.Exists()) {
    errno = ENOENT;
    return -1;
  }
  return OpenFound(end.folder.Get(), end.name, end.status, flags);
}

namespace {
std::string MoreThan(size_t most) { return "it holds more than " + std::to_string(most) + " bytes"; }
}  // namespace

bool ReadAll(int descriptor, size_t most, std::string* bytes, std::string* why) {
  bytes->clear();
  // One byte past the bound tells a file longer than it.
  std::vector<char> read(most + 1);
  size_t held = 0;
  std::string reason;
  for (;;) {
    const ssize_t got = ::read(descriptor, read.data() + held, read.size() - held);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) reason = Reason(errno);
    if (got <= 0) break;
    held += size_t(got);
    if (held > most) {
      reason = MoreThan(most);
      break;
    }
  }
  if (why) *why = reason;
  if (!reason.empty()) return false;
  bytes->assign(read.data(), held);
  return true;
}

bool ReadWhole(const PathEnd& end, size_t most, std::string* bytes, std::string* why) {
  bytes->clear();
  std::string reason = Unreached(end);
  if (reason.empty() && end.kind != PathKind::kFile)
    reason = end.kind == PathKind::kFolder ? "it is a folder" : "it is no ordinary file";
  if (reason.empty() && (end.status.st_size < 0 || size_t(end.status.st_size) > most)) reason = MoreThan(most);
  const Descriptor file(reason.empty() ? OpenEnd(end, O_RDONLY | O_NONBLOCK | O_NOCTTY) : -1);
  if (reason.empty() && !file) reason = Reason(errno);
  if (reason.empty()) return ReadAll(file.Get(), most, bytes, why);
  if (why) *why = reason;
  return false;
}

namespace {

const int kOpenName = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// The walk so far: the folder reached, its path, and the names still to go, first first.
struct Walk {
  Descriptor folder;
  std::string folderPath;
  bool throughProcess = false;  // the folder path passes through one of /proc's links: ".." is written out
  std::deque<std::string> rest;
  bool mustBeFolder = false;  // the last name was written with a slash after it
  int links = 0;
};

// Puts the names of `text` before those still to go; an absolute text starts again at the top.
// False with errno set when the top cannot be opened.
bool Take(const std::string& text, Walk& walk) {
  std::vector<std::string> names;
  for (size_t at = 0; at <= text.size();) {
    const size_t slash = std::min(text.find('/', at), text.size());
    const std::string name = text.substr(at, slash - at);
    if (!name.empty() && name != ".") names.push_back(name);
    at = slash + 1;
  }
  // A text whose last part is empty or "." ("x/", "x/.") names a folder.
  const std::string lastPart = text.substr(text.rfind('/') + 1);
  if (walk.rest.empty() && !names.empty() && (lastPart.empty() || lastPart == ".")) walk.mustBeFolder = true;
  walk.rest.insert(walk.rest.begin(), names.begin(), names.end());
  if (text.empty() || text[0] != '/') return true;
  walk.folder.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  walk.folderPath = "/";
  walk.throughProcess = false;
  return bool(walk.folder);
}

// The path of the folder above the folder reached.
std::string Above(const Walk& walk) {
  const std::string& folder = walk.folderPath;
  if (folder == "/") return folder;
  if (walk.throughProcess || folder.empty() || folder == ".." ||
      (folder.size() > 2 && folder.compare(folder.size() - 3, 3, "/..") == 0))
    return Join(folder, "..");
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
}

// `name` and every name after it, as a path from the folder reached.
std::string WithRest(const Walk& walk, const std::string& name) {
  std::string path = Join(walk.folderPath, name);
  for (const std::string& next : walk.rest) path = Join(path, next);
  return path;
}

// What one name did to the walk.
enum class Step { kOn, kEnded };

Step Stop(ReplaceError error, int number, const std::string& path, PathEnd& end) {
  end.kind = PathKind::kRefused;
  end.failure = {error, number, false, std::string()};
  end.path = path;
  return Step::kEnded;
}

// Ends the walk at `name` in the folder reached, as `kind`.
Step End(Walk& walk, const std::string& name, PathKind kind, PathEnd& end) {
  end.kind = kind;
  end.path = Join(walk.folderPath, name);
  if (kind == PathKind::kDescriptor) return Step::kEnded;
  end.folder = std::move(walk.folder);
  end.folderPath = walk.folderPath;
  end.name = name;
  return Step::kEnded;
}

// The kind of what has a name, by its status.
PathKind KindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return PathKind::kFile;
  if (S_ISDIR(status.st_mode)) return PathKind::kFolder;
  if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return PathKind::kStream;
  return PathKind::kOther;
}

// The inode of the root of every mount of /proc's file system. Its links (self, thread-self,
// mounts, net) are ordinary: their text is a name in /proc, which the system follows as text.
const ino_t kProcRoot = 1;

// Whether the folder reached is in /proc's file system outside its root, where every link is one
// of the system's links to what a process holds (/proc/PID/fd/N, /proc/PID/task/TID/fd/N, cwd,
// root, exe, map_files/..., ns/...), its text no path. Told by where the link is, not by what it
// says.
bool InProcess(const Walk& walk) {
  struct stat folder;
  struct statfs system;
  return fstatfs(walk.folder.Get(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC &&
         fstat(walk.folder.Get(), &folder) == 0 && folder.st_ino != kProcRoot;
}

// A descriptor's number as the system names its link: decimal digits without a leading zero (the
// system has no "01" or "001" in a descriptor folder).
bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether the folder reached is this process's descriptor folder (/proc/PID/fd, or a thread's
// /proc/PID/task/TID/fd), however it was reached. Asked of the folder itself: a pipe just made is
// this process's alone, so only its own descriptor folder has a link of the pipe's number
// that leads to the pipe.
bool IsOwnDescriptorFolder(const Walk& walk) {
  int ends[2];
  if (!InProcess(walk) || pipe2(ends, O_CLOEXEC) != 0) return false;
  struct stat made, named;
  const bool own = fstat(ends[0], &made) == 0 &&
                   fstatat(walk.folder.Get(), std::to_string(ends[0]).c_str(), &named, 0) == 0 && SameFile(named, made);
  close(ends[0]);
  close(ends[1]);
  return own;
}

// Notes `name`, of status `status` in the folder reached, as the first name the walk took that is
// neither root's nor the process user's (rule 5 of posix/Trust.h), when it is one.
void NoteOthers(const Walk& walk, const std::string& name, const Descriptor& taken, const struct stat& status,
                PathEnd& end) {
  struct stat folder;
  if (!end.others.empty() || IsRootsOrUsers(status.st_uid)) return;
  end.others = SystemPathOf(taken.Get());
  if (end.others.empty()) end.others = Join(walk.folderPath, name);
  end.othersStatus = status;
  if (fstat(walk.folder.Get(), &folder) == 0 && OthersMayWrite(walk.folder.Get(), folder))
    end.othersIn = SharedFolderWords(folder, true);
}

// Notes the folder `name` in the folder reached as the first folder the walk took whose name anyone
// who may write where it is may have given it (rule 6 of posix/Trust.h), when it is one.
void NoteRenamable(const Walk& walk, const std::string& name, PathEnd& end) {
  struct stat folder;
  if (end.renamable.empty() && fstat(walk.folder.Get(), &folder) == 0 && OthersMayRenameIn(walk.folder.Get(), folder))
    end.renamable = Join(walk.folderPath, name);
}

// Follows the link `name`, opened as `link` and of status `status`, in the folder reached: checked
// by the shared-folder rule and the bound, then its text takes its place among the names to go.
Step Follow(Walk& walk, const std::string& name, const Descriptor& link, const struct stat& status, PathEnd& end) {
  const std::string path = Join(walk.folderPath, name);
  struct stat folder;
  if (fstat(walk.folder.Get(), &folder) != 0) return Stop(ReplaceError::kUnreachable, errno, path, end);
  const Taking taking = MayTakeIn(walk.folder.Get(), folder, status);
  if (taking != Taking::kTaken) {
    Stop(taking == Taking::kRenamable ? ReplaceError::kRenamableLink : ReplaceError::kPlantedLink, EACCES, path, end);
    end.failure.sharedFolder = SharedFolderWords(folder, true);
    return Step::kEnded;
  }
  NoteOthers(walk, name, link, status, end);
  if (++walk.links > kMostLinks) return Stop(ReplaceError::kLinkLoop, ELOOP, path, end);
  std::vector<char> text(PATH_MAX);
  const ssize_t length = readlinkat(link.Get(), "", text.data(), text.size());
  // A text that fills the room may have been cut: longer than any path the system takes.
  if (length <= 0 || size_t(length) == text.size())
    return Stop(ReplaceError::kLinkUnreadable, length < 0 ? errno : ENAMETOOLONG, path, end);
  if (!Take(std::string(text.data(), size_t(length)), walk)) return Stop(ReplaceError::kUnreachable, errno, "/", end);
  return Step::kOn;
}

// One of /proc's links with names after it: the folder the process holds, through the link.
Step EnterProcessFolder(Walk& walk, const std::string& name, const std::string& needing, PathEnd& end) {
  const std::string path = Join(walk.folderPath, name);
  if (++walk.links > kMostLinks) return Stop(ReplaceError::kLinkLoop, ELOOP, path, end);
  Descriptor folder(openat(walk.folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder)
    return errno == ENOTDIR || errno == ENOENT ? Stop(ReplaceError::kNoFolder, errno, needing, end)
                                               : Stop(ReplaceError::kUnreachable, errno, path, end);
  walk.folder = std::move(folder);
  walk.folderPath = path;
  walk.throughProcess = true;
  return Step::kOn;
}

// "..": the folder above the folder reached.
Step Up(Walk& walk, PathEnd& end) {
  walk.folder.Reset(openat(walk.folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  walk.folderPath = Above(walk);
  if (!walk.folder) return Stop(ReplaceError::kUnreachable, errno, walk.folderPath, end);
  return Step::kOn;
}

// The name `name`, opened beneath the folder reached: a folder on the way becomes the folder
// reached, a link is followed, and the last name (or nothing there) ends the walk.
Step Enter(Walk& walk, const std::string& name, PathEnd& end) {
  const bool last = walk.rest.empty();
  // For a missing folder: the path it is missing from, a folder's own path ending in a slash.
  const auto needing = [&] { return WithRest(walk, name) + (last ? "/" : ""); };
  // Written as a folder ("1/", "1/."), the name is the folder the descriptor holds, as the system
  // takes it: no folder, for a descriptor of anything else.
  if (last && !walk.mustBeFolder && IsNumber(name) && IsOwnDescriptorFolder(walk)) {
    end.descriptor = std::stoi(name);
    const int flags = fcntl(end.descriptor, F_GETFL);
    if (flags < 0 || (flags & O_PATH) == O_PATH || fstat(end.descriptor, &end.status) != 0) end.status = {};
    std::vector<char> text(PATH_MAX);
    const ssize_t length = end.status.st_mode ? readlinkat(walk.folder.Get(), name.c_str(), text.data(), text.size()) : -1;
    if (length > 0 && size_t(length) < text.size()) end.held.assign(text.data(), size_t(length));
    return End(walk, name, PathKind::kDescriptor, end);
  }
  Descriptor next(openat(walk.folder.Get(), name.c_str(), kOpenName));
  struct stat status;
  if (!next || fstat(next.Get(), &status) != 0) {
    if (errno == ENOENT && last && !walk.mustBeFolder) return End(walk, name, PathKind::kNothing, end);
    if (errno == ENOENT || errno == ENOTDIR) return Stop(ReplaceError::kNoFolder, errno, needing(), end);
    return Stop(ReplaceError::kUnreachable, errno, Join(walk.folderPath, name), end);
  }
  if (S_ISLNK(status.st_mode) && InProcess(walk))
    return last && !walk.mustBeFolder ? End(walk, name, PathKind::kProcessLink, end)
                                      : EnterProcessFolder(walk, name, needing(), end);
  if (S_ISLNK(status.st_mode)) return Follow(walk, name, next, status, end);
  NoteOthers(walk, name, next, status, end);
  if (S_ISDIR(status.st_mode)) NoteRenamable(walk, name, end);
  if (!S_ISDIR(status.st_mode) && (!last || walk.mustBeFolder))
    return Stop(ReplaceError::kNoFolder, ENOTDIR, needing(), end);
  if (last) {
    end.status = status;
    end.file = std::move(next);
    return End(walk, name, KindOf(status), end);
  }
  walk.folder = std::move(next);
  walk.folderPath = Join(walk.folderPath, name);
  return Step::kOn;
}

// Walks the names of `path` from the folder `walk` holds, to their end.
PathEnd WalkOn(Walk& walk, const std::string& path) {
  PathEnd end;
  if (path.empty()) {
    Stop(ReplaceError::kNoName, 0, path, end);
    return end;
  }
  if (!walk.folder || !Take(path, walk)) {
    Stop(ReplaceError::kUnreachable, errno, path, end);
    return end;
  }
  while (!walk.rest.empty()) {
    const std::string name = walk.rest.front();
    walk.rest.pop_front();
    if ((name == ".." ? Up(walk, end) : Enter(walk, name, end)) == Step::kEnded) return end;
  }
  // The path ends in a folder ("/", "x/..", "/proc/self/cwd/").
  end.file.Reset(fcntl(walk.folder.Get(), F_DUPFD_CLOEXEC, 0));
  if (!end.file || fstat(end.file.Get(), &end.status) != 0) {
    Stop(ReplaceError::kUnreachable, errno, path, end);
    end.file.Reset();
    return end;
  }
  End(walk, ".", PathKind::kFolder, end);
  return end;
}

}  // namespace

PathEnd WalkPath(const std::string& path) {
  Walk walk;
  walk.folder.Reset(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return WalkOn(walk, path);
}

PathEnd WalkFolder(const std::string& path) {
  return WalkPath(path.empty() || path.back() == '/' ? path : path + "/");
}

PathEnd WalkPath(const std::string& path, const PathEnd& from) {
  if (from.kind != PathKind::kFolder) {
    PathEnd end;
    Stop(ReplaceError::kNoFolder, ENOTDIR, Join(from.path, path), end);
    return end;
  }
  PathEnd end = WalkPath(path, from.file.Get(), FolderPath(from));
  // A name taken beneath a folder whose own name anyone may have given it is taken through it.
  if (!from.renamable.empty() && !path.empty() && path[0] != '/') end.renamable = from.renamable;
  return end;
}

PathEnd WalkPath(const std::string& path, int folder, const std::string& folderPath) {
  Walk walk;
  walk.folder.Reset(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  walk.folderPath = folderPath;
  return WalkOn(walk, path);
}

bool IsMissing(const PathEnd& end) {
  return end.kind == PathKind::kNothing ||
         (end.kind == PathKind::kRefused && end.failure.error == ReplaceError::kNoFolder);
}

int DescriptorOfPath(const std::string& path) {
  const std::string folder = DescriptorPath(0);  // "/proc/self/fd/0"
  const size_t named = folder.size() - 1;         // where a descriptor's number starts
  if (folder.empty() || path.compare(0, named, folder, 0, named) != 0 || !IsNumber(path.substr(named))) return -1;
  const int descriptor = std::stoi(path.substr(named));
  return fcntl(descriptor, F_GETFD) >= 0 ? descriptor : -1;
}

std::string FolderPath(const PathEnd& end) { return end.name == "." ? end.folderPath : Join(end.folderPath, end.name); }

std::string Unreached(const PathEnd& end) {
  if (end.kind == PathKind::kNothing) return Reason(ENOENT);
  if (end.kind != PathKind::kRefused) return std::string();
  if (end.failure.error == ReplaceError::kPlantedLink)
    return "the symbolic link '" + end.path + "' is another user's, in " + end.failure.sharedFolder +
           "; it is not followed";
  if (end.failure.error == ReplaceError::kRenamableLink)
    return "the symbolic link '" + end.path + "' is in " + end.failure.sharedFolder +
           " and that is not sticky, where any of them may have given it that name; it is not followed";
  return Reason(end.failure.number ? end.failure.number : ENOENT);
}

std::string RenamableFolderWords(const std::string& folder) {
  const size_t slash = folder.rfind('/');
  const std::string holder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  return "the folder '" + folder +
         "' is in a folder that others may write to and that is not sticky, where any of them may have given it "
         "that name; nothing is saved through it (make '" +
         holder + "' sticky, or the user's own)";
}

std::string Untrusted(const PathEnd& end) {
  // What is judged first: what the walk reached, or the folder a name nothing has yet would be in.
  const std::string folderPath = end.folderPath.empty() ? "." : end.folderPath;
  std::string found;
  switch (end.kind) {
    case PathKind::kFile:
    case PathKind::kStream:
    case PathKind::kFolder:
    case PathKind::kOther: {
      // An ordinary file is asked through a descriptor open for reading where it may be opened, so
      // that its ACL is read through it (the walk's own holds a path alone, Trust.h).
      const Descriptor readable(end.kind == PathKind::kFile ? OpenEnd(end, O_RDONLY | O_NONBLOCK | O_NOCTTY) : -1);
      const std::string reached = end.kind == PathKind::kFolder ? FolderPath(end) : end.path;
      found = Untrusted(readable ? readable.Get() : end.file.Get(), reached.empty() ? "." : reached, end.folder.Get(),
                        folderPath);
      break;
    }
    case PathKind::kNothing:
      found = Untrusted(end.folder.Get(), folderPath, -1, std::string());
      break;
    default:
      return "'" + end.path + "' leads to no file or folder";
  }
  if (!found.empty() || end.others.empty()) return found;
  return BelongsToAnother(end.othersStatus, end.others, end.othersIn);
}

bool MakeFolders(const std::string& path, mode_t mode) {
  // Mostly the folder is there already.
  if (WalkPath(path).kind == PathKind::kFolder) return true;
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const PathEnd end = WalkPath(path.substr(0, at));
    if (end.kind == PathKind::kRefused) {
      errno = end.failure.number ? end.failure.number : ENOENT;
      return false;
    }
    if (end.kind != PathKind::kNothing && end.kind != PathKind::kFolder) {
      errno = ENOTDIR;
      return false;
    }
    if (end.kind == PathKind::kNothing && mkdirat(end.folder.Get(), end.name.c_str(), mode) != 0 && errno != EEXIST)
      return false;
  }
  return true;
}

}  // namespace posix

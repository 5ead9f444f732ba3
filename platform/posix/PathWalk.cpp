#include "posix/PathWalk.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace posix {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int Descriptor::Release() {
  const int descriptor = fDescriptor;
  fDescriptor = -1;
  return descriptor;
}

void Descriptor::Reset(int descriptor) {
  if (fDescriptor >= 0) close(fDescriptor);
  fDescriptor = descriptor;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool MayFollowIn(const struct stat& folder, const struct stat& link) {
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

namespace {

const int kOpenName = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// The walk so far: the folder reached, its path, and the names still to go, first first.
struct Walk {
  Descriptor folder;
  std::string folderPath;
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
  return bool(walk.folder);
}

// The path of the folder above `folder` (a path with no link in it).
std::string Above(const std::string& folder) {
  if (folder == "/") return folder;
  if (folder.empty() || folder == ".." || (folder.size() > 2 && folder.compare(folder.size() - 3, 3, "/..") == 0))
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

bool Refuse(ReplaceError error, int number, const std::string& path, PathEnd& end, ReplaceFailure& failure) {
  failure = {error, number};
  end.path = path;
  return false;
}

// The inode of the root of every mount of /proc's file system. Its links (self, thread-self,
// mounts, net) are ordinary: their text is a name in /proc, which the system follows as text.
const ino_t kProcRoot = 1;

// Whether a link in a folder of status `folder` on a file system of status `system` is one of the
// system's links to what a process holds: any link in /proc's file system outside its root
// (/proc/PID/fd/N, /proc/PID/task/TID/fd/N, cwd, root, exe, map_files/..., ns/...). The system
// follows such a link to the open file itself, never by its text, which only describes it
// ("pipe:[123]", "/x.wav (deleted)", "/memfd:x (deleted)", or a path that may since name another
// file): its text is no path to walk. Told by where the link is, not by what it says.
bool IsDescriptorLink(const struct statfs& system, const struct stat& folder) {
  return system.f_type == PROC_SUPER_MAGIC && folder.st_ino != kProcRoot;
}

// Follows the link `name`, opened as `link` and of status `status`, in the folder reached: checked
// by the sticky-folder rule and the bound, then its text takes its place among the names to go. A
// link to what a process holds (IsDescriptorLink) is refused, wherever the walk meets it. False
// with `failure` set when the link is refused.
bool Follow(Walk& walk, const std::string& name, const Descriptor& link, const struct stat& status, PathEnd& end,
            ReplaceFailure& failure) {
  const std::string path = Join(walk.folderPath, name);
  struct stat folder;
  struct statfs system;
  if (fstat(walk.folder.Get(), &folder) != 0 || fstatfs(walk.folder.Get(), &system) != 0)
    return Refuse(ReplaceError::kUnreachable, errno, path, end, failure);
  if (IsDescriptorLink(system, folder)) return Refuse(ReplaceError::kDescriptorLink, EINVAL, path, end, failure);
  if (!MayFollowIn(folder, status)) return Refuse(ReplaceError::kPlantedLink, EACCES, path, end, failure);
  if (++walk.links > kMostLinks) return Refuse(ReplaceError::kLinkLoop, ELOOP, path, end, failure);
  std::vector<char> text(PATH_MAX);
  const ssize_t length = readlinkat(link.Get(), "", text.data(), text.size());
  // A text that fills the room may have been cut: longer than any path the system takes.
  if (length <= 0 || size_t(length) == text.size())
    return Refuse(ReplaceError::kLinkUnreadable, length < 0 ? errno : ENAMETOOLONG, path, end, failure);
  if (!Take(std::string(text.data(), size_t(length)), walk))
    return Refuse(ReplaceError::kUnreachable, errno, "/", end, failure);
  return true;
}

// What one name did to the walk.
enum class Step { kOn, kEnded, kStopped };

// Ends the walk at `name` in the folder reached.
Step End(Walk& walk, const std::string& name, PathEnd& end) {
  end.folder = std::move(walk.folder);
  end.folderPath = walk.folderPath;
  end.name = name;
  end.path = Join(walk.folderPath, name);
  return Step::kEnded;
}

Step Stop(ReplaceError error, int number, const std::string& path, PathEnd& end, ReplaceFailure& failure) {
  Refuse(error, number, path, end, failure);
  return Step::kStopped;
}

// "..": the folder above the folder reached.
Step Up(Walk& walk, PathEnd& end, ReplaceFailure& failure) {
  walk.folder.Reset(openat(walk.folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  walk.folderPath = Above(walk.folderPath);
  if (!walk.folder) return Stop(ReplaceError::kUnreachable, errno, walk.folderPath, end, failure);
  return Step::kOn;
}

// The name `name`, opened beneath the folder reached: a folder on the way becomes the folder
// reached, a link is followed, and the last name (or nothing there) ends the walk.
Step Enter(Walk& walk, const std::string& name, PathEnd& end, ReplaceFailure& failure) {
  const bool last = walk.rest.empty();
  // For a missing folder: the path it is missing from, a folder's own path ending in a slash.
  const std::string needing = WithRest(walk, name) + (last ? "/" : "");
  Descriptor next(openat(walk.folder.Get(), name.c_str(), kOpenName));
  struct stat status;
  if (!next || fstat(next.Get(), &status) != 0) {
    if (errno == ENOENT && last && !walk.mustBeFolder) return End(walk, name, end);
    if (errno == ENOENT || errno == ENOTDIR) return Stop(ReplaceError::kNoFolder, errno, needing, end, failure);
    return Stop(ReplaceError::kUnreachable, errno, Join(walk.folderPath, name), end, failure);
  }
  if (S_ISLNK(status.st_mode)) return Follow(walk, name, next, status, end, failure) ? Step::kOn : Step::kStopped;
  if (!S_ISDIR(status.st_mode) && (!last || walk.mustBeFolder))
    return Stop(ReplaceError::kNoFolder, ENOTDIR, needing, end, failure);
  if (last) {
    end.exists = true;
    end.status = status;
    end.file = std::move(next);
    return End(walk, name, end);
  }
  walk.folder = std::move(next);
  walk.folderPath = Join(walk.folderPath, name);
  return Step::kOn;
}

}  // namespace

bool WalkPath(const std::string& path, PathEnd& end, ReplaceFailure& failure) {
  end = PathEnd();
  failure = ReplaceFailure();
  Walk walk;
  walk.folder.Reset(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!walk.folder || !Take(path, walk)) return Refuse(ReplaceError::kUnreachable, errno, path, end, failure);
  while (!walk.rest.empty()) {
    const std::string name = walk.rest.front();
    walk.rest.pop_front();
    const Step step = name == ".." ? Up(walk, end, failure) : Enter(walk, name, end, failure);
    if (step != Step::kOn) return step == Step::kEnded;
  }
  // The path ends in a folder ("/", "x/..").
  end.exists = true;
  if (fstat(walk.folder.Get(), &end.status) != 0) return Refuse(ReplaceError::kUnreachable, errno, path, end, failure);
  End(walk, ".", end);
  return true;
}

bool MakeFolders(const std::string& path, mode_t mode) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    PathEnd end;
    ReplaceFailure failure;
    if (!WalkPath(path.substr(0, at), end, failure)) {
      errno = failure.number ? failure.number : ENOENT;
      return false;
    }
    if (end.exists && !S_ISDIR(end.status.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    if (!end.exists && mkdirat(end.folder.Get(), end.name.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace posix

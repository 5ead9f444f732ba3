#include "DescriptorName.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace tarvo {
namespace host {
namespace {

constexpr int kMostLinks = 40;  // as the system's own limit

bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether `folder`, a path without links, is the folder of this process's descriptors in /proc:
// /proc/PID/fd or /proc/PID/task/TID/fd, PID the process's own, in a file system that is /proc's.
bool IsOwnDescriptorFolder(const std::string& folder) {
  const std::string own = "/proc/" + std::to_string(getpid());
  bool ownFolder = folder == own + "/fd";
  const std::string task = own + "/task/";
  if (!ownFolder && folder.compare(0, task.size(), task) == 0 && folder.size() > task.size() + 3 &&
      folder.compare(folder.size() - 3, 3, "/fd") == 0)
    ownFolder = IsNumber(folder.substr(task.size(), folder.size() - task.size() - 3));
  struct statfs system;
  return ownFolder && statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The parts of a path between its slashes, last first, so that the next is at the back.
void PushParts(const std::string& path, std::vector<std::string>* pending) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= path.size();) {
    const size_t slash = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  pending->insert(pending->end(), parts.rbegin(), parts.rend());
}

// Whether nothing but empty parts and "." is left: the part just taken ends the path.
bool NothingAfter(const std::vector<std::string>& pending) {
  for (const std::string& part : pending)
    if (!part.empty() && part != ".") return false;
  return true;
}

int AccessMode(int descriptor) { return fcntl(descriptor, F_GETFL); }

}  // namespace

// The name is walked a part at a time from the root (or the current folder), every link on the
// way followed as the system would follow it, until the walk stands in this process's descriptor
// folder with a number as the last part. The link there is never followed: its text names no file.
int NamedDescriptor(const std::string& name) {
  if (name.empty() || name == "-") return -1;
  std::string at;  // the path walked so far, without links; empty: the root
  if (name[0] != '/') {
    char current[PATH_MAX];
    if (!getcwd(current, sizeof current)) return -1;
    at = current == std::string("/") ? std::string() : std::string(current);
  }
  std::vector<std::string> pending;
  PushParts(name, &pending);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = pending.back();
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.substr(0, at.rfind('/') == std::string::npos ? 0 : at.rfind('/'));
      continue;
    }
    if (IsNumber(part) && NothingAfter(pending) && IsOwnDescriptorFolder(at)) return std::stoi(part);
    const std::string next = at + "/" + part;
    struct stat status;
    if (lstat(next.c_str(), &status) != 0) return -1;
    if (!S_ISLNK(status.st_mode)) {
      at = next;
      continue;
    }
    char text[PATH_MAX];
    const ssize_t length = readlink(next.c_str(), text, sizeof text - 1);
    if (length <= 0 || ++links > kMostLinks) return -1;
    if (text[0] == '/') at.clear();
    PushParts(std::string(text, size_t(length)), &pending);
  }
  return -1;
}

std::string DescriptorUnwritable(int descriptor) {
  const int mode = AccessMode(descriptor);
  if (mode < 0) return "descriptor " + std::to_string(descriptor) + " is not open";
  if ((mode & O_PATH) == O_PATH || (mode & O_ACCMODE) == O_RDONLY)
    return "descriptor " + std::to_string(descriptor) + " is not open for writing";
  return std::string();
}

std::string DescriptorUnreadable(int descriptor) {
  const int mode = AccessMode(descriptor);
  if (mode < 0) return "descriptor " + std::to_string(descriptor) + " is not open";
  if ((mode & O_PATH) == O_PATH || (mode & O_ACCMODE) == O_WRONLY)
    return "descriptor " + std::to_string(descriptor) + " is not open for reading";
  return std::string();
}

bool SameFile(int first, int second) {
  struct stat a, b;
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace host
}  // namespace tarvo

/*
 * Owns file descriptors and climbs from an open file or folder towards the root through
 * descriptors instead of path text. FoldersUp holds the current place and the folder above it;
 * each Next makes the upper one current and opens the one above that, until the top or an error
 * ends the climb.
 */
#include "posix/Descriptor.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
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

std::string Reason(int error) {
  if (error == ESTALE) return "another file has the name by now";
  return std::strerror(error);
}

std::string SystemPathOf(int descriptor) {
  std::vector<char> text(PATH_MAX);
  const std::string link = DescriptorPath(descriptor);
  const ssize_t length = link.empty() ? -1 : readlink(link.c_str(), text.data(), text.size());
  // readlink cuts a long target without an error, so a result that fills the buffer counts as no
  // path.
  return length > 0 && size_t(length) < text.size() ? std::string(text.data(), size_t(length)) : std::string();
}

std::string DescriptorPath(int descriptor) {
  // Asked each time: a process may lose /proc (a mount namespace, a chroot) while it runs.
  return access("/proc/self/fd", X_OK) == 0 ? "/proc/self/fd/" + std::to_string(descriptor) : std::string();
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameFile(int first, int second) {
  struct stat a, b;
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && SameFile(a, b);
}

FoldersUp::FoldersUp(int descriptor, int holder) : fAt(fcntl(descriptor, F_DUPFD_CLOEXEC, 0)) {
  if (!fAt || fstat(fAt.Get(), &fAtStatus) != 0) {
    fError = errno;
    fAt.Reset();
    return;
  }
  ReachAbove(holder);
}

void FoldersUp::ReachAbove(int holder) {
  // A folder's folder is its "..", a file's the folder it was found in.
  const bool folder = S_ISDIR(fAtStatus.st_mode);
  fAbove.Reset(folder ? openat(fAt.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : fcntl(holder, F_DUPFD_CLOEXEC, 0));
  if (!fAbove || fstat(fAbove.Get(), &fAboveStatus) != 0) {
    fError = errno;
    fAbove.Reset();
    return;
  }
  // The root's ".." is the root itself, so the same device and inode mark the top.
  fTop = folder && SameFile(fAboveStatus, fAtStatus);
}

void FoldersUp::Next() {
  if (!Ready()) return;
  // A failure to reach the folder above ends the climb only here; until then fAt stays open.
  if (fTop || fError) {
    fDone = true;
    return;
  }
  fAt = std::move(fAbove);
  fAtStatus = fAboveStatus;
  // The new fAt came from above, so it is a folder and needs no holder.
  ReachAbove(-1);
}

}  // namespace posix

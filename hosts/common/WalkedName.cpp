/*
 * Turns the result of one path walk, made in the constructor and kept in fEnd, into refusals, open
 * descriptors and first bytes. OpenForReading splits on the kind of name: a descriptor's goes
 * through DescriptorUnusable and CopyDescriptor, any other through Unreached and OpenEnd. An empty
 * reason means usable, and a descriptor returned is the caller's to close.
 */
#include "WalkedName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvo {
namespace host {

WalkedName::WalkedName(const std::string& given) : fGiven(given), fEnd(posix::WalkPath(given)) {}

std::string DescriptorRefusal(int descriptor, int access) {
  const std::string named = "descriptor " + std::to_string(descriptor);
  const int mode = fcntl(descriptor, F_GETFL);
  if (mode < 0) return named + " is not open";
  const int other = access == O_RDONLY ? O_WRONLY : O_RDONLY;
  // A descriptor open for both reading and writing passes either request, since only the opposite
  // single mode is refused; one opened with O_PATH can do neither.
  if ((mode & O_PATH) == O_PATH || (mode & O_ACCMODE) == other)
    return named + (access == O_RDONLY ? " is not open for reading" : " is not open for writing");
  return std::string();
}

std::string WalkedName::Unreached() const { return posix::Unreached(fEnd); }

std::string WalkedName::DescriptorUnusable(int access) const {
  const int named = NamedDescriptor();
  if (fEnd.status.st_mode == 0) return "descriptor " + std::to_string(named) + " is not open";
  return DescriptorRefusal(named, access);
}

int WalkedName::CopyDescriptor(int access, std::string* reason) const {
  *reason = DescriptorUnusable(access);
  if (!reason->empty()) return -1;
  // The copy is compared with the walk, not the number: once made it stays on one file, even if
  // another thread closes or reuses the number meanwhile.
  const int copy = fcntl(NamedDescriptor(), F_DUPFD_CLOEXEC, 0);
  struct stat now;
  if (copy >= 0 && fstat(copy, &now) == 0 && posix::SameFile(now, fEnd.status)) return copy;
  *reason = copy < 0 ? posix::Reason(errno)
                     : "descriptor " + std::to_string(NamedDescriptor()) + " refers to another file by now";
  if (copy >= 0) close(copy);
  return -1;
}

int WalkedName::OpenForReading(std::string* reason) const {
  if (NamedDescriptor() >= 0) return CopyDescriptor(O_RDONLY, reason);
  *reason = Unreached();
  if (!reason->empty()) return -1;
  const int opened = posix::OpenEnd(fEnd, O_RDONLY);
  if (opened < 0) *reason = posix::Reason(errno);
  return opened;
}

bool WalkedName::Head(size_t bytes, std::string* head) const {
  head->clear();
  const posix::Descriptor file(posix::OpenEnd(fEnd, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!file) return false;
  std::vector<char> start(bytes);
  ssize_t got;
  do
    got = pread(file.Get(), start.data(), start.size(), 0);
  while (got < 0 && errno == EINTR);
  // pread fails on a pipe and gives 0 for an empty file; both leave `head` empty and still return
  // true.
  if (got > 0) head->assign(start.data(), size_t(got));
  return true;
}

}  // namespace host
}  // namespace tarvo

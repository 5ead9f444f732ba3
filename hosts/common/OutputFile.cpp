#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "InterruptCleanup.h"

namespace tarvo {
namespace host {
namespace {

// Links followed before the name counts as a loop, as the system's own limit.
constexpr int kMostLinks = 40;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes all of the bytes to a descriptor; answers an empty string or the reason for failure.
std::string WriteAll(int descriptor, const char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    const ssize_t n = ::write(descriptor, bytes + done, count - done);
    if (n >= 0)
      done += size_t(n);
    else if (errno != EINTR)
      return std::strerror(errno);
  }
  return std::string();
}

}  // namespace

OutputFile::OutputFile(const std::string& name, std::ostream& standardOutput)
    : fName(name), fTarget(name), fStandardOutput(&standardOutput) {
  if (name == "-") {
    fKind = kStandardOutput;
    return;
  }
  if (name.empty()) throw Failure("no file is named");
  struct stat status;
  for (int links = 0;; ++links) {
    if (lstat(fTarget.c_str(), &status) != 0) {
      if (errno != ENOENT) throw Failure(std::strerror(errno));
      OpenTemporary(0644);
      return;
    }
    if (!S_ISLNK(status.st_mode)) break;
    if (links == kMostLinks) throw Failure(std::strerror(ELOOP));
    std::vector<char> link(size_t(status.st_size > 0 ? status.st_size : 255) + 1);
    const ssize_t length = readlink(fTarget.c_str(), link.data(), link.size());
    if (length < 0) throw Failure(std::strerror(errno));
    const std::string points(link.data(), size_t(length));
    fTarget = points[0] == '/' ? points : FolderOf(fTarget) + points;
  }
  if (S_ISREG(status.st_mode)) {
    if (access(fTarget.c_str(), W_OK) != 0) throw Failure(std::strerror(errno));
    OpenTemporary(status.st_mode & 07777);
  } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
    fDescriptor = open(fTarget.c_str(), O_WRONLY | O_CLOEXEC);
    if (fDescriptor < 0) throw Failure(std::strerror(errno));
    fKind = kWrittenThrough;
  } else if (S_ISDIR(status.st_mode)) {
    throw Failure("it is a folder");
  } else {
    throw Failure(S_ISBLK(status.st_mode) ? "it is a block device, which this program does not write"
                                          : "it is neither a file, a FIFO nor a character device");
  }
}

OutputFile::~OutputFile() {
  if (fDescriptor >= 0) close(fDescriptor);
  if (!fTemporary.empty()) {
    std::remove(fTemporary.c_str());
    InterruptCleanup::Forget(fTemporary);
  }
}

void OutputFile::OpenTemporary(unsigned mode) {
  std::string pattern = FolderOf(fTarget) + "." + fTarget.substr(FolderOf(fTarget).size()) + ".tmp-XXXXXX";
  fDescriptor = mkstemp(&pattern[0]);
  if (fDescriptor < 0) {
    const int error = errno;
    // The target itself may be writable: it is the folder that refuses the new file beside it.
    if (error == EACCES || error == EPERM || error == EROFS)
      throw Failure("its folder '" + (FolderOf(fTarget).empty() ? std::string("./") : FolderOf(fTarget)) +
                    "' takes no new file (" + std::strerror(error) +
                    "), and a file is replaced through a new one made beside it");
    throw Failure(std::strerror(error));
  }
  fTemporary = pattern;
  try {
    InterruptCleanup::Add(fTemporary);
  } catch (const std::runtime_error& e) {
    throw Failure(e.what());  // the destructor removes the file
  }
  fchmod(fDescriptor, mode_t(mode));  // mkstemp makes it private to the owner
  fKind = kReplaced;
}

std::runtime_error OutputFile::Failure(const std::string& reason) const {
  std::string line = "cannot write '" + fName + "': " + reason;
  for (char& c : line)
    if (c == '\n') c = ' ';
  return std::runtime_error(line);
}

void OutputFile::Write(const void* bytes, size_t count) {
  const char* data = static_cast<const char*>(bytes);
  if (fKind == kStandardOutput) {
    fStandardOutput->write(data, std::streamsize(count));
    if (!*fStandardOutput) throw Failure("the standard output did not take it");
    return;
  }
  if (fDescriptor < 0) throw Failure("it is already complete");
  const std::string reason = WriteAll(fDescriptor, data, count);
  if (!reason.empty()) throw Failure(reason);
}

void OutputFile::Commit() {
  std::string reason;
  if (fKind == kStandardOutput) {
    fStandardOutput->flush();
    if (!*fStandardOutput) reason = "the standard output did not take it";
  } else if (fKind == kWrittenThrough) {
    if (fDescriptor >= 0 && close(fDescriptor) != 0) reason = std::strerror(errno);
    fDescriptor = -1;
  } else {
    if (fsync(fDescriptor) != 0) reason = std::strerror(errno);
    if (close(fDescriptor) != 0 && reason.empty()) reason = std::strerror(errno);
    fDescriptor = -1;
    if (reason.empty() && std::rename(fTemporary.c_str(), fTarget.c_str()) != 0) reason = std::strerror(errno);
    if (reason.empty()) {
      InterruptCleanup::Forget(fTemporary);
      fTemporary.clear();
    }
  }
  if (!reason.empty()) throw Failure(reason);
}

}  // namespace host
}  // namespace tarvo

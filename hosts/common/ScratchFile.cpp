#include "ScratchFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

#include "OutputFile.h"
#include "SignalCleanup.h"
#include "posix/PathWalk.h"

namespace tarvo {
namespace host {
namespace {

std::runtime_error NoTemporaryFile(const std::string& folder, const std::string& reason) {
  return std::runtime_error("no temporary file in '" + folder + "': " + reason);
}

// The temporary folder, walked once (posix/PathWalk.h): what scratch files are made in, through
// the walk's descriptor of it. Raises NoTemporaryFile when the walk reaches no folder.
posix::PathEnd WalkTemporaryFolder(const std::string& folder) {
  posix::PathEnd end = posix::WalkPath(folder);
  const std::string unreached = posix::Unreached(end);
  if (!unreached.empty()) throw NoTemporaryFile(folder, unreached);
  if (end.kind != posix::PathKind::kFolder) throw NoTemporaryFile(folder, std::strerror(ENOTDIR));
  return end;
}

// A new file without a name in the folder `walked` reached, open for reading and writing; -1 where
// the file system makes none (a kernel that knows no O_TMPFILE takes it for a folder to open:
// EISDIR).
int OpenUnnamed(const std::string& folder, const posix::PathEnd& walked) {
  int descriptor;
  do
    descriptor = openat(walked.file.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor >= 0) return descriptor;
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
  throw NoTemporaryFile(folder, std::strerror(errno));
}

// Whether the folder `walked` reached is append-only: it takes a new name but lets none go again.
bool AppendOnly(const posix::PathEnd& walked) {
  const posix::Descriptor listed(openat(walked.file.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
  if (!listed) return false;  // the file's own making says why
  int flags = 0;
  return ioctl(listed.Get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// A new file "STEM-XXXXXX" in the folder `walked` reached, open for reading and writing, made
// through the walk's descriptor of the folder; its name in `name`.
int OpenNamed(const std::string& folder, const posix::PathEnd& walked, const std::string& stem, std::string* name) {
  if (AppendOnly(walked))
    throw NoTemporaryFile(folder, "the folder is append-only, and a file made there could not go again");
  const std::string through = posix::DescriptorPath(walked.file.Get());
  std::string pattern = (through.empty() ? posix::FolderPath(walked) : through) + "/" + stem + "-XXXXXX";
  const int descriptor = mkostemp(&pattern[0], O_CLOEXEC);
  if (descriptor < 0) throw NoTemporaryFile(folder, std::strerror(errno));
  *name = pattern.substr(pattern.rfind('/') + 1);
  return descriptor;
}

}  // namespace

ScratchFile::ScratchFile(const std::string& stem) {
  const std::string folder = TemporaryFolder();
  const posix::PathEnd walked = WalkTemporaryFolder(folder);
  fDescriptor = OpenUnnamed(folder, walked);
  if (fDescriptor >= 0) {
    fPath = "/proc/self/fd/" + std::to_string(fDescriptor);
    if (access(fPath.c_str(), W_OK) == 0) return;
    close(fDescriptor);  // no /proc to name it by
  }
  std::string name;
  fDescriptor = OpenNamed(folder, walked, stem, &name);
  fFolder.Reset(fcntl(walked.file.Get(), F_DUPFD_CLOEXEC, 0));
  fName = name;
  const std::string through = posix::DescriptorPath(fDescriptor);
  fPath = through.empty() ? posix::Join(posix::FolderPath(walked), name) : through;
  fCleanup.reset(new SignalCleanup(fFolder.Get(), fName));
}

ScratchFile::~ScratchFile() {
  close(fDescriptor);
  if (fFolder) unlinkat(fFolder.Get(), fName.c_str(), 0);
  fCleanup.reset();
}

std::string ScratchFile::Bytes() const {
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = pread(fDescriptor, block, sizeof block, off_t(bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string();
    if (got == 0) return bytes;
    bytes.append(block, size_t(got));
  }
}

void ScratchFile::CheckFolder() {
  ScratchFile check("tarvo-check");
  const int reserved = posix_fallocate(check.fDescriptor, 0, kPictureRoom);
  if (reserved != 0) throw NoTemporaryFile(TemporaryFolder(), std::strerror(reserved));
}

int ScratchFile::Nameless(const std::string& stem) {
  const std::string folder = TemporaryFolder();
  const posix::PathEnd walked = WalkTemporaryFolder(folder);
  const int unnamed = OpenUnnamed(folder, walked);
  if (unnamed >= 0) return unnamed;
  std::string name;
  const int named = OpenNamed(folder, walked, stem, &name);
  if (unlinkat(walked.file.Get(), name.c_str(), 0) != 0) {
    const int error = errno;
    close(named);
    throw NoTemporaryFile(folder, std::strerror(error));
  }
  return named;
}

std::string ScratchFile::TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

void WriteDrawnPicture(OutputFile& output, const std::function<bool(const std::string& path)>& draw) {
  std::optional<ScratchFile> scratch;
  try {
    scratch.emplace("tarvo-picture");
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("cannot write '" + output.Name() + "': " + e.what());
  }
  const std::string bytes = draw(scratch->Path()) ? scratch->Bytes() : std::string();
  scratch.reset();
  if (bytes.empty()) throw std::runtime_error("cannot write '" + output.Name() + "': the window could not be drawn");
  output.Write(bytes.data(), bytes.size());
  output.Commit();
}

}  // namespace host
}  // namespace tarvo

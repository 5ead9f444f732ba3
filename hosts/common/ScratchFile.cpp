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

namespace tarvo {
namespace host {
namespace {

std::runtime_error NoTemporaryFile(const std::string& folder, const std::string& reason) {
  return std::runtime_error("no temporary file in '" + folder + "': " + reason);
}

// A new file without a name in `folder`, open for reading and writing; -1 where the file system
// makes none (a kernel that knows no O_TMPFILE takes it for a folder to open: EISDIR).
int OpenUnnamed(const std::string& folder) {
  int descriptor;
  do
    descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor >= 0) return descriptor;
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
  throw NoTemporaryFile(folder, std::strerror(errno));
}

// Whether `folder` is append-only: it takes a new name but lets none go again.
bool AppendOnly(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;  // the file's own making says why
  int flags = 0;
  const bool appendOnly = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  close(descriptor);
  return appendOnly;
}

// A new file "FOLDER/STEM-XXXXXX", open for reading and writing, its name in `path`.
int OpenNamed(const std::string& folder, const std::string& stem, std::string* path) {
  if (AppendOnly(folder))
    throw NoTemporaryFile(folder, "the folder is append-only, and a file made there could not go again");
  std::string pattern = folder + "/" + stem + "-XXXXXX";
  const int descriptor = mkostemp(&pattern[0], O_CLOEXEC);
  if (descriptor < 0) throw NoTemporaryFile(folder, std::strerror(errno));
  *path = pattern;
  return descriptor;
}

}  // namespace

ScratchFile::ScratchFile(const std::string& stem) {
  const std::string folder = TemporaryFolder();
  fDescriptor = OpenUnnamed(folder);
  if (fDescriptor >= 0) {
    fPath = "/proc/self/fd/" + std::to_string(fDescriptor);
    if (access(fPath.c_str(), W_OK) == 0) return;
    close(fDescriptor);  // no /proc to name it by
  }
  fDescriptor = OpenNamed(folder, stem, &fPath);
  fNamed = true;
  fCleanup.reset(new SignalCleanup(fPath));
}

ScratchFile::~ScratchFile() {
  close(fDescriptor);
  if (fNamed) std::remove(fPath.c_str());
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
  const int unnamed = OpenUnnamed(folder);
  if (unnamed >= 0) return unnamed;
  std::string path;
  const int named = OpenNamed(folder, stem, &path);
  if (unlink(path.c_str()) != 0) {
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

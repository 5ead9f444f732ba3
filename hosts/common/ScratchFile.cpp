#include "ScratchFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <unistd.h>

#include "OutputFile.h"
#include "SignalCleanup.h"

namespace tarvo {
namespace host {

ScratchFile::ScratchFile(const std::string& stem) {
  const std::string folder = TemporaryFolder();
  std::string pattern = folder + "/" + stem + "-XXXXXX";
  const int descriptor = mkstemp(&pattern[0]);
  if (descriptor < 0) throw std::runtime_error("no temporary file in '" + folder + "': " + std::strerror(errno));
  close(descriptor);
  fCleanup.reset(new SignalCleanup(pattern));
  fPath = pattern;
}

ScratchFile::~ScratchFile() {
  std::remove(fPath.c_str());
  fCleanup.reset();
}

std::string ScratchFile::Bytes() const {
  std::ifstream in(fPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ScratchFile::CheckFolder() {
  ScratchFile check("tarvo-check");
  const int descriptor = open(check.Path().c_str(), O_WRONLY | O_CLOEXEC);
  const int reserved = descriptor < 0 ? errno : posix_fallocate(descriptor, 0, kPictureRoom);
  if (descriptor >= 0) close(descriptor);
  if (reserved != 0)
    throw std::runtime_error("no temporary file in '" + TemporaryFolder() + "': " + std::strerror(reserved));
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

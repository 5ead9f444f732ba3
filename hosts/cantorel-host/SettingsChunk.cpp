#include "SettingsChunk.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "HostFailure.h"
#include "protools/SFicPlugInChunk.h"

namespace tarvo {
namespace host {

static_assert(SettingsChunk::kHeaderSize == size_t(kChunkHeaderSize), "the host's chunk header is 56 bytes");

namespace {

int32_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t word = 0;
  std::memcpy(&word, bytes.data() + offset, sizeof word);
  return word;
}

HostFailure CannotWrite(const std::string& path, const std::string& reason) {
  return HostFailure(kHostInputError, "cannot write '" + path + "': " + reason);
}

}  // namespace

SettingsChunk SettingsChunk::FromBytes(std::vector<uint8_t> bytes, const std::string& source) {
  if (bytes.size() < kHeaderSize)
    throw HostFailure(kHostInputError, source + " is no chunk: " + std::to_string(bytes.size()) +
                                           " bytes are fewer than the " + std::to_string(kHeaderSize) +
                                           "-byte chunk header");
  const int32_t size = Word(bytes, offsetof(SFicPlugInChunk, fSize));
  if (size < 0 || size_t(size) != bytes.size())
    throw HostFailure(kHostInputError, source + " is no whole chunk: its header says " + std::to_string(size) +
                                           " bytes, it holds " + std::to_string(bytes.size()));
  return SettingsChunk(std::move(bytes));
}

SettingsChunk SettingsChunk::Read(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw HostFailure(kHostInputError, "cannot read '" + path + "': " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw HostFailure(kHostInputError, "cannot read '" + path + "'");
  return FromBytes(std::move(bytes), "'" + path + "'");
}

uint32_t SettingsChunk::ID() const { return uint32_t(Word(fBytes, offsetof(SFicPlugInChunk, fChunkID))); }

std::string SettingsChunk::Text() const { return std::string(fBytes.begin() + kHeaderSize, fBytes.end()); }

SettingsChunk SettingsChunk::WithText(const std::string& text) const {
  std::vector<uint8_t> bytes(fBytes.begin(), fBytes.begin() + kHeaderSize);
  bytes.insert(bytes.end(), text.begin(), text.end());
  const int32_t size = int32_t(bytes.size());
  std::memcpy(bytes.data() + offsetof(SFicPlugInChunk, fSize), &size, sizeof size);
  return SettingsChunk(std::move(bytes));
}

void SettingsChunk::Write(const std::string& path) const {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temporary = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".tmp-XXXXXX";
  const int descriptor = mkstemp(&temporary[0]);
  if (descriptor < 0) throw CannotWrite(path, std::strerror(errno));
  fchmod(descriptor, 0644);  // mkstemp makes it private to the owner; a chunk file is an ordinary file
  std::string reason;
  for (size_t done = 0; done < fBytes.size() && reason.empty();) {
    const ssize_t n = ::write(descriptor, fBytes.data() + done, fBytes.size() - done);
    if (n >= 0)
      done += size_t(n);
    else if (errno != EINTR)
      reason = std::strerror(errno);
  }
  if (reason.empty() && fsync(descriptor) != 0) reason = std::strerror(errno);
  if (close(descriptor) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) reason = std::strerror(errno);
  if (!reason.empty()) {
    std::remove(temporary.c_str());
    throw CannotWrite(path, reason);
  }
}

}  // namespace host
}  // namespace tarvo

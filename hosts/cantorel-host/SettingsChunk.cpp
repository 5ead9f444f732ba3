/*
 * Checks, reads, rebuilds and writes chunks held as one flat byte buffer, header first and the
 * plug-in's bytes after it. FromBytes and WithText are the two ways to build one from raw parts:
 * the first refuses bytes whose size word disagrees with their length, the second copies a header
 * already held and sets its size word anew. So ID and Text read the buffer without a bounds check.
 * ReadSettingsFile stands apart and returns a file's bytes unjudged, for a chunk or a preset
 * alike.
 */
#include "SettingsChunk.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "HostFailure.h"
#include "protools/SFicPlugInChunk.h"

namespace tarvo {
namespace host {

static_assert(SettingsChunk::kHeaderSize == size_t(kChunkHeaderSize), "the host's chunk header is 56 bytes");

namespace {

// Copied with memcpy because a byte buffer promises no alignment for an int32_t; the word is taken
// in the machine's own byte order. The caller makes sure that four bytes exist at `offset`.
int32_t Word(const void* bytes, size_t offset) {
  int32_t word = 0;
  std::memcpy(&word, static_cast<const uint8_t*>(bytes) + offset, sizeof word);
  return word;
}

// The header's size word agrees with the length: `bytes` hold one whole chunk.
bool SizeAgrees(const void* bytes, size_t length) {
  // Must come first: the size word of a shorter buffer may lie past its end.
  if (length < SettingsChunk::kHeaderSize) return false;
  const int32_t size = Word(bytes, offsetof(SFicPlugInChunk, fSize));
  // The sign is tested before the cast, which would turn -1 into a huge size_t. A bare header
  // passes, with size 56 and length 56.
  return size >= 0 && size_t(size) == length;
}

}  // namespace

SettingsChunk SettingsChunk::FromBytes(std::vector<uint8_t> bytes, const std::string& source) {
  if (bytes.size() < kHeaderSize)
    throw HostFailure(kHostInputError, source + " is no chunk: " + std::to_string(bytes.size()) +
                                           " bytes are fewer than the " + std::to_string(kHeaderSize) +
                                           "-byte chunk header");
  if (!SizeAgrees(bytes.data(), bytes.size())) {
    const int32_t size = Word(bytes.data(), offsetof(SFicPlugInChunk, fSize));
    // A file of another kind (a WAV begins "RIFF") is named by its first bytes, not by the length
    // they would give.
    const std::string first(bytes.begin(), bytes.begin() + sizeof size);
    // A chunk cut short falls through to the message below: a size word of 60 holds zero bytes,
    // which are not printable.
    if (std::all_of(first.begin(), first.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
      throw HostFailure(kHostInputError, source + " is no chunk: it begins with \"" + first +
                                             "\", where a chunk begins with its length");
    throw HostFailure(kHostInputError, source + " is no whole chunk: its header says " + std::to_string(size) +
                                           " bytes, it holds " + std::to_string(bytes.size()));
  }
  return SettingsChunk(std::move(bytes));
}

bool SettingsChunk::IsWhole(const std::string& bytes) { return SizeAgrees(bytes.data(), bytes.size()); }

// A folder opens for reading and fails at the first read ("Is a directory"), which says less than
// the folder itself.
std::string ReadSettingsFile(const WalkedName& name) {
  const auto failure = [&](const std::string& reason) {
    return HostFailure(kHostInputError, "cannot read '" + name.Given() + "': " + reason);
  };
  std::string reason;
  const posix::Descriptor file(name.OpenForReading(&reason));
  if (!file) throw failure(reason);
  struct stat status;
  // When fstat itself fails, the read below goes ahead and reports its own error.
  if (fstat(file.Get(), &status) == 0 && S_ISDIR(status.st_mode)) throw failure("it is a folder");
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t got = read(file.Get(), block, sizeof block);
    // A signal that interrupts the read before any byte arrives is no failure, so the read is
    // tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw failure(std::strerror(errno));
    if (got == 0) return text;
    text.append(block, size_t(got));
  }
}

uint32_t SettingsChunk::ID() const { return uint32_t(Word(fBytes.data(), offsetof(SFicPlugInChunk, fChunkID))); }

std::string SettingsChunk::Text() const { return std::string(fBytes.begin() + kHeaderSize, fBytes.end()); }

// The ID and the rest of the header stay as they were; 10 bytes of text give a size word of 66.
SettingsChunk SettingsChunk::WithText(const std::string& text) const {
  std::vector<uint8_t> bytes(fBytes.begin(), fBytes.begin() + kHeaderSize);
  bytes.insert(bytes.end(), text.begin(), text.end());
  const int32_t size = int32_t(bytes.size());
  std::memcpy(bytes.data() + offsetof(SFicPlugInChunk, fSize), &size, sizeof size);
  return SettingsChunk(std::move(bytes));
}

void SettingsChunk::Write(OutputFile& output) const {
  try {
    output.Write(fBytes.data(), fBytes.size());
  } catch (const std::runtime_error& e) {
    throw HostFailure(kHostInputError, e.what());
  }
}

}  // namespace host
}  // namespace tarvo

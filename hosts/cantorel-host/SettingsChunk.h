// A chunk as a host keeps it in its session: the 56-byte header the host and the plug-in library
// fill (its first word the whole size in bytes, then the registration, the maker, product, type and
// chunk codes and the chunk's name) followed by the plug-in's own bytes. cantorel-host saves chunks
// to files exactly so, and reads them back only when the header and the file agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "WalkedName.h"

namespace tarvo {
namespace host {

class SettingsChunk {
 public:
  static constexpr size_t kHeaderSize = 56;

  // The bytes of one whole chunk. Raises HostFailure (kHostInputError) naming `source` when they
  // are shorter than the header or their size word is not their length.
  static SettingsChunk FromBytes(std::vector<uint8_t> bytes, const std::string& source);
  // True when `bytes` are one whole chunk: a header whose size word is their length.
  static bool IsWhole(const std::string& bytes);

  const std::vector<uint8_t>& Bytes() const { return fBytes; }
  // The 4-character code of the header.
  uint32_t ID() const;
  // The plug-in's bytes after the header.
  std::string Text() const;
  // This header with other bytes after it; the size word follows them.
  SettingsChunk WithText(const std::string& text) const;

  // Writes the chunk to `output`, which shows it when committed (OutputFile.h). Raises HostFailure
  // (kHostInputError) naming the file.
  void Write(OutputFile& output) const;

 private:
  explicit SettingsChunk(std::vector<uint8_t> bytes) : fBytes(std::move(bytes)) {}
  std::vector<uint8_t> fBytes;
};

// The whole of a file of settings, a chunk or a preset, read through the walk of its name. Raises
// HostFailure (kHostInputError) "cannot read 'PATH': reason" when it cannot be opened or read ("it
// is a folder" for a folder).
std::string ReadSettingsFile(const WalkedName& name);

}  // namespace host
}  // namespace tarvo

#include "WidenedFormatChunk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "WavHeader.h"

namespace tarvo {
namespace host {
namespace {

using WavHeader::Little32;
using WavHeader::PutLittle32;

// libsndfile's header: "RIFF", its size, "WAVE", then "fmt ", the chunk's size (16) and the chunk,
// which ends at byte 36; the extension's size goes there.
constexpr sf_count_t kRiffSizeAt = 4;
constexpr sf_count_t kFormatSizeAt = 16;
constexpr sf_count_t kFormatTagAt = 20;
constexpr sf_count_t kFormatEnd = 36;
constexpr uint32_t kShortFormatSize = 16;
constexpr uint16_t kIeeeFloat = 3;  // the format tag of float samples
constexpr sf_count_t kWidening = 2;  // the extension's size: a 16-bit 0

}  // namespace

bool WidenedFormatChunk::Needed(int format) {
  const int subtype = format & SF_FORMAT_SUBMASK;
  return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE);
}

SF_VIRTUAL_IO WidenedFormatChunk::Calls() { return SF_VIRTUAL_IO{Length, Seek, Read, Write, Tell}; }

// The file below is two bytes longer than libsndfile's once its header is there.
sf_count_t WidenedFormatChunk::Length(void* self) {
  WidenedFormatChunk& file = Of(self);
  const sf_count_t below = file.fInner.get_filelen(file.fInnerData);
  return below > kFormatEnd ? below - kWidening : below;
}

sf_count_t WidenedFormatChunk::Seek(sf_count_t offset, int whence, void* self) {
  WidenedFormatChunk& file = Of(self);
  const sf_count_t base = whence == SEEK_CUR ? file.fPosition : whence == SEEK_END ? Length(self) : 0;
  if (base + offset < 0) return -1;
  return file.fPosition = base + offset;
}

// A file being written: libsndfile reads nothing back.
sf_count_t WidenedFormatChunk::Read(void*, sf_count_t, void*) { return 0; }

sf_count_t WidenedFormatChunk::Tell(void* self) { return Of(self).fPosition; }

sf_count_t WidenedFormatChunk::Write(const void* from, sf_count_t count, void* self) {
  WidenedFormatChunk& file = Of(self);
  const sf_count_t at = file.fPosition;
  file.fPosition += count;
  const bool written = at >= kFormatEnd ? file.WriteBelow(from, count, at + kWidening)
                       : at == 0        ? file.WriteHeader(static_cast<const char*>(from), count)
                                        : false;
  return written ? count : 0;
}

bool WidenedFormatChunk::WriteHeader(const char* bytes, sf_count_t count) {
  if (count < kFormatEnd || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVEfmt ", 8) != 0 ||
      Little32(bytes + kFormatSizeAt) != kShortFormatSize ||
      (uint8_t(bytes[kFormatTagAt]) | uint8_t(bytes[kFormatTagAt + 1]) << 8) != kIeeeFloat)
    return false;
  // One write, so that a file below that keeps the header it was given (a stream's) gets it whole.
  std::vector<char> widened(bytes, bytes + kFormatEnd);
  widened.resize(size_t(kFormatEnd + kWidening), 0);
  widened.insert(widened.end(), bytes + kFormatEnd, bytes + count);
  const uint32_t riffSize = Little32(bytes + kRiffSizeAt);
  PutLittle32(&widened[kRiffSizeAt], riffSize + uint32_t(std::min<uint64_t>(kWidening, UINT32_MAX - riffSize)));
  PutLittle32(&widened[kFormatSizeAt], kShortFormatSize + uint32_t(kWidening));
  // libsndfile fills the room of the PEAK chunk of its first header (the writer switches PEAK off
  // after opening) with a chunk of its own, "PAD ", which some readers warn of as unknown; it
  // goes by RIFF's name for filler, which readers pass over without a word.
  const size_t filler = WavHeader::FindChunk(widened.data(), widened.size(), "PAD ");
  if (filler != std::string::npos) std::memcpy(&widened[filler], "JUNK", 4);
  return WriteBelow(widened.data(), sf_count_t(widened.size()), 0);
}

bool WidenedFormatChunk::WriteBelow(const void* bytes, sf_count_t count, sf_count_t at) {
  if (fInner.seek(at, SEEK_SET, fInnerData) != at) return false;
  return fInner.write(bytes, count, fInnerData) == count;
}

}  // namespace host
}  // namespace tarvo

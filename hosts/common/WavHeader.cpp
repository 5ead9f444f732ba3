/*
 * Reads and patches the bytes of a WAV header in place. FindChunk gives the offset of a chunk's
 * id, so the chunk's size lies 4 bytes on and its content 8; MarkLengthUnknown finds the chunks it
 * needs that way. It makes all its checks before its first write, which is what leaves a refused
 * header unchanged.
 */
#include "WavHeader.h"

#include <cstring>

namespace tarvo {
namespace host {
namespace WavHeader {
namespace {

constexpr size_t kChunksAt = 12;        // after "RIFF", the RIFF size and "WAVE"
constexpr size_t kChunkHeaderBytes = 8;  // a chunk's id and size
constexpr size_t kBlockAlignAt = 12;     // in the format chunk: the bytes of a frame, 16 bits

}  // namespace

uint32_t Little32(const char* at) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(at);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PutLittle32(char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = char((value >> (8 * i)) & 0xFF);
}

bool IsUnknownDataSize(uint32_t size, uint32_t frameBytes) {
  // With 6-byte frames the last case is 0x7FFFEFFC, 357913258 whole frames.
  return size == 0xFFFFFFFFu || size == kUnknownDataSize ||
         (frameBytes > 0 && size == kUnknownDataSize / frameBytes * frameBytes);
}

size_t FindChunk(const char* bytes, size_t count, const char* id) {
  if (count < kChunksAt || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return std::string::npos;
  for (size_t at = kChunksAt; at + kChunkHeaderBytes <= count;) {
    if (std::memcmp(bytes + at, id, 4) == 0) return at;
    const uint64_t size = Little32(bytes + at + 4);
    // Summed in 64 bits, a size of 0xFFFFFFFF and its pad byte do not wrap to 0. A chunk of 5
    // bytes moves `at` on by 14.
    at += kChunkHeaderBytes + size + (size & 1);
  }
  return std::string::npos;
}

bool MarkLengthUnknown(std::vector<char>* header) {
  std::vector<char>& h = *header;
  const size_t data = FindChunk(h.data(), h.size(), "data");
  if (data == std::string::npos || data + kChunkHeaderBytes != h.size() || Little32(&h[data + 4]) != 0) return false;
  const size_t format = FindChunk(h.data(), h.size(), "fmt ");
  if (format == std::string::npos || format + kChunkHeaderBytes + kBlockAlignAt + 2 > data) return false;
  const char* blockAlign = &h[format + kChunkHeaderBytes + kBlockAlignAt];
  const uint32_t frameBytes = uint32_t(uint8_t(blockAlign[0])) | uint32_t(uint8_t(blockAlign[1])) << 8;
  const size_t fact = FindChunk(h.data(), h.size(), "fact");
  // A block size of 0 would divide by zero below; a fact chunk is optional, but its frame count
  // must end before the data chunk.
  if (frameBytes == 0 || (fact != std::string::npos && fact + kChunkHeaderBytes + 4 > data)) return false;
  const uint32_t frames = kUnknownDataSize / frameBytes;
  PutLittle32(&h[data + 4], frames * frameBytes);
  // The RIFF size leaves out the header's first 8 bytes: a 44-byte header with 4-byte frames gets
  // 0x7FFFF000 + 36 = 0x7FFFF024.
  PutLittle32(&h[4], uint32_t(frames * frameBytes + h.size() - 8));
  if (fact != std::string::npos) PutLittle32(&h[fact + kChunkHeaderBytes], frames);
  return true;
}

}  // namespace WavHeader
}  // namespace host
}  // namespace tarvo

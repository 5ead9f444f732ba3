/*
 * Reads and writes big-endian fields byte by byte and walks the chunks of a header held in memory.
 * MarkLengthUnknown finds its chunks with FindChunk and makes every check before its first write,
 * so a refused header is unchanged.
 */
#include "AiffHeader.h"

#include <cstring>

namespace tarvo {
namespace host {
namespace AiffHeader {

uint32_t Big32(const char* at) {
  // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(at);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

void PutBig32(char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = char((value >> (24 - 8 * i)) & 0xFF);
}

size_t FindChunk(const char* bytes, size_t count, const char* id) {
  if (count < kChunksAt || std::memcmp(bytes, "FORM", 4) != 0 ||
      (std::memcmp(bytes + 8, "AIFF", 4) != 0 && std::memcmp(bytes + 8, "AIFC", 4) != 0))
    return std::string::npos;
  for (size_t at = kChunksAt; at + kChunkHeaderBytes <= count;) {
    if (std::memcmp(bytes + at, id, 4) == 0) return at;
    const uint64_t size = Big32(bytes + at + 4);
    // An odd size is followed by a pad byte: a chunk of 18 bytes at 12 leads to 38, one of 5 bytes
    // to 26.
    at += kChunkHeaderBytes + size + (size & 1);
  }
  return std::string::npos;
}

bool MarkLengthUnknown(std::vector<char>* header, uint32_t frames, uint32_t frameBytes) {
  std::vector<char>& h = *header;
  const size_t common = FindChunk(h.data(), h.size(), "COMM");
  const size_t sound = FindChunk(h.data(), h.size(), "SSND");
  const size_t framesAt = common + kChunkHeaderBytes + 2;  // after the channel count
  if (common == std::string::npos || sound == std::string::npos || framesAt + 4 > sound ||
      sound + kChunkHeaderBytes + kSoundHeaderBytes != h.size() || Big32(&h[sound + kChunkHeaderBytes]) != 0 ||
      uint64_t(Big32(&h[sound + 4])) != kSoundHeaderBytes + uint64_t(Big32(&h[framesAt])) * frameBytes)
    return false;
  const uint64_t soundBytes = uint64_t(frames) * frameBytes;
  // A header of 54 bytes with 1000 frames of 4 bytes gives 4000 sound bytes, a sound chunk of 4008
  // and a form of 4046.
  const uint64_t formSize = h.size() - kChunkHeaderBytes + soundBytes;
  if (frameBytes == 0 || soundBytes % 2 != 0 || formSize > UINT32_MAX) return false;
  PutBig32(&h[framesAt], frames);
  PutBig32(&h[sound + 4], uint32_t(kSoundHeaderBytes + soundBytes));
  PutBig32(&h[4], uint32_t(formSize));
  return true;
}

}  // namespace AiffHeader
}  // namespace host
}  // namespace tarvo

#include "AiffHeader.h"

#include <cstring>

namespace tarvo {
namespace host {
namespace AiffHeader {

uint32_t Big32(const char* at) {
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
    at += kChunkHeaderBytes + size + (size & 1);
  }
  return std::string::npos;
}

}  // namespace AiffHeader
}  // namespace host
}  // namespace tarvo

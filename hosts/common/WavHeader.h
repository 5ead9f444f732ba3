// WavHeader: the few things the host programs read or change in the bytes of a WAV header that
// libsndfile does not do for them: its little-endian fields, its chunks, and the data size that
// streaming writers put in when they write into a pipe and cannot go back to fill in the length
// (`sox ... -t wav -` writes 0x7FFFF000, less what makes it a whole number of frames: 0x7FFFEFFF
// for 24-bit mono; other writers put in 0xFFFFFFFF).
//
// A header here is the bytes from "RIFF" to the start of the data: "RIFF", the RIFF size, "WAVE",
// then chunks, each an id of 4 bytes, a little-endian size and that many bytes (and a pad byte
// after an odd size), the last of them the data chunk's id and size.
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {
namespace host {
namespace WavHeader {

// The data size streaming writers put in for "unknown" (sox's), in whole frames.
constexpr uint32_t kUnknownDataSize = 0x7FFFF000u;

uint32_t Little32(const char* at);
void PutLittle32(char* at, uint32_t value);

// True for the data sizes that say a stream's length is unknown: 0xFFFFFFFF, kUnknownDataSize, and
// kUnknownDataSize in whole frames of `frameBytes` bytes (0: frames of no fixed size).
bool IsUnknownDataSize(uint32_t size, uint32_t frameBytes);

// The offset of the first chunk with the id `id` (4 characters) in the `count` bytes of a header,
// or std::string::npos when it has none there or is no RIFF WAVE header.
size_t FindChunk(const char* bytes, size_t count, const char* id);

// Makes the header of a file without data, as libsndfile writes it (its data chunk last, of size
// 0), the header of a stream of unknown length as streaming writers write it: the data size
// kUnknownDataSize in whole frames (of the format chunk's block size), the RIFF size to match,
// and the frame count of a fact chunk the frames that size holds. False, and the header as it
// was, when it has another layout.
bool MarkLengthUnknown(std::vector<char>* header);

}  // namespace WavHeader
}  // namespace host
}  // namespace tarvo

// AiffHeader: the few things the host programs read or change in the bytes of an AIFF header that
// libsndfile does not do for them: its big-endian fields and its chunks.
//
// A header here is the bytes from "FORM": "FORM", the form's size, "AIFF" or "AIFC", then chunks,
// each an id of 4 bytes, a big-endian size and that many bytes (and a pad byte after an odd size).
// The sound chunk "SSND" begins with an offset and a block size (32 bits each); its samples start
// `offset` bytes after them.
//
// Thread rule: free functions without state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {
namespace host {
namespace AiffHeader {

constexpr size_t kChunksAt = 12;         // after "FORM", the form's size and "AIFF"
constexpr size_t kChunkHeaderBytes = 8;  // a chunk's id and its big-endian size
constexpr size_t kSoundHeaderBytes = 8;  // in "SSND": the offset and block size before the samples

uint32_t Big32(const char* at);
void PutBig32(char* at, uint32_t value);

// The offset of the first chunk with the id `id` (4 characters) in the `count` bytes of a header,
// or std::string::npos when it has none there or is no AIFF or AIFF-C header.
size_t FindChunk(const char* bytes, size_t count, const char* id);

// Makes the header of a file, as libsndfile writes it (its sound chunk last, its samples right
// after the chunk's offset 0 and block size), the header of a stream whose length is not known
// when it goes out: it declares `frames` frames of `frameBytes` bytes, as a streaming writer
// declares more than it may send (`sox ... -t aiff -`), in the common chunk, the sound chunk and
// the form's size. A reader of the stream reads to its end. False, and the header as it was, when
// it has another layout, its sizes disagree, or the new ones do not fit 32 bits or make an odd
// number of bytes.
bool MarkLengthUnknown(std::vector<char>* header, uint32_t frames, uint32_t frameBytes);

}  // namespace AiffHeader
}  // namespace host
}  // namespace tarvo

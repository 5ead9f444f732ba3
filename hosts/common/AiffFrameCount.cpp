/*
 * Stands in for a virtual file by forwarding libsndfile's calls to the inner one. libsndfile hands
 * the object back as the user data of each call, and Of turns that into the instance. Only Write
 * looks at the bytes: it picks out the final header by position, ids and frame count, and corrects
 * two fields in a copy.
 */
#include "AiffFrameCount.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AiffHeader.h"

namespace tarvo {
namespace host {

using AiffHeader::Big32;
using AiffHeader::FindChunk;
using AiffHeader::kChunkHeaderBytes;
using AiffHeader::kChunksAt;
using AiffHeader::kSoundHeaderBytes;
using AiffHeader::PutBig32;

namespace {
constexpr size_t kFramesInCommon = 2;  // in "COMM": the channel count (16 bits), then the frames
}  // namespace

bool AiffFrameCount::Needed(int format, int channels) {
  const int subtype = format & SF_FORMAT_SUBMASK;
  return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF && channels == 1 &&
         (subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8);
}

// The order is that of the fields in SF_VIRTUAL_IO.
SF_VIRTUAL_IO AiffFrameCount::Calls() { return SF_VIRTUAL_IO{Length, Seek, Read, Write, Tell}; }

sf_count_t AiffFrameCount::Length(void* self) { return Of(self).fInner.get_filelen(Of(self).fInnerData); }

sf_count_t AiffFrameCount::Seek(sf_count_t offset, int whence, void* self) {
  return Of(self).fInner.seek(offset, whence, Of(self).fInnerData);
}

sf_count_t AiffFrameCount::Read(void* to, sf_count_t count, void* self) {
  return Of(self).fInner.read(to, count, Of(self).fInnerData);
}

sf_count_t AiffFrameCount::Tell(void* self) { return Of(self).fInner.tell(Of(self).fInnerData); }

// libsndfile writes an AIFF header whole, at the start of the file, in one write.
sf_count_t AiffFrameCount::Write(const void* from, sf_count_t count, void* self) {
  AiffFrameCount& file = Of(self);
  const char* bytes = static_cast<const char*>(from);
  const sf_count_t handed = *file.fFramesHanded;
  // An even count has no pad byte to correct. The upper limit keeps frames + 1 + kSoundHeaderBytes
  // within 32 bits, and the least count makes both comparisons stay inside the buffer.
  if (file.fInner.tell(file.fInnerData) != 0 || count < sf_count_t(kChunksAt) || handed % 2 == 0 ||
      handed >= sf_count_t(UINT32_MAX - kSoundHeaderBytes) || std::memcmp(bytes, "FORM", 4) != 0 ||
      std::memcmp(bytes + 8, "AIFF", 4) != 0)
    return file.fInner.write(from, count, file.fInnerData);
  const size_t common = FindChunk(bytes, size_t(count), "COMM");
  const size_t sound = FindChunk(bytes, size_t(count), "SSND");
  const size_t framesAt = common + kChunkHeaderBytes + kFramesInCommon;
  const uint32_t frames = uint32_t(handed);
  // The npos tests come first, since offsets computed from npos mean nothing. With 749 frames
  // handed over, the header must declare 750 frames and a sound chunk of 758 bytes; they become
  // 749 and 757.
  if (common == std::string::npos || sound == std::string::npos || framesAt + 4 > size_t(count) ||
      sound + kChunkHeaderBytes > size_t(count) || Big32(bytes + framesAt) != frames + 1 ||
      Big32(bytes + sound + 4) != frames + 1 + kSoundHeaderBytes)
    return file.fInner.write(from, count, file.fInnerData);
  // The caller's bytes are const, so a copy is changed; its length is the same, and so is the
  // count returned.
  std::vector<char> corrected(bytes, bytes + count);
  PutBig32(&corrected[framesAt], frames);
  PutBig32(&corrected[sound + 4], frames + uint32_t(kSoundHeaderBytes));
  return file.fInner.write(corrected.data(), count, file.fInnerData);
}

}  // namespace host
}  // namespace tarvo

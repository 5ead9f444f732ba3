// AiffFrameCount: libsndfile's virtual file between libsndfile writing an AIFF file of one-byte
// frames (8-bit mono) and the virtual file the bytes go to. An AIFF chunk of an odd length is
// followed by a pad byte; libsndfile writes that byte after an odd number of frames and then counts
// it as a frame in the header it writes at the end, so that the file declares, and every reader
// finds, one frame more than was written. As that header passes, this file puts in the frames the
// writer handed libsndfile: the frame count of the common chunk "COMM" and the size of the sound
// chunk "SSND" (the pad byte stays, outside the chunk, as AIFF wants it). Every other byte, and
// every position and length, passes through unchanged.
//
// A header that does not declare exactly one frame more than were handed over passes unchanged:
// a file of another shape is never patched blindly.
//
// Thread rule: one thread at a time, as the libsndfile file it serves; message side only.
#pragma once

#include <sndfile.h>

namespace tarvo {
namespace host {

class AiffFrameCount {
 public:
  // True for the formats (major type | subtype) and channel counts whose frames are one byte.
  static bool Needed(int format, int channels);

  // Passes the file through to `inner` called with `innerData`, which must outlive this object;
  // `framesHanded` counts the frames the writer has handed libsndfile, and must outlive it too.
  AiffFrameCount(const SF_VIRTUAL_IO& inner, void* innerData, const sf_count_t* framesHanded)
      : fInner(inner), fInnerData(innerData), fFramesHanded(framesHanded) {}
  AiffFrameCount(const AiffFrameCount&) = delete;
  AiffFrameCount& operator=(const AiffFrameCount&) = delete;

  // The calls to hand libsndfile with this object as their data.
  static SF_VIRTUAL_IO Calls();

 private:
  static AiffFrameCount& Of(void* self) { return *static_cast<AiffFrameCount*>(self); }
  static sf_count_t Length(void* self);
  static sf_count_t Seek(sf_count_t offset, int whence, void* self);
  static sf_count_t Read(void* to, sf_count_t count, void* self);
  static sf_count_t Write(const void* from, sf_count_t count, void* self);
  static sf_count_t Tell(void* self);

  SF_VIRTUAL_IO fInner;
  void* fInnerData;
  const sf_count_t* fFramesHanded;
};

}  // namespace host
}  // namespace tarvo

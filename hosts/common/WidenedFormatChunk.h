// WidenedFormatChunk: libsndfile's virtual file between libsndfile writing a float WAV file and the
// virtual file the bytes go to. libsndfile writes the format chunk of a float (or double) WAV in
// 16 bytes, without the size of its extension that the chunk of every format but integer PCM
// carries, and readers warn of it (sox: "wave header missing extended part of fmt chunk"). As the
// header passes, this file puts those two bytes in (an extension of size 0), grows the format
// chunk's size and the RIFF size by two, and moves everything after the chunk two bytes on.
// libsndfile sees its own positions and lengths throughout; the file it writes keeps its fact
// chunk. The filler chunk libsndfile calls "PAD " is named "JUNK", RIFF's name for filler, which
// readers skip quietly (scipy.io.wavfile warns of "PAD " as a chunk it does not understand).
//
// libsndfile writes a WAV header whole, at the start of the file, in one write. A write that reaches
// into the format chunk and is no such header, or a header of another layout, fails (a short
// write), so that a file of another shape is never patched blindly.
//
// Thread rule: one thread at a time, as the libsndfile file it serves; message side only.
#pragma once

#include <sndfile.h>

namespace tarvo {
namespace host {

class WidenedFormatChunk {
 public:
  // True for the formats (major type | subtype) that libsndfile writes with the short chunk.
  static bool Needed(int format);

  // Passes the file through to `inner` called with `innerData`, which must outlive this object.
  WidenedFormatChunk(const SF_VIRTUAL_IO& inner, void* innerData) : fInner(inner), fInnerData(innerData) {}
  WidenedFormatChunk(const WidenedFormatChunk&) = delete;
  WidenedFormatChunk& operator=(const WidenedFormatChunk&) = delete;

  // The calls to hand libsndfile with this object as their data.
  static SF_VIRTUAL_IO Calls();

 private:
  static WidenedFormatChunk& Of(void* self) { return *static_cast<WidenedFormatChunk*>(self); }
  static sf_count_t Length(void* self);
  static sf_count_t Seek(sf_count_t offset, int whence, void* self);
  static sf_count_t Read(void* to, sf_count_t count, void* self);
  static sf_count_t Write(const void* from, sf_count_t count, void* self);
  static sf_count_t Tell(void* self);

  // Writes the header libsndfile wrote at the start, widened; false when it has another layout.
  bool WriteHeader(const char* bytes, sf_count_t count);
  // Writes `count` bytes at `at` of the file below.
  bool WriteBelow(const void* bytes, sf_count_t count, sf_count_t at);

  SF_VIRTUAL_IO fInner;
  void* fInnerData;
  sf_count_t fPosition = 0;  // libsndfile's position, in its own bytes
};

}  // namespace host
}  // namespace tarvo

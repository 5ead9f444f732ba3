// AudioReader: an audio file (WAV, AIFF or FLAC, on libsndfile) read in pieces, de-interleaved
// into float channels, so that a host program holds a few thousand frames of it at a time however
// long it is. AudioFile::Read reads a file whole through it.
//
// A file whose data ends early gives the whole frames that are there: the reader reads to the
// end rather than trusting the frame count in the header, and once it has reached the end it can
// tell how many frames the header declared. A WAV written into a pipe by a streaming writer
// (`sox ... -t wav -`) declares no length: its data size is the "unknown" such writers put in,
// 0x7FFFF000 or 0xFFFFFFFF, since they cannot go back to fill it in. It is read to the end of its
// stream, however far past that size it goes (its samples are read as raw samples from where they
// begin, libsndfile being told the header's format), and its length is then the frames read. An
// AIFF or AIFF-C that came through a pipe is not taken at its header's word either: a streaming
// writer declares more frames than it may send (`sox ... -t aiff -` declares 0x7F000000 bytes of
// them), so its length is the frames the stream holds.
//
// An input that cannot seek (the standard input, a FIFO) is read as it comes when libsndfile reads
// it right that way: a WAV or AIFF file whose frames all have one size (integers, floats, A-law,
// mu-law) and, for AIFF, whose samples follow the sound chunk's header at once (its offset is 0).
// Any other (a FLAC stream, whose decoder must seek; ADPCM and GSM, whose decoder would read on
// past the stream's end to the length the header declares; an AIFF whose samples lie after an
// offset, which libsndfile skips only by seeking) is first copied to a temporary file, which is
// removed from its folder at once and goes when the reader closes it. What a pipe is is seen in
// its first bytes, looked at before they are read; a pipe whose header has not all come yet is
// copied too.
//
// Thread rule: one thread at a time; message side only, never the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

#include "AudioFile.h"

namespace tarvo {
namespace host {

class WalkedName;

class AudioReader {
 public:
  // Opens `path` ("-": the standard input; a name of a descriptor, /dev/stdin or /dev/fd/N, is read
  // through that descriptor as "-" is) through the walk of its name `name` (WalkedName.h). Throws std::runtime_error, one line naming the file, when it is missing, unreadable,
  // of another type or without channels or rate.
  AudioReader(const std::string& path, const std::shared_ptr<const WalkedName>& name);
  // The same for a name walked here.
  explicit AudioReader(const std::string& path);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  const std::string& Path() const { return fPath; }
  size_t ChannelCount() const { return fChannels; }
  int SampleRate() const { return fSampleRate; }  // Hz
  const AudioFormat& Format() const { return fFormat; }
  // The frames libsndfile counts before reading: those there are in a file that can seek (a pipe
  // copied to a temporary file included), whatever its header says; those the header declares in
  // one read as it comes. -1 when it does not know: a FLAC stream that does not say, a WAV read as
  // it comes whose header leaves its length unknown, and an AIFF read as it comes.
  int64_t Frames() const;
  // True for a WAV whose data size is a streaming writer's "unknown", and for an AIFF from a pipe
  // (see above): its length is the frames read.
  bool LengthUnknown() const { return fLengthUnknown; }

  // Reads up to `frames` frames into channels[c][0 .. frames) for every channel and answers how
  // many it read: fewer only at the end of the data, 0 from then on. Throws std::runtime_error
  // naming the file when the data cannot be read.
  size_t Read(float* const* channels, size_t frames);
  bool AtEnd() const { return fAtEnd; }
  size_t FramesRead() const { return fFramesRead; }
  // The frames the header declares, at least those read (those read when it leaves the length
  // unknown); meaningful once AtEnd.
  size_t DeclaredFrames() const;

 private:
  class SamplesFile;

  // Refills the interleaved block from the file; false at the end of the data.
  bool Fill();

  std::string fPath;
  std::unique_ptr<SamplesFile> fSamples;  // the raw samples of a file of unknown length; null else
  SNDFILE* fFile = nullptr;   // owned
  SF_INFO fInfo = {};
  size_t fChannels = 0;
  int fSampleRate = 0;
  AudioFormat fFormat;
  std::vector<float> fBlock;  // interleaved frames read from the file and not yet handed out
  size_t fBlockFrames = 0;    // frames in fBlock
  size_t fBlockPosition = 0;  // the next frame of fBlock to hand out
  size_t fFramesRead = 0;     // frames handed out so far
  bool fAtEnd = false;
  bool fLengthUnknown = false;
  bool fSeekable = false;     // libsndfile reads a file that can seek, not a pipe as it comes
  size_t fHeaderFrames = 0;   // the frames the header declares; 0 when it does not say
};

}  // namespace host
}  // namespace tarvo

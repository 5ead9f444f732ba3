// AudioWriter: an audio file written in pieces from float channels, on libsndfile, into an
// OutputFile, so that a host program holds a few thousand frames of it at a time however long it
// is. The file takes shape in the output's temporary file beside its target and appears only when
// the output is committed (OutputFile.h). An output that cannot seek (the standard output, a
// FIFO) is streamed in constant memory too: its header goes out first, so the writer must be told
// how many frames the file will hold; the header then declares them, and the bytes are those of
// the same file written to a disk (for FLAC, a stream's header leaves the sample count and the
// checksum unset, which FLAC allows). A WAV or AIFF stream may be of unknown length (its input
// declared none): its header then says so as streaming writers do, and the stream holds just the
// frames written. A WAV's has the data size 0x7FFFF000 in whole frames (and the RIFF size and a
// fact chunk's frame count to match); an AIFF's, since its readers read no further than its
// header says, declares the most frames an AIFF file holds (MostFrames). AudioFile::Write writes
// through it.
//
// A float WAV file gets the format chunk and the fact chunk that such files carry
// (WidenedFormatChunk.h), and an 8-bit mono AIFF of an odd number of frames declares those frames
// (AiffFrameCount.h), on a file and on a stream alike. A file of no frames is a whole file of its
// format too: a FLAC one holds its stream information block alone.
//
// Thread rule: one thread at a time; message side only, never the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>

#include "AiffFrameCount.h"
#include "AudioFile.h"
#include "OutputFile.h"
#include "WidenedFormatChunk.h"

namespace tarvo {
namespace host {

class AudioWriter {
 public:
  // Starts a file of `channels` channels at `sampleRate` Hz in `format` (samples past full scale
  // are clipped in integer formats) on `output`, which must outlive the writer. `frames` is the
  // number of frames the file will hold, or -1 when it is not known; a FLAC stream needs it, and a
  // WAV stream longer than MostFrames leaves it unknown. Throws std::runtime_error
  // naming the output when there are no channels, the format, channel count or rate cannot be
  // written, such a stream's length is not known, a file cannot hold `frames` (MostFrames), or the
  // file cannot be started.
  AudioWriter(OutputFile& output, size_t channels, int sampleRate, const AudioFormat& format, int64_t frames = -1);
  // An unfinished file is abandoned: nothing of it reaches the output.
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Appends channels[c][0 .. frames) of every channel. The frames reach the file a block at a
  // time, so a failed write throws std::runtime_error naming the output from this call, a later
  // one or Finish (one line: "cannot write 'NAME': reason"); so do frames past MostFrames, except
  // on a WAV stream of unknown length.
  void Write(const float* const* channels, size_t frames);
  // Completes the file (its header; a stream whose frames fell short of those its header declared
  // gets silence up to them, one of unknown length nothing); the output is then ready to be
  // committed. Throws std::runtime_error naming the output on failure, and for a stream given more
  // frames than it declared.
  void Finish();
  size_t FramesWritten() const { return fFramesWritten; }
  // The frames of silence Finish added to a stream; 0 for a file.
  size_t FramesPadded() const { return fFramesPadded; }
  // The most frames of `channels` channels a file of `format` holds: a WAV's and an AIFF's header
  // give sizes in 32 bits, so their samples take at most 4 GiB less room for the header; a FLAC's
  // are not bounded so.
  static int64_t MostFrames(const AudioFormat& format, size_t channels);
  // The samples written so far that went past full scale and were clipped: those that, scaled to
  // the file's integers and rounded, would not fit them (from 32767.5 / 32768 up and below
  // -32768.5 / 32768 at 16 bits). Counted for integer samples only: floats hold them.
  size_t SamplesClipped() const { return fSamplesClipped; }

 private:
  class Target;
  class DiskFile;
  class StreamFile;
  // The virtual files between libsndfile and the one below, for the formats whose header
  // libsndfile writes in a way readers take amiss; at most one is used.
  struct HeaderMending {
    std::unique_ptr<WidenedFormatChunk> widened;  // float WAV
    std::unique_ptr<AiffFrameCount> counted;      // 8-bit mono AIFF
  };
  // libsndfile's file opened for writing on the virtual file `calls` with `data`, through the
  // mending (kept in `mending`) its format needs; `framesHanded` counts the frames written to it.
  static SNDFILE* OpenWriting(SF_VIRTUAL_IO calls, void* data, SF_INFO* info, const sf_count_t* framesHanded,
                              HeaderMending* mending);
  // Makes the header of a file without data that of a stream of unknown length (a WAV's or an
  // AIFF's); false when it cannot.
  static bool MarkLengthUnknown(std::vector<char>* header, const AudioFormat& format, size_t channels);
  // The final header of a file of `frames` frames and the file's whole length, from a file written
  // to a HeaderProbe; false when libsndfile cannot write it.
  static bool ProbeHeader(SF_INFO info, int64_t frames, std::vector<char>* header, sf_count_t* length);

  // Hands the frames gathered in the block to libsndfile.
  void Flush();
  // A failed write as one line: the output's own when the output refused the bytes (it names the
  // output), else libsndfile's reason under the output's name.
  std::runtime_error WriteFailure(const std::string& libsndfileReason) const;
  // The refusal of a file longer than fMostFrames.
  std::runtime_error TooLong() const;

  OutputFile& fOutput;
  size_t fChannels;
  int64_t fDeclaredFrames = -1;                  // a stream: the frames its header declares; -1: unknown
  int64_t fMostFrames = 0;                       // MostFrames of the format and channels
  bool fLengthOpen = false;                      // a WAV stream of unknown length: fMostFrames not held
  std::string fFormatName;                       // "WAV" or "AIFF", for TooLong
  std::unique_ptr<Target> fTarget;               // libsndfile's virtual file on the output
  StreamFile* fStream = nullptr;                 // fTarget, for an output that cannot seek
  HeaderMending fMending;                        // between libsndfile and fTarget
  SNDFILE* fFile = nullptr;                      // owned until Finish
  sf_count_t fFramesHanded = 0;                  // frames handed to libsndfile, silence included
  std::vector<float> fBlock;                     // interleaved frames not yet handed to libsndfile
  size_t fBlockFrames = 0;                       // frames in fBlock
  size_t fFramesWritten = 0;
  size_t fFramesPadded = 0;
  // A sample at or above fClipAbove, or below fClipBelow, is clipped (full scale +-1); infinite for
  // floats.
  double fClipAbove;
  double fClipBelow;
  size_t fSamplesClipped = 0;
  std::string fEmptyFile;  // what a file of no frames holds where libsndfile writes nothing (FLAC)
};

}  // namespace host
}  // namespace tarvo

// AudioWriter: an audio file written in pieces from float channels, on libsndfile, into an
// OutputFile, so that a host program holds a few thousand frames of it at a time however long it
// is. The file takes shape in the output's temporary file beside its target and appears only when
// the output is committed (OutputFile.h); an output that cannot seek (the standard output, a FIFO)
// gets the file made whole in memory first and written at Finish. AudioFile::Write writes
// through it.
//
// Thread rule: one thread at a time; message side only, never the audio thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <sndfile.h>

#include "AudioFile.h"
#include "OutputFile.h"

namespace tarvo {
namespace host {

class AudioWriter {
 public:
  // Starts a file of `channels` channels at `sampleRate` Hz in `format` (samples past full scale
  // are clipped in integer formats) on `output`, which must outlive the writer. Throws
  // std::runtime_error naming the output when there are no channels or the format, channel
  // count or rate cannot be written, or the file cannot be started.
  AudioWriter(OutputFile& output, size_t channels, int sampleRate, const AudioFormat& format);
  // An unfinished file is abandoned: nothing of it reaches the output.
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Appends channels[c][0 .. frames) of every channel. The frames reach the file a block at a
  // time, so a failed write throws std::runtime_error naming the output from this call, a later
  // one or Finish.
  void Write(const float* const* channels, size_t frames);
  // Completes the file (its header, and for a stream its bytes into the output); the output is
  // then ready to be committed. Throws std::runtime_error naming the output on failure.
  void Finish();
  size_t FramesWritten() const { return fFramesWritten; }

 private:
  struct MemoryFile;

  // Hands the frames gathered in the block to libsndfile.
  void Flush();

  OutputFile& fOutput;
  size_t fChannels;
  std::unique_ptr<MemoryFile> fMemory;  // the whole file, for an output that cannot seek
  SNDFILE* fFile = nullptr;             // owned until Finish
  std::vector<float> fBlock;            // interleaved frames not yet handed to libsndfile
  size_t fBlockFrames = 0;              // frames in fBlock
  size_t fFramesWritten = 0;
};

}  // namespace host
}  // namespace tarvo

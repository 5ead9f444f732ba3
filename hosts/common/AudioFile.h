// Audio files for the host programs: WAV, AIFF and FLAC read into de-interleaved float channels
// and written back, on libsndfile. Files are read and written whole, on the message side; nothing
// here is for the audio thread.
#pragma once

#include <string>
#include <vector>

#include <sndfile.h>

namespace tarvo {
namespace host {

// A file format as libsndfile reports it: a major type (SF_FORMAT_WAV, SF_FORMAT_AIFF,
// SF_FORMAT_FLAC, ...) and a subtype (SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT, ...).
struct AudioFormat {
  int majorType = SF_FORMAT_WAV;
  int subtype = SF_FORMAT_PCM_16;

  // "wav16", "wav24", "wav32", "wavfloat", "aiff16", "aiff24", "aiff32", "aifffloat", "flac16",
  // "flac24"; throws std::runtime_error naming the format otherwise.
  static AudioFormat Named(const std::string& name);
  bool operator==(const AudioFormat& other) const { return majorType == other.majorType && subtype == other.subtype; }
};

struct AudioFile {
  std::vector<std::vector<float>> channels;  // [channel][frame], full scale +-1
  int sampleRate = 44100;                    // Hz
  AudioFormat format;                        // as read, or as Write will write

  size_t ChannelCount() const { return channels.size(); }
  size_t FrameCount() const { return channels.empty() ? 0 : channels[0].size(); }

  // Reads a WAV, AIFF or FLAC file whole. A file whose data ends early gives the whole frames
  // that are there. Throws std::runtime_error, one line naming the file, when the file is
  // missing, unreadable, of another type or without channels.
  static AudioFile Read(const std::string& path);

  // Writes the channels in `format` (samples past full scale are clipped in integer formats).
  // The file appears whole or not at all: it is written to a temporary file in the same folder
  // and renamed onto `path` on success; on failure nothing is left and an existing file at
  // `path` is untouched. Throws std::runtime_error naming the file when there are no channels,
  // the channels differ in length, the rate or format cannot be written, or the write fails.
  void Write(const std::string& path) const;
};

}  // namespace host
}  // namespace tarvo

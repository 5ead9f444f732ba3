// Audio files for the host programs: WAV, AIFF and FLAC read into de-interleaved float channels
// and written back, on libsndfile. Files are read and written whole, on the message side; nothing
// here is for the audio thread. Renders, whose files may be long, read and write in pieces through
// AudioReader and AudioWriter instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <sndfile.h>

#include "OutputFile.h"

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

// Bytes a sample of `subtype` takes in a file's data, for the subtypes of fixed-size samples; 0
// for the others (coded ones: ADPCM, GSM).
int BytesPerSample(int subtype);

// For a file read from `path` whose data ended after `framesRead` of the `declaredFrames` its
// header declares, a line that says so ("'in.wav' ends inside its data: 749 of 1000 frames
// read"); otherwise empty.
std::string ShortfallWarning(const std::string& path, size_t framesRead, size_t declaredFrames);
// For a file written to `path` in `format` whose samples went past full scale, `clipped` of them,
// a line that says so ("'out.wav': 1680 samples were clipped: the render went past full scale,
// the most 16-bit samples hold"); otherwise empty.
std::string ClipWarning(const std::string& path, size_t clipped, const AudioFormat& format);
// When `path` has an extension and it is not one of `format`'s ("out.flac", "out.png" for a WAV),
// a line that says the file is written in `format` all the same; otherwise empty.
std::string ExtensionWarning(const std::string& path, const AudioFormat& format);
// The format a host program writes `output` in when it reads `input`: the input's type and sample
// format, with three exceptions. The standard output is always WAV, for a player that reads WAV
// from its standard input. Samples that are coded (mu-law, A-law, ADPCM, GSM, ...) come out as
// 16-bit integers, and 8-bit integers as the type stores them (unsigned in WAV, signed in AIFF
// and FLAC). A float WAV comes out in the plain form rather than the extensible one, which
// readers take without a warning.
AudioFormat FormatWritten(const AudioFormat& input, const OutputFile& output);

struct AudioFile {
  std::vector<std::vector<float>> channels;  // [channel][frame], full scale +-1
  int sampleRate = 44100;                    // Hz
  AudioFormat format;                        // as read, or as Write will write
  size_t declaredFrames = 0;                 // as read: the frames the header declares

  size_t ChannelCount() const { return channels.size(); }
  size_t FrameCount() const { return channels.empty() ? 0 : channels[0].size(); }

  // Reads a WAV, AIFF or FLAC file whole ("-": the standard input). A file whose data ends early
  // gives the whole frames that are there. Throws std::runtime_error, one line naming the file,
  // when the file is missing, unreadable, of another type or without channels.
  static AudioFile Read(const std::string& path);
  // For a file read from `path` whose data ended before the frames its header declares, a line
  // that says so ("'in.wav' ends inside its data: 749 of 1000 frames read"); otherwise empty.
  std::string ShortfallWarning(const std::string& path) const;
  // ExtensionWarning(path, format).
  std::string ExtensionWarning(const std::string& path) const;

  // Writes the channels in `format` (samples past full scale are clipped in integer formats) to
  // `output`, which shows them when it is committed (OutputFile.h). Throws std::runtime_error
  // naming the file when there are no channels, the channels differ in length, the rate or
  // format cannot be written, or the write fails.
  void Write(OutputFile& output) const;
  // The same to the file `path` ("-": the standard output), committed at once: the file appears
  // whole or not at all, and on failure an existing file is untouched.
  void Write(const std::string& path) const;
};

}  // namespace host
}  // namespace tarvo

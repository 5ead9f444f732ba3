/*
 * Moves whole files between disk and de-interleaved float channels, and decides the format and the
 * warnings that go with a file. Reading collects blocks from an AudioReader; writing hands all
 * channels to an AudioWriter at once, over an OutputFile that shows the result only when
 * committed. The warning functions return text, empty when there is nothing to say, and leave the
 * printing to the caller.
 */
#include "AudioFile.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "AudioReader.h"
#include "AudioWriter.h"
#include "PrintableText.h"

namespace tarvo {
namespace host {
namespace {

constexpr size_t kBlockFrames = 4096;  // frames taken from the reader at a time

std::runtime_error Failure(const char* action, const std::string& path, std::string reason) {
  // Keeps the message to one line, whatever the reason holds.
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return std::runtime_error("cannot " + std::string(action) + " '" + path + "': " + reason);
}

// The extension of a file's name, after its last dot, in lower case; empty when it has none (a
// name that begins with its only dot, as hidden files do, has none).
std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.rfind('/'), dot = path.rfind('.');
  const size_t nameBegin = slash == std::string::npos ? 0 : slash + 1;
  // A dot before the name belongs to a directory, as in "takes.v2/out", and one at its start to a
  // hidden file.
  if (dot == std::string::npos || dot <= nameBegin) return std::string();
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The major type an extension names: one of the formats written here, or 0 for any other.
int TypeOfExtension(const std::string& extension) {
  if (extension == "wav" || extension == "wave") return SF_FORMAT_WAV;
  if (extension == "aif" || extension == "aiff" || extension == "aifc") return SF_FORMAT_AIFF;
  if (extension == "flac") return SF_FORMAT_FLAC;
  return 0;
}

const char* TypeName(int majorType) {
  switch (majorType) {
    case SF_FORMAT_AIFF: return "AIFF";
    case SF_FORMAT_FLAC: return "FLAC";
    default: return "WAV";
  }
}

}  // namespace

int BytesPerSample(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
  }
}

AudioFormat AudioFormat::Named(const std::string& name) {
  struct Entry {
    const char* name;
    int majorType, subtype;
  };
  // The message below lists these names by hand, so a new entry must be added there too. Names
  // match exactly, in lower case.
  static const Entry kFormats[] = {
      {"wav16", SF_FORMAT_WAV, SF_FORMAT_PCM_16},      {"wav24", SF_FORMAT_WAV, SF_FORMAT_PCM_24},
      {"wav32", SF_FORMAT_WAV, SF_FORMAT_PCM_32},      {"wavfloat", SF_FORMAT_WAV, SF_FORMAT_FLOAT},
      {"aiff16", SF_FORMAT_AIFF, SF_FORMAT_PCM_16},    {"aiff24", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
      {"aiff32", SF_FORMAT_AIFF, SF_FORMAT_PCM_32},    {"aifffloat", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
      {"flac16", SF_FORMAT_FLAC, SF_FORMAT_PCM_16},    {"flac24", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
  };
  for (const Entry& e : kFormats)
    if (name == e.name) return AudioFormat{e.majorType, e.subtype};
  throw std::runtime_error("unknown audio format '" + name +
                           "' (wav16, wav24, wav32, wavfloat, aiff16, aiff24, aiff32, aifffloat, flac16, flac24)");
}

AudioFile AudioFile::Read(const std::string& path) {
  AudioReader reader(path);
  AudioFile result;
  result.sampleRate = reader.SampleRate();
  result.format = reader.Format();
  result.channels.assign(reader.ChannelCount(), std::vector<float>());
  std::vector<std::vector<float>> block(reader.ChannelCount(), std::vector<float>(kBlockFrames));
  std::vector<float*> pointers;
  // The buffers are allocated once and keep their size, so these pointers hold for every block.
  for (std::vector<float>& channel : block) pointers.push_back(channel.data());
  while (const size_t got = reader.Read(pointers.data(), kBlockFrames)) {
    // Only the first `got` frames belong to this block; the rest of the buffer is left from
    // before. If the reader fills each block, 10000 frames arrive as 4096, 4096 and 1808.
    for (size_t c = 0; c < block.size(); ++c)
      result.channels[c].insert(result.channels[c].end(), block[c].begin(), block[c].begin() + long(got));
  }
  result.declaredFrames = reader.DeclaredFrames();
  return result;
}

std::string ShortfallWarning(const std::string& path, size_t framesRead, size_t declaredFrames) {
  // Also keeps quiet when more frames were read than the header declares.
  if (declaredFrames <= framesRead) return std::string();
  return "'" + path + "' ends inside its data: " + std::to_string(framesRead) + " of " +
         Counted(declaredFrames, "frame") + " read";
}

std::string ClipWarning(const std::string& path, size_t clipped, const AudioFormat& format) {
  if (clipped == 0) return std::string();
  std::string bits;
  switch (format.subtype) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: bits = "8"; break;
    case SF_FORMAT_PCM_24: bits = "24"; break;
    case SF_FORMAT_PCM_32: bits = "32"; break;
    default: bits = "16";
  }
  return "'" + path + "': " + std::to_string(clipped) + (clipped == 1 ? " sample was" : " samples were") +
         " clipped: the render went past full scale, the most " + bits + "-bit samples hold";
}

std::string ExtensionWarning(const std::string& path, const AudioFormat& format) {
  const std::string extension = ExtensionOf(path);
  // The extensible form shares the extensions of plain WAV, so it is compared as WAV. An unknown
  // extension gives 0, which equals no type written here, and so is warned about as well.
  const int written = format.majorType == SF_FORMAT_WAVEX ? SF_FORMAT_WAV : format.majorType;
  if (extension.empty() || TypeOfExtension(extension) == written) return std::string();
  // Takes the extension from the path again to show it as the user typed it, since the one
  // compared is in lower case. A dot is sure to be there, as the extension is not empty.
  return "'" + path + "' is written as " + TypeName(written) + ", the format of the input, though its name ends in " +
         path.substr(path.rfind('.'));
}

// Settles the major type first, because the 8-bit subtype depends on it: signed 8-bit AIFF sent to
// the standard output becomes WAV and therefore unsigned.
AudioFormat FormatWritten(const AudioFormat& input, const OutputFile& output) {
  AudioFormat written = input;
  if (output.IsStandardOutput() && input.majorType != SF_FORMAT_WAVEX) written.majorType = SF_FORMAT_WAV;
  const bool wav = written.majorType == SF_FORMAT_WAV || written.majorType == SF_FORMAT_WAVEX;
  switch (input.subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      written.subtype = wav ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
      break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      // Only float and double leave the extensible form; integer samples of 16 bits and more keep
      // it.
      if (written.majorType == SF_FORMAT_WAVEX) written.majorType = SF_FORMAT_WAV;
      break;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      break;
    default:
      // Coded samples end here, so a mu-law input is written with 16 bits.
      written.subtype = SF_FORMAT_PCM_16;
  }
  return written;
}

std::string AudioFile::ShortfallWarning(const std::string& path) const {
  // The member hides the free function of the same name, so the call needs `host::` to reach it.
  return host::ShortfallWarning(path, FrameCount(), declaredFrames);
}

std::string AudioFile::ExtensionWarning(const std::string& path) const { return host::ExtensionWarning(path, format); }

void AudioFile::Write(const std::string& path) const {
  OutputFile output(path, std::cout);
  Write(output);
  // Reached only when the write raised nothing, so a failed write is never committed.
  output.Commit();
}

void AudioFile::Write(OutputFile& output) const {
  // FrameCount is the length of the first channel, and the writer is told to take that many frames
  // from each pointer, so a shorter channel would be read past its end. Without channels the loop
  // does not run and channels[0] is not touched.
  for (const auto& channel : channels)
    if (channel.size() != channels[0].size()) throw Failure("write", output.Name(), "the channels differ in length");
  AudioWriter writer(output, channels.size(), sampleRate, format, int64_t(FrameCount()));
  std::vector<const float*> pointers;
  for (const std::vector<float>& channel : channels) pointers.push_back(channel.data());
  writer.Write(pointers.data(), FrameCount());
  // Finishes the audio data but does not commit; that is left to the owner of `output`.
  writer.Finish();
}

}  // namespace host
}  // namespace tarvo

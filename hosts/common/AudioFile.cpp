#include "AudioFile.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {
namespace host {
namespace {

constexpr size_t kBlockFrames = 4096;  // frames converted per libsndfile call

std::runtime_error Failure(const char* action, const std::string& path, std::string reason) {
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return std::runtime_error("cannot " + std::string(action) + " '" + path + "': " + reason);
}

bool IsReadableType(int majorType) {
  return majorType == SF_FORMAT_WAV || majorType == SF_FORMAT_WAVEX || majorType == SF_FORMAT_AIFF ||
         majorType == SF_FORMAT_FLAC;
}

// libsndfile's virtual file on a growing block of memory: how a file is made whole before it is
// written to an output that cannot seek.
struct MemoryFile {
  std::vector<char> bytes;
  sf_count_t position = 0;

  static sf_count_t Length(void* self) { return sf_count_t(static_cast<MemoryFile*>(self)->bytes.size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    MemoryFile& file = *static_cast<MemoryFile*>(self);
    const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? Length(self) : 0;
    if (base + offset < 0) return -1;
    file.position = base + offset;
    return file.position;
  }
  static sf_count_t Read(void* to, sf_count_t count, void* self) {
    MemoryFile& file = *static_cast<MemoryFile*>(self);
    const sf_count_t available = std::max<sf_count_t>(0, Length(self) - file.position);
    const sf_count_t n = std::min(count, available);
    if (n > 0) std::memcpy(to, file.bytes.data() + file.position, size_t(n));
    file.position += n;
    return n;
  }
  static sf_count_t Write(const void* from, sf_count_t count, void* self) {
    MemoryFile& file = *static_cast<MemoryFile*>(self);
    const size_t end = size_t(file.position + count);
    if (end > file.bytes.size()) file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, from, size_t(count));
    file.position += count;
    return count;
  }
  static sf_count_t Tell(void* self) { return static_cast<MemoryFile*>(self)->position; }
};

// Bytes a sample takes in the file's data, for the subtypes a file of fixed-size frames holds;
// 0 for the others.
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

// The frames the file's header declares. libsndfile answers the frames that are there, so for WAV
// and AIFF the data chunk's own length is read; a length of 0 or all ones is a writer's "unknown".
size_t DeclaredFrames(SNDFILE* file, const SF_INFO& info) {
  const size_t counted = info.frames > 0 ? size_t(info.frames) : 0;
  const int majorType = info.format & SF_FORMAT_TYPEMASK;
  const bool aiff = majorType == SF_FORMAT_AIFF;
  if (majorType != SF_FORMAT_WAV && majorType != SF_FORMAT_WAVEX && !aiff) return counted;
  const int frameBytes = BytesPerSample(info.format & SF_FORMAT_SUBMASK) * info.channels;
  SF_CHUNK_INFO wanted = {};
  std::strcpy(wanted.id, aiff ? "SSND" : "data");
  wanted.id_size = 4;
  SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
  SF_CHUNK_INFO found = {};
  if (frameBytes <= 0 || !chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return counted;
  const unsigned header = aiff ? 8 : 0;  // the sound chunk's offset and block size
  if (found.datalen == 0 || found.datalen == 0xFFFFFFFFu || found.datalen < header) return counted;
  return std::max(counted, size_t(found.datalen - header) / size_t(frameBytes));
}

// Where a file's extension says what it holds: its major type, or 0 for an extension of none of
// the formats written here.
int TypeOfExtension(const std::string& path) {
  const size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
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

AudioFormat AudioFormat::Named(const std::string& name) {
  struct Entry {
    const char* name;
    int majorType, subtype;
  };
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
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) throw Failure("read", path, sf_strerror(nullptr));
  struct Closer {
    SNDFILE* file;
    ~Closer() { sf_close(file); }
  } closer{file};

  AudioFile result;
  result.sampleRate = info.samplerate;
  result.format = AudioFormat{info.format & SF_FORMAT_TYPEMASK, info.format & SF_FORMAT_SUBMASK};
  if (!IsReadableType(result.format.majorType)) throw Failure("read", path, "not a WAV, AIFF or FLAC file");
  if (info.channels <= 0) throw Failure("read", path, "the file has no channels");
  if (info.samplerate <= 0) throw Failure("read", path, "the file has no sample rate");

  // Read to the end rather than trusting the frame count in the header: a file cut short holds
  // fewer frames than its header says, and libsndfile answers only the whole frames that are there.
  const size_t channelCount = static_cast<size_t>(info.channels);
  result.channels.assign(channelCount, std::vector<float>());
  std::vector<float> block(kBlockFrames * channelCount);
  for (;;) {
    const sf_count_t got = sf_readf_float(file, block.data(), static_cast<sf_count_t>(kBlockFrames));
    if (got <= 0) break;
    for (size_t c = 0; c < channelCount; ++c)
      for (sf_count_t n = 0; n < got; ++n) result.channels[c].push_back(block[n * channelCount + c]);
  }
  if (sf_error(file) != SF_ERR_NO_ERROR) throw Failure("read", path, sf_strerror(file));
  result.declaredFrames = std::max(DeclaredFrames(file, info), result.FrameCount());
  return result;
}

std::string AudioFile::ShortfallWarning(const std::string& path) const {
  if (declaredFrames <= FrameCount()) return std::string();
  return "'" + path + "' ends inside its data: " + std::to_string(FrameCount()) + " of " +
         std::to_string(declaredFrames) + " frames read";
}

std::string AudioFile::ExtensionWarning(const std::string& path) const {
  const int named = TypeOfExtension(path);
  const int written = format.majorType == SF_FORMAT_WAVEX ? SF_FORMAT_WAV : format.majorType;
  if (named == 0 || named == written) return std::string();
  return "'" + path + "' is written as " + TypeName(written) + ", the format of the input, though its name ends in " +
         path.substr(path.rfind('.'));
}

void AudioFile::Write(const std::string& path) const {
  OutputFile output(path, std::cout);
  Write(output);
  output.Commit();
}

void AudioFile::Write(OutputFile& output) const {
  const std::string& path = output.Name();
  if (channels.empty()) throw Failure("write", path, "there are no channels to write");
  for (const auto& channel : channels)
    if (channel.size() != channels[0].size()) throw Failure("write", path, "the channels differ in length");
  SF_INFO info = {};
  info.samplerate = sampleRate;
  info.channels = static_cast<int>(channels.size());
  info.format = format.majorType | format.subtype;
  if (sampleRate <= 0 || !sf_format_check(&info))
    throw Failure("write", path, "this format, channel count or sample rate cannot be written");

  // A file is made in place when the output can seek; otherwise whole in memory, then written.
  MemoryFile memory;
  SF_VIRTUAL_IO memoryIO = {MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write,
                            MemoryFile::Tell};
  // libsndfile is told not to close the descriptor: the OutputFile owns it.
  SNDFILE* file = output.IsStream() ? sf_open_virtual(&memoryIO, SFM_WRITE, &info, &memory)
                                    : sf_open_fd(output.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!file) throw Failure("write", path, sf_strerror(nullptr));
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

  const size_t frames = FrameCount(), channelCount = channels.size();
  std::vector<float> block(kBlockFrames * channelCount);
  bool written = true;
  for (size_t start = 0; start < frames && written; start += kBlockFrames) {
    const size_t count = std::min(kBlockFrames, frames - start);
    for (size_t n = 0; n < count; ++n)
      for (size_t c = 0; c < channelCount; ++c) block[n * channelCount + c] = channels[c][start + n];
    written = sf_writef_float(file, block.data(), static_cast<sf_count_t>(count)) == static_cast<sf_count_t>(count);
  }
  const std::string writeError = written ? std::string() : sf_strerror(file);
  const int closeError = sf_close(file);
  if (!written) throw Failure("write", path, writeError);
  if (closeError != SF_ERR_NO_ERROR) throw Failure("write", path, sf_error_number(closeError));
  if (output.IsStream()) output.Write(memory.bytes.data(), memory.bytes.size());
}

}  // namespace host
}  // namespace tarvo

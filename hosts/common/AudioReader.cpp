#include "AudioReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <stdexcept>

#include "AiffHeader.h"
#include "WalkedName.h"
#include "ScratchFile.h"
#include "WavHeader.h"

namespace tarvo {
namespace host {
namespace {

constexpr size_t kBlockFrames = 4096;  // frames converted per libsndfile call
// The most of a pipe looked at before it is read: a header of any usual size, and no more than a
// pipe holds by default.
constexpr size_t kPeekBytes = 1 << 16;

std::runtime_error Failure(const std::string& path, std::string reason) {
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return std::runtime_error("cannot read '" + path + "': " + reason);
}

bool IsReadableType(int majorType) {
  return majorType == SF_FORMAT_WAV || majorType == SF_FORMAT_WAVEX || majorType == SF_FORMAT_AIFF ||
         majorType == SF_FORMAT_FLAC;
}

bool IsWav(int majorType) { return majorType == SF_FORMAT_WAV || majorType == SF_FORMAT_WAVEX; }

// The length of the data chunk (WAV) or sound chunk (AIFF) as the header states it, read from
// libsndfile's record of the header; false for other types and when it cannot be had.
bool StatedDataLength(SNDFILE* file, int majorType, uint32_t* length) {
  if (!IsWav(majorType) && majorType != SF_FORMAT_AIFF) return false;
  SF_CHUNK_INFO wanted = {};
  std::strcpy(wanted.id, majorType == SF_FORMAT_AIFF ? "SSND" : "data");
  wanted.id_size = 4;
  SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
  SF_CHUNK_INFO found = {};
  if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return false;
  *length = found.datalen;
  return true;
}

// The frame count of an AIFF's common chunk "COMM", the frames the file declares; false when it
// cannot be had. It is read from the file, so only for a file that can seek.
bool CommonChunkFrames(SNDFILE* file, uint32_t* frames) {
  SF_CHUNK_INFO wanted = {};
  std::strcpy(wanted.id, "COMM");
  wanted.id_size = 4;
  SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
  SF_CHUNK_INFO found = {};
  if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR || found.datalen < 6 || found.datalen > 64)
    return false;
  char common[64];
  found.data = common;
  if (sf_get_chunk_data(chunk, &found) != SF_ERR_NO_ERROR) return false;
  *frames = AiffHeader::Big32(common + 2);  // after the channel count
  return true;
}

// The frames the file's header declares. libsndfile answers the frames that are there in a file
// that can seek, so there the header is read: an AIFF's common chunk, a WAV's data chunk length (a
// length of 0 or all ones is a writer's "unknown"). Read as it comes, libsndfile's count is the
// header's.
size_t HeaderFrames(SNDFILE* file, const SF_INFO& info, bool seekable) {
  // SF_COUNT_MAX: a stream that does not say (a FLAC stream leaves its sample count unset).
  const size_t counted = info.frames > 0 && info.frames < SF_COUNT_MAX ? size_t(info.frames) : 0;
  const int majorType = info.format & SF_FORMAT_TYPEMASK;
  if (majorType == SF_FORMAT_AIFF) {
    // Not the sound chunk's length: it holds an offset before the samples as well.
    uint32_t frames = 0;
    return seekable && CommonChunkFrames(file, &frames) ? std::max(counted, size_t(frames)) : counted;
  }
  const int frameBytes = BytesPerSample(info.format & SF_FORMAT_SUBMASK) * info.channels;
  uint32_t length = 0;
  if (frameBytes <= 0 || !StatedDataLength(file, majorType, &length)) return counted;
  if (length == 0 || length == 0xFFFFFFFFu) return counted;
  return std::max(counted, size_t(length) / size_t(frameBytes));
}

// libsndfile's virtual file on bytes in memory, for reading only: a stream's first bytes, looked at
// before the stream is read.
struct MemoryFile {
  const std::string& bytes;
  sf_count_t position = 0;

  static MemoryFile& Of(void* self) { return *static_cast<MemoryFile*>(self); }
  static sf_count_t Length(void* self) { return sf_count_t(Of(self).bytes.size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    MemoryFile& file = Of(self);
    const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? Length(self) : 0;
    if (base + offset < 0) return -1;
    return file.position = base + offset;
  }
  static sf_count_t Read(void* to, sf_count_t count, void* self) {
    MemoryFile& file = Of(self);
    const sf_count_t left = std::max<sf_count_t>(0, Length(self) - file.position);
    const sf_count_t n = std::min(count, left);
    if (n > 0) std::memcpy(to, file.bytes.data() + file.position, size_t(n));
    file.position += n;
    return n;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return Of(self).position; }
};

// libsndfile's reading of the first bytes of a WAV or AIFF file: its format, channels and rate;
// false when they are not the start of one, or not enough of it.
bool ReadHead(const std::string& head, SF_INFO* info) {
  if (head.size() < 4 || (head.compare(0, 4, "RIFF") != 0 && head.compare(0, 4, "RF64") != 0 &&
                          head.compare(0, 4, "FORM") != 0))
    return false;
  MemoryFile memory{head};
  SF_VIRTUAL_IO calls{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
  *info = SF_INFO{};
  SNDFILE* file = sf_open_virtual(&calls, SFM_READ, info, &memory);
  if (!file) return false;
  sf_close(file);
  const int majorType = info->format & SF_FORMAT_TYPEMASK;
  return (IsWav(majorType) || majorType == SF_FORMAT_AIFF) && info->channels > 0 && info->samplerate > 0;
}

// True when libsndfile reads a stream that begins with `head` correctly as it comes: a WAV or AIFF
// file whose frames all have one size (integers, floats, A-law, mu-law) and, for AIFF, whose
// samples begin right after the sound chunk's header. libsndfile reads coded frames (ADPCM, GSM)
// from a stream on to the length its header declares, past the stream's end (4 GB of a header's
// "unknown"), or not at all, and reaches the samples after a sound chunk's offset only by seeking.
// False, too, when the head does not show all that (a header longer than what has come so far).
bool ReadableAsItComes(const std::string& head) {
  SF_INFO info;
  if (!ReadHead(head, &info) || BytesPerSample(info.format & SF_FORMAT_SUBMASK) == 0) return false;
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_AIFF) return true;
  const size_t sound = AiffHeader::FindChunk(head.data(), head.size(), "SSND");
  return sound != std::string::npos && sound + AiffHeader::kChunkHeaderBytes + 4 <= head.size() &&
         AiffHeader::Big32(&head[sound + AiffHeader::kChunkHeaderBytes]) == 0;
}

// For a WAV file that begins with `head` and whose data size is a streaming writer's "unknown":
// true, with where its samples begin and the raw samples' format, channels and rate, when its
// frames all have one size. libsndfile reads such a file only as far as that size says (0x7FFFF000
// bytes: sox's stream of 8-bit mono ends 4,096 frames short of 2^31, one of 16-bit stereo after
// 3.4 hours at 44.1 kHz); its samples read as raw samples go on to its end.
bool UnknownLengthSamples(const std::string& head, SF_INFO* raw, size_t* samplesAt) {
  SF_INFO info;
  if (head.compare(0, 4, "RIFF") != 0 || !ReadHead(head, &info) || !IsWav(info.format & SF_FORMAT_TYPEMASK))
    return false;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const int frameBytes = BytesPerSample(subtype) * info.channels;
  const size_t data = WavHeader::FindChunk(head.data(), head.size(), "data");
  if (frameBytes <= 0 || data == std::string::npos || data + 8 > head.size() ||
      !WavHeader::IsUnknownDataSize(WavHeader::Little32(&head[data + 4]), uint32_t(frameBytes)))
    return false;
  *raw = SF_INFO{};
  raw->format = SF_FORMAT_RAW | subtype | SF_ENDIAN_LITTLE;
  raw->channels = info.channels;
  raw->samplerate = info.samplerate;
  *samplesAt = data + 8;
  return true;
}

// What a pipe holds so far, at most `most` bytes, looked at without taking it: tee copies it into
// another pipe, which is read. Waits for the first byte when the pipe is empty; empty when the pipe
// cannot be looked into.
std::string Peek(int descriptor, size_t most) {
  int look[2];
  if (pipe2(look, O_CLOEXEC) != 0) return std::string();
  const int room = fcntl(look[1], F_GETPIPE_SZ);
  if (room > 0) most = std::min(most, size_t(room));
  ssize_t copied;
  do
    copied = tee(descriptor, look[1], most, 0);
  while (copied < 0 && errno == EINTR);
  close(look[1]);
  std::string bytes;
  if (copied > 0) {
    bytes.resize(size_t(copied));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(look[0], &bytes[got], bytes.size() - got);
      if (n > 0)
        got += size_t(n);
      else if (n == 0 || errno != EINTR)
        break;
    }
    bytes.resize(got);
  }
  close(look[0]);
  return bytes;
}

// A temporary file without a name holding everything `descriptor` gives, at its start: it goes
// when it is closed, whatever ends the program.
int Spooled(const std::string& path, int descriptor) {
  int spool;
  try {
    spool = ScratchFile::Nameless("cantorel-input");
  } catch (const std::runtime_error& e) {
    throw Failure(path, std::string("it must be copied to be read, and there is ") + e.what());
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(descriptor, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    std::string problem = got < 0 ? std::strerror(errno) : std::string();
    for (ssize_t done = 0; problem.empty() && done < got;) {
      const ssize_t put = write(spool, buffer.data() + done, size_t(got - done));
      if (put < 0 && errno != EINTR) problem = std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
      if (put > 0) done += put;
    }
    if (!problem.empty()) {
      close(spool);
      throw Failure(path, problem);
    }
  }
  lseek(spool, 0, SEEK_SET);
  return spool;
}

// The first bytes of a file that can seek, read without moving its position; empty when it is not
// at its start.
std::string HeadOf(int descriptor) {
  if (lseek(descriptor, 0, SEEK_CUR) != 0) return std::string();
  std::string head(kPeekBytes, '\0');
  ssize_t got;
  do
    got = pread(descriptor, &head[0], head.size(), 0);
  while (got < 0 && errno == EINTR);
  head.resize(got > 0 ? size_t(got) : 0);
  return head;
}

// The descriptor `path` ("-": the standard input) is read from, whether it can seek, whether it
// came through a pipe (read as it comes or copied), and its first bytes (at most kPeekBytes); see
// the header.
struct Input {
  int descriptor;
  bool seekable;
  bool piped;
  std::string head;
};

Input OpenInput(const std::string& path, const WalkedName& name) {
  // "-" and a name of a descriptor (/dev/stdin, /dev/fd/N) are read through that descriptor, and
  // anything else through the walk of its name.
  const bool standard = path == "-";
  std::string reason = standard ? DescriptorRefusal(STDIN_FILENO, O_RDONLY) : std::string();
  if (!reason.empty()) throw Failure(path, reason);
  const int given = standard ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : name.OpenForReading(&reason);
  if (given < 0) throw Failure(path, standard ? std::strerror(errno) : reason);
  struct stat status;
  if (fstat(given, &status) != 0) {
    const std::string reason = std::strerror(errno);
    close(given);
    throw Failure(path, reason);
  }
  if (S_ISDIR(status.st_mode)) {
    close(given);
    throw Failure(path, "it is a folder");
  }
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode) || lseek(given, 0, SEEK_CUR) >= 0)
    return Input{given, true, false, HeadOf(given)};
  if (S_ISFIFO(status.st_mode)) {
    std::string head = Peek(given, kPeekBytes);
    if (ReadableAsItComes(head)) return Input{given, false, true, std::move(head)};
  }
  try {
    const int spool = Spooled(path, given);
    close(given);
    return Input{spool, true, true, HeadOf(spool)};
  } catch (...) {
    close(given);
    throw;
  }
}

// Takes `count` bytes from a pipe; false when it ends or fails first.
bool Skip(int descriptor, size_t count) {
  char buffer[4096];
  while (count > 0) {
    const ssize_t got = read(descriptor, buffer, std::min(count, sizeof buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    count -= size_t(got);
  }
  return true;
}

}  // namespace

// libsndfile's virtual file on the part of a file that can seek from `offset` to its end: the raw
// samples of a WAV whose header leaves their length unknown. It owns the descriptor.
class AudioReader::SamplesFile {
 public:
  SamplesFile(int descriptor, off_t offset) : fDescriptor(descriptor), fOffset(offset) {
    lseek(descriptor, offset, SEEK_SET);
  }
  ~SamplesFile() { close(fDescriptor); }
  SamplesFile(const SamplesFile&) = delete;
  SamplesFile& operator=(const SamplesFile&) = delete;

  static SF_VIRTUAL_IO Calls() { return SF_VIRTUAL_IO{Length, Seek, Read, Write, Tell}; }

 private:
  static SamplesFile& Of(void* self) { return *static_cast<SamplesFile*>(self); }
  static sf_count_t Length(void* self) {
    struct stat status;
    if (fstat(Of(self).fDescriptor, &status) != 0) return -1;
    return std::max<sf_count_t>(0, sf_count_t(status.st_size) - Of(self).fOffset);
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    SamplesFile& file = Of(self);
    const off_t at = whence == SEEK_SET ? lseek(file.fDescriptor, file.fOffset + offset, SEEK_SET)
                                        : lseek(file.fDescriptor, offset, whence);
    return at < 0 ? -1 : sf_count_t(at - file.fOffset);
  }
  static sf_count_t Read(void* to, sf_count_t count, void* self) {
    char* bytes = static_cast<char*>(to);
    sf_count_t done = 0;
    while (done < count) {
      const ssize_t got = read(Of(self).fDescriptor, bytes + done, size_t(count - done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += got;
    }
    return done;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) {
    const off_t at = lseek(Of(self).fDescriptor, 0, SEEK_CUR);
    return at < 0 ? -1 : sf_count_t(at - Of(self).fOffset);
  }

  int fDescriptor;
  off_t fOffset;
};

AudioReader::AudioReader(const std::string& path) : AudioReader(path, std::make_shared<const WalkedName>(path)) {}

AudioReader::AudioReader(const std::string& path, const std::shared_ptr<const WalkedName>& name) : fPath(path) {
  Input input = OpenInput(path, *name);
  fSeekable = input.seekable;
  SF_INFO raw;
  size_t samplesAt = 0;
  if (UnknownLengthSamples(input.head, &raw, &samplesAt)) {
    // Read as raw samples from where they begin, the header's format kept as the file's.
    SF_INFO info;
    ReadHead(input.head, &info);
    fFormat = AudioFormat{info.format & SF_FORMAT_TYPEMASK, info.format & SF_FORMAT_SUBMASK};
    fLengthUnknown = true;
    fInfo = raw;
    if (!fSeekable) {
      if (!Skip(input.descriptor, samplesAt)) {
        close(input.descriptor);
        throw Failure(path, "it ends inside its header");
      }
      fFile = sf_open_fd(input.descriptor, SFM_READ, &fInfo, SF_TRUE);
      if (!fFile) close(input.descriptor);
    } else {
      fSamples.reset(new SamplesFile(input.descriptor, off_t(samplesAt)));
      SF_VIRTUAL_IO calls = SamplesFile::Calls();
      fFile = sf_open_virtual(&calls, SFM_READ, &fInfo, fSamples.get());
    }
  } else {
    fFile = sf_open_fd(input.descriptor, SFM_READ, &fInfo, SF_TRUE);
    if (!fFile) close(input.descriptor);
    fFormat = AudioFormat{fInfo.format & SF_FORMAT_TYPEMASK, fInfo.format & SF_FORMAT_SUBMASK};
  }
  if (!fFile) throw Failure(path, sf_strerror(nullptr));
  fSampleRate = fInfo.samplerate;
  std::string problem;
  if (!IsReadableType(fFormat.majorType))
    problem = "not a WAV, AIFF or FLAC file";
  else if (fInfo.channels <= 0)
    problem = "the file has no channels";
  else if (fInfo.samplerate <= 0)
    problem = "the file has no sample rate";
  if (!problem.empty()) {
    sf_close(fFile);
    throw Failure(path, problem);
  }
  fChannels = size_t(fInfo.channels);
  fBlock.resize(kBlockFrames * fChannels);
  if (fLengthUnknown) return;
  // Any other WAV whose header leaves its length unknown (coded samples: ADPCM, GSM, always from a
  // file) is read as libsndfile reads it: to the file's end or to the size that header gives. A
  // piped AIFF's header is a promise the stream may not keep (see the header): it is read to the
  // stream's end, and its length is the frames read.
  uint32_t length = 0;
  const int frameBytes = BytesPerSample(fFormat.subtype) * fInfo.channels;
  fLengthUnknown = (IsWav(fFormat.majorType) && StatedDataLength(fFile, fFormat.majorType, &length) &&
                    WavHeader::IsUnknownDataSize(length, uint32_t(frameBytes))) ||
                   (input.piped && fFormat.majorType == SF_FORMAT_AIFF);
  // Before any frame is read: a file's header is read again for it.
  fHeaderFrames = HeaderFrames(fFile, fInfo, fSeekable);
}

AudioReader::~AudioReader() { sf_close(fFile); }

bool AudioReader::Fill() {
  const sf_count_t got = sf_readf_float(fFile, fBlock.data(), sf_count_t(kBlockFrames));
  if (sf_error(fFile) != SF_ERR_NO_ERROR) throw Failure(fPath, sf_strerror(fFile));
  fBlockFrames = got > 0 ? size_t(got) : 0;
  fBlockPosition = 0;
  if (fBlockFrames == 0) fAtEnd = true;
  return !fAtEnd;
}

size_t AudioReader::Read(float* const* channels, size_t frames) {
  size_t done = 0;
  while (done < frames && !fAtEnd) {
    if (fBlockPosition == fBlockFrames && !Fill()) break;
    const size_t count = std::min(frames - done, fBlockFrames - fBlockPosition);
    const float* from = fBlock.data() + fBlockPosition * fChannels;
    for (size_t c = 0; c < fChannels; ++c) {
      float* to = channels[c] + done;
      for (size_t n = 0; n < count; ++n) to[n] = from[n * fChannels + c];
    }
    fBlockPosition += count;
    done += count;
  }
  fFramesRead += done;
  return done;
}

int64_t AudioReader::Frames() const {
  if (fLengthUnknown && !fSeekable) return -1;
  return fInfo.frames >= 0 && fInfo.frames < SF_COUNT_MAX ? int64_t(fInfo.frames) : -1;
}

size_t AudioReader::DeclaredFrames() const {
  return fLengthUnknown ? fFramesRead : std::max(fHeaderFrames, fFramesRead);
}

}  // namespace host
}  // namespace tarvo

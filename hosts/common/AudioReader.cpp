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

#include "ScratchFile.h"
#include "WavHeader.h"

namespace tarvo {
namespace host {
namespace {

constexpr size_t kBlockFrames = 4096;  // frames converted per libsndfile call

std::runtime_error Failure(const std::string& path, std::string reason) {
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return std::runtime_error("cannot read '" + path + "': " + reason);
}

bool IsReadableType(int majorType) {
  return majorType == SF_FORMAT_WAV || majorType == SF_FORMAT_WAVEX || majorType == SF_FORMAT_AIFF ||
         majorType == SF_FORMAT_FLAC;
}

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

// The frames the file's header declares. libsndfile answers the frames that are there, so for WAV
// and AIFF the data chunk's own length is read; a length of 0 or all ones is a writer's "unknown".
size_t HeaderFrames(SNDFILE* file, const SF_INFO& info) {
  // SF_COUNT_MAX: a stream that does not say (a FLAC stream leaves its sample count unset).
  const size_t counted = info.frames > 0 && info.frames < SF_COUNT_MAX ? size_t(info.frames) : 0;
  const int majorType = info.format & SF_FORMAT_TYPEMASK;
  const bool aiff = majorType == SF_FORMAT_AIFF;
  const int frameBytes = BytesPerSample(info.format & SF_FORMAT_SUBMASK) * info.channels;
  uint32_t length = 0;
  if (frameBytes <= 0 || !StatedDataLength(file, majorType, &length)) return counted;
  const unsigned header = aiff ? 8 : 0;  // the sound chunk's offset and block size
  if (length == 0 || length == 0xFFFFFFFFu || length < header) return counted;
  return std::max(counted, size_t(length - header) / size_t(frameBytes));
}

// True when a pipe's first bytes, looked at without taking them, begin a WAV or AIFF file, which
// libsndfile reads as it comes. False for anything else, and when the pipe cannot be looked into
// or holds fewer bytes yet than the mark.
bool BeginsAsStreamable(int descriptor) {
  int look[2];
  if (pipe2(look, O_CLOEXEC) != 0) return false;
  char mark[4] = {};
  // tee copies what the pipe holds into the other pipe without taking it; it waits for the first
  // byte when the pipe is empty.
  const ssize_t copied = tee(descriptor, look[1], sizeof mark, 0);
  const bool whole = copied == ssize_t(sizeof mark) && read(look[0], mark, sizeof mark) == ssize_t(sizeof mark);
  close(look[0]);
  close(look[1]);
  return whole && (std::memcmp(mark, "RIFF", 4) == 0 || std::memcmp(mark, "RF64", 4) == 0 ||
                   std::memcmp(mark, "FORM", 4) == 0);
}

// A temporary file without a name holding everything `descriptor` gives, at its start.
int Spooled(const std::string& path, int descriptor) {
  std::string pattern = ScratchFile::TemporaryFolder() + "/cantorel-input-XXXXXX";
  const int spool = mkstemp(&pattern[0]);
  if (spool < 0) throw Failure(path, std::string("no temporary file to copy it to: ") + std::strerror(errno));
  unlink(pattern.c_str());  // it goes when it is closed, whatever ends the program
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

// The descriptor libsndfile reads `path` ("-": the standard input) from; see the header.
int OpenInput(const std::string& path) {
  const int given = path == "-" ? fcntl(0, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (given < 0) throw Failure(path, std::strerror(errno));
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
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode) || lseek(given, 0, SEEK_CUR) >= 0) return given;
  if (S_ISFIFO(status.st_mode) && BeginsAsStreamable(given)) return given;
  try {
    const int spool = Spooled(path, given);
    close(given);
    return spool;
  } catch (...) {
    close(given);
    throw;
  }
}

}  // namespace

AudioReader::AudioReader(const std::string& path) : fPath(path) {
  const int descriptor = OpenInput(path);
  fFile = sf_open_fd(descriptor, SFM_READ, &fInfo, SF_TRUE);
  if (!fFile) {
    close(descriptor);
    throw Failure(path, sf_strerror(nullptr));
  }
  fSampleRate = fInfo.samplerate;
  fFormat = AudioFormat{fInfo.format & SF_FORMAT_TYPEMASK, fInfo.format & SF_FORMAT_SUBMASK};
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
  uint32_t length = 0;
  const int frameBytes = BytesPerSample(fFormat.subtype) * fInfo.channels;
  fLengthUnknown = IsWav(fFormat.majorType) && StatedDataLength(fFile, fFormat.majorType, &length) &&
                   WavHeader::IsUnknownDataSize(length, uint32_t(frameBytes));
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
  if (fLengthUnknown) return -1;
  return fInfo.frames > 0 && fInfo.frames < SF_COUNT_MAX ? int64_t(fInfo.frames) : -1;
}

size_t AudioReader::DeclaredFrames() const {
  return fLengthUnknown ? fFramesRead : std::max(HeaderFrames(fFile, fInfo), fFramesRead);
}

}  // namespace host
}  // namespace tarvo

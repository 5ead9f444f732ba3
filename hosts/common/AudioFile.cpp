#include "AudioFile.h"

#include <algorithm>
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

// A temporary file beside the target, removed on destruction unless it was renamed onto the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".tmp-XXXXXX";
    descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0) throw Failure("write", target, std::strerror(errno));
    path = pattern;
    fchmod(descriptor, 0644);  // mkstemp makes it private to the owner; the result is an ordinary file
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (descriptor >= 0) close(descriptor);
    if (!path.empty()) std::remove(path.c_str());
  }

  int Descriptor() const { return descriptor; }

  // Closes the file and renames it onto the target; answers an empty string or the reason for failure.
  std::string MoveTo(const std::string& target) {
    std::string reason;
    if (fsync(descriptor) != 0) reason = std::strerror(errno);
    if (close(descriptor) != 0 && reason.empty()) reason = std::strerror(errno);
    descriptor = -1;
    if (reason.empty() && std::rename(path.c_str(), target.c_str()) != 0) reason = std::strerror(errno);
    if (reason.empty()) path.clear();
    return reason;
  }

 private:
  int descriptor = -1;
  std::string path;
};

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
  return result;
}

void AudioFile::Write(const std::string& path) const {
  if (channels.empty()) throw Failure("write", path, "there are no channels to write");
  for (const auto& channel : channels)
    if (channel.size() != channels[0].size()) throw Failure("write", path, "the channels differ in length");
  SF_INFO info = {};
  info.samplerate = sampleRate;
  info.channels = static_cast<int>(channels.size());
  info.format = format.majorType | format.subtype;
  if (sampleRate <= 0 || !sf_format_check(&info))
    throw Failure("write", path, "this format, channel count or sample rate cannot be written");

  TemporaryFile temporary(path);
  // libsndfile is told not to close the descriptor: TemporaryFile closes it in every case.
  SNDFILE* file = sf_open_fd(temporary.Descriptor(), SFM_WRITE, &info, SF_FALSE);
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
  const std::string moveError = temporary.MoveTo(path);
  if (!moveError.empty()) throw Failure("write", path, moveError);
}

}  // namespace host
}  // namespace tarvo

#include "AudioReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

// The frames the file's header declares. libsndfile answers the frames that are there, so for WAV
// and AIFF the data chunk's own length is read; a length of 0 or all ones is a writer's "unknown".
size_t HeaderFrames(SNDFILE* file, const SF_INFO& info) {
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

}  // namespace

AudioReader::AudioReader(const std::string& path) : fPath(path) {
  fFile = sf_open(path.c_str(), SFM_READ, &fInfo);
  if (!fFile) throw Failure(path, sf_strerror(nullptr));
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

size_t AudioReader::DeclaredFrames() const { return std::max(HeaderFrames(fFile, fInfo), fFramesRead); }

}  // namespace host
}  // namespace tarvo

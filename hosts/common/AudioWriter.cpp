#include "AudioWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tarvo {
namespace host {
namespace {

constexpr size_t kBlockFrames = 4096;  // frames converted per libsndfile call

std::runtime_error Failure(const std::string& path, std::string reason) {
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return std::runtime_error("cannot write '" + path + "': " + reason);
}

}  // namespace

// libsndfile's virtual file on a growing block of memory: how a file is made whole before it is
// written to an output that cannot seek.
struct AudioWriter::MemoryFile {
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

AudioWriter::AudioWriter(OutputFile& output, size_t channels, int sampleRate, const AudioFormat& format)
    : fOutput(output), fChannels(channels) {
  if (channels == 0) throw Failure(output.Name(), "there are no channels to write");
  SF_INFO info = {};
  info.samplerate = sampleRate;
  info.channels = int(channels);
  info.format = format.majorType | format.subtype;
  if (sampleRate <= 0 || !sf_format_check(&info))
    throw Failure(output.Name(), "this format, channel count or sample rate cannot be written");
  if (output.IsStream()) {
    fMemory.reset(new MemoryFile);
    SF_VIRTUAL_IO memoryIO = {MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write,
                              MemoryFile::Tell};
    fFile = sf_open_virtual(&memoryIO, SFM_WRITE, &info, fMemory.get());
  } else {
    // libsndfile is told not to close the descriptor: the OutputFile owns it.
    fFile = sf_open_fd(output.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  }
  if (!fFile) throw Failure(output.Name(), sf_strerror(nullptr));
  sf_command(fFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  fBlock.resize(kBlockFrames * channels);
}

AudioWriter::~AudioWriter() {
  if (fFile) sf_close(fFile);
}

// The frames gather in the interleaving block, which goes to libsndfile whenever it is full, so
// that a writer fed a host buffer at a time makes a few large writes rather than many small ones.
void AudioWriter::Write(const float* const* channels, size_t frames) {
  if (!fFile) throw Failure(fOutput.Name(), "the file is already finished");
  for (size_t done = 0; done < frames;) {
    const size_t count = std::min(kBlockFrames - fBlockFrames, frames - done);
    for (size_t c = 0; c < fChannels; ++c) {
      const float* from = channels[c] + done;
      float* to = fBlock.data() + fBlockFrames * fChannels + c;
      for (size_t n = 0; n < count; ++n) to[n * fChannels] = from[n];
    }
    fBlockFrames += count;
    done += count;
    if (fBlockFrames == kBlockFrames) Flush();
  }
  fFramesWritten += frames;
}

void AudioWriter::Flush() {
  const sf_count_t count = sf_count_t(fBlockFrames);
  fBlockFrames = 0;
  if (sf_writef_float(fFile, fBlock.data(), count) != count) throw Failure(fOutput.Name(), sf_strerror(fFile));
}

void AudioWriter::Finish() {
  if (!fFile) return;
  if (fBlockFrames > 0) Flush();
  const int closeError = sf_close(fFile);
  fFile = nullptr;
  if (closeError != SF_ERR_NO_ERROR) throw Failure(fOutput.Name(), sf_error_number(closeError));
  if (fMemory) {
    fOutput.Write(fMemory->bytes.data(), fMemory->bytes.size());
    fMemory.reset();
  }
}

}  // namespace host
}  // namespace tarvo

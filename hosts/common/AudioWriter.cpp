#include "AudioWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "AiffHeader.h"
#include "WavHeader.h"

namespace tarvo {
namespace host {
namespace {

constexpr size_t kBlockFrames = 4096;  // frames converted per libsndfile call
// The most frames a stream may declare: beyond, the length a header holds is no longer sure.
constexpr int64_t kMostStreamedFrames = int64_t(1) << 40;

std::runtime_error Failure(const std::string& path, std::string reason) {
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return std::runtime_error("cannot write '" + path + "': " + reason);
}

// A WAV's and an AIFF's chunks give their sizes in 32 bits: their samples take at most this many
// bytes, which leaves room for the chunks before them.
constexpr int64_t kMostChunkedBytes = int64_t(0xFFFFFFFF) - 4096;

// The bits of an integer sample of `subtype`; 0 for the others (floats).
int IntegerBits(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
  }
}

// The whole of a FLAC file of no frames, which libsndfile does not write (it writes nothing until
// its first samples): the signature and the stream information block alone, marked the last, for
// blocks of 4096 frames (those libsndfile's encoder makes), frame sizes and checksum unknown (0),
// and a sample count of 0, which FLAC readers take for none following.
std::string EmptyFlac(int sampleRate, size_t channels, int bits) {
  std::string bytes = std::string("fLaC") + '\x80' + std::string(2, '\0') + '\x22';
  const uint64_t blocks = 4096;
  for (int shift : {8, 0, 8, 0}) bytes += char((blocks >> shift) & 0xFF);  // smallest and largest block
  bytes += std::string(6, '\0');                                              // smallest and largest frame
  // 20 bits of rate, 3 of channels less one, 5 of bits less one, 36 of samples (none).
  const uint64_t packed = uint64_t(sampleRate) << 44 | uint64_t(channels - 1) << 41 | uint64_t(bits - 1) << 36;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += char((packed >> shift) & 0xFF);
  return bytes + std::string(16, '\0');  // the samples' MD5, not computed
}

}  // namespace

namespace {

// libsndfile's virtual file that only measures: it counts the bytes of a file and keeps the last
// header written at its start, so that the header a file of a given length ends with is known
// before the file is written.
struct HeaderProbe {
  std::vector<char> header;  // the last bytes written at position 0
  sf_count_t position = 0;
  sf_count_t length = 0;

  static HeaderProbe& Of(void* self) { return *static_cast<HeaderProbe*>(self); }
  static sf_count_t Length(void* self) { return Of(self).length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    HeaderProbe& probe = Of(self);
    const sf_count_t base = whence == SEEK_CUR ? probe.position : whence == SEEK_END ? probe.length : 0;
    if (base + offset < 0) return -1;
    return probe.position = base + offset;
  }
  static sf_count_t Read(void*, sf_count_t, void*) { return 0; }
  static sf_count_t Write(const void* from, sf_count_t count, void* self) {
    HeaderProbe& probe = Of(self);
    if (probe.position == 0) {
      // A header rewritten before any data is the whole file so far, however long the one before.
      if (probe.length == sf_count_t(probe.header.size())) probe.length = 0;
      probe.header.assign(static_cast<const char*>(from), static_cast<const char*>(from) + count);
    }
    probe.position += count;
    probe.length = std::max(probe.length, probe.position);
    return count;
  }
  static sf_count_t Tell(void* self) { return Of(self).position; }
};

// Frames of silence handed to libsndfile at a time.
constexpr size_t kSilenceFrames = 8192;

}  // namespace

// libsndfile's virtual file on the output. A failure is kept, as the output's whole message line,
// and answered to libsndfile as a short write: nothing throws through libsndfile.
class AudioWriter::Target {
 public:
  explicit Target(OutputFile& output) : fOutput(output) {}
  virtual ~Target() = default;
  virtual SF_VIRTUAL_IO Calls() const = 0;
  // The first failure, "cannot write 'NAME': reason"; empty while there is none.
  const std::string& FailureLine() const { return fFailure; }
  // Whether nothing has reached the output.
  virtual bool Untouched() const = 0;
  // Writes the whole file where libsndfile wrote none; throws std::runtime_error with the line.
  void Supply(const std::string& bytes) {
    if (!Send(bytes.data(), bytes.size())) throw std::runtime_error(fFailure);
  }

 protected:
  // Hands the bytes to the output; false, and the failure kept, when it refuses them.
  bool Send(const char* bytes, size_t count) {
    try {
      fOutput.Write(bytes, count);
      return true;
    } catch (const std::exception& e) {
      fFailure = e.what();
      return false;
    }
  }
  void Fail(const std::string& reason) { fFailure = Failure(fOutput.Name(), reason).what(); }

  OutputFile& fOutput;
  std::string fFailure;
};

// libsndfile's virtual file on an output that can seek: the temporary file of one being replaced.
// A header that libsndfile rewrites before any data ends the file where it ends: a float AIFF's
// first header holds a PEAK chunk, which goes when the writer turns it off, and libsndfile counts
// a file's frames from its length.
class AudioWriter::DiskFile : public AudioWriter::Target {
 public:
  explicit DiskFile(OutputFile& output) : Target(output) {}
  SF_VIRTUAL_IO Calls() const override { return SF_VIRTUAL_IO{Length, Seek, Read, Write, Tell}; }
  bool Untouched() const override { return Length(const_cast<DiskFile*>(this)) == 0; }

 private:
  sf_count_t fHeaderEnd = 0;  // bytes of the last header written at the start while no data was
  bool fDataWritten = false;  // anything written after the header
  static DiskFile& Of(void* self) { return *static_cast<DiskFile*>(self); }
  static sf_count_t Length(void* self) {
    struct stat status;
    return fstat(Of(self).fOutput.Descriptor(), &status) == 0 ? sf_count_t(status.st_size) : -1;
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    return lseek(Of(self).fOutput.Descriptor(), off_t(offset), whence);
  }
  static sf_count_t Read(void*, sf_count_t, void*) { return 0; }
  static sf_count_t Write(const void* from, sf_count_t count, void* self) {
    DiskFile& file = Of(self);
    const int descriptor = file.fOutput.Descriptor();
    const sf_count_t at = lseek(descriptor, 0, SEEK_CUR);
    if (!file.Send(static_cast<const char*>(from), size_t(count))) return 0;
    if (at != 0) {
      file.fDataWritten = file.fDataWritten || at >= file.fHeaderEnd;
    } else if (!file.fDataWritten) {
      file.fHeaderEnd = count;
      if (ftruncate(descriptor, off_t(count)) != 0) {
        file.Fail(std::strerror(errno));
        return 0;
      }
    }
    return count;
  }
  static sf_count_t Tell(void* self) { return lseek(Of(self).fOutput.Descriptor(), 0, SEEK_CUR); }
};

// libsndfile's virtual file on an output that cannot seek. The file's final header (made by a
// HeaderProbe for WAV and AIFF) goes out in place of the provisional one libsndfile writes first,
// as soon as the data begins; the data and anything after it go out as they come. libsndfile's
// later rewrites of the header are compared with what was sent, unless the header sent stands
// whatever the file's length: FLAC's rewrite of its stream information at the end and the true
// sizes of a WAV whose header said its length is unknown are dropped (the stream then leaves
// them unset, as its header says).
class AudioWriter::StreamFile : public AudioWriter::Target {
 public:
  // `length`: the whole file's bytes, or -1 when the header does not declare them.
  StreamFile(OutputFile& output, std::vector<char> header, sf_count_t length, bool keepsSentHeader)
      : Target(output), fHeader(std::move(header)), fLength(length), fKeepsSentHeader(keepsSentHeader) {}

  SF_VIRTUAL_IO Calls() const override { return SF_VIRTUAL_IO{Length, Seek, Read, Write, Tell}; }
  bool Untouched() const override { return fStreamed == 0; }

  // After libsndfile closed the file: the header of a file without data goes out, and the file
  // must have come out as long as its header says. Throws std::runtime_error with the whole line.
  void Complete() {
    if (fFailure.empty() && fStreamed < sf_count_t(fHeader.size())) SendCounted(fHeader.data(), fHeader.size());
    if (fFailure.empty() && fLength >= 0 && fStreamed != fLength)
      Fail("it came out " + std::to_string(fStreamed) + " bytes long, its header says " + std::to_string(fLength));
    if (!fFailure.empty()) throw std::runtime_error(fFailure);
  }

 private:
  static StreamFile& Of(void* self) { return *static_cast<StreamFile*>(self); }
  static sf_count_t Length(void* self) { return std::max(Of(self).fStreamed, Of(self).fPosition); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    StreamFile& file = Of(self);
    const sf_count_t base = whence == SEEK_CUR ? file.fPosition : whence == SEEK_END ? Length(self) : 0;
    if (base + offset < 0) return -1;
    return file.fPosition = base + offset;
  }
  static sf_count_t Read(void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return Of(self).fPosition; }
  static sf_count_t Write(const void* from, sf_count_t count, void* self) {
    StreamFile& file = Of(self);
    const sf_count_t at = file.fPosition;
    file.fPosition += count;
    return file.Take(static_cast<const char*>(from), at, count) ? count : 0;
  }

  // The bytes libsndfile writes at `at`.
  bool Take(const char* bytes, sf_count_t at, sf_count_t count) {
    if (!fFailure.empty()) return false;
    const sf_count_t headerEnd = sf_count_t(fHeader.size());
    if (at < fStreamed || (at < headerEnd && fStreamed == 0)) {
      // A rewrite of what went out, or the provisional header before anything did.
      if (fStreamed == 0 || fKeepsSentHeader) return true;
      const bool same = at + count <= headerEnd && std::equal(bytes, bytes + count, fHeader.begin() + at);
      if (!same) Fail("its header changed after it was sent");
      return same;
    }
    if (fStreamed < headerEnd) SendCounted(fHeader.data(), fHeader.size());
    if (at != fStreamed) {
      if (fFailure.empty()) Fail("libsndfile skipped bytes of a stream");
      return false;
    }
    return SendCounted(bytes, size_t(count));
  }

  bool SendCounted(const char* bytes, size_t count) {
    if (!Send(bytes, count)) return false;
    fStreamed += sf_count_t(count);
    return true;
  }

  std::vector<char> fHeader;  // the final header; empty for FLAC
  sf_count_t fLength;         // the whole file's bytes, as the header declares them; -1 for FLAC
  bool fKeepsSentHeader;      // libsndfile's rewrites of what went out are dropped
  sf_count_t fPosition = 0;   // libsndfile's position
  sf_count_t fStreamed = 0;   // bytes that went out
};

SNDFILE* AudioWriter::OpenWriting(SF_VIRTUAL_IO calls, void* data, SF_INFO* info, const sf_count_t* framesHanded,
                                  HeaderMending* mending) {
  if (WidenedFormatChunk::Needed(info->format)) {
    mending->widened.reset(new WidenedFormatChunk(calls, data));
    calls = WidenedFormatChunk::Calls();
    data = mending->widened.get();
  } else if (AiffFrameCount::Needed(info->format, info->channels)) {
    mending->counted.reset(new AiffFrameCount(calls, data, framesHanded));
    calls = AiffFrameCount::Calls();
    data = mending->counted.get();
  }
  return sf_open_virtual(&calls, SFM_WRITE, info, data);
}

int64_t AudioWriter::MostFrames(const AudioFormat& format, size_t channels) {
  const bool chunked = format.majorType == SF_FORMAT_WAV || format.majorType == SF_FORMAT_WAVEX ||
                       format.majorType == SF_FORMAT_AIFF;
  const int64_t frameBytes = int64_t(channels) * BytesPerSample(format.subtype);
  return chunked && frameBytes > 0 ? kMostChunkedBytes / frameBytes : std::numeric_limits<int64_t>::max();
}

std::runtime_error AudioWriter::TooLong() const {
  // OUT takes IN's format whatever its name says: a FLAC name gets the same file.
  return Failure(fOutput.Name(), "its samples need more than the 4 GiB that the sizes in a " + fFormatName +
                                     " file's header can hold (" + std::to_string(fMostFrames) +
                                     " frames of these); OUT takes IN's format, so give IN as a FLAC file (OUT is "
                                     "then FLAC, which holds it), or write OUT to the standard output ('-'): a WAV "
                                     "whose header leaves the length to the reader");
}

bool AudioWriter::MarkLengthUnknown(std::vector<char>* header, const AudioFormat& format, size_t channels) {
  if (format.majorType != SF_FORMAT_AIFF) return WavHeader::MarkLengthUnknown(header);
  // An AIFF reader reads a stream no further than its header says: the header says the most
  // frames a file holds, in an even number of bytes, so that no pad byte is due after them.
  const uint32_t frameBytes = uint32_t(channels) * uint32_t(BytesPerSample(format.subtype));
  const int64_t most = MostFrames(format, channels);
  return AiffHeader::MarkLengthUnknown(header, uint32_t(frameBytes % 2 != 0 ? most & ~int64_t(1) : most), frameBytes);
}

bool AudioWriter::ProbeHeader(SF_INFO info, int64_t frames, std::vector<char>* header, sf_count_t* length) {
  HeaderProbe probe;
  const SF_VIRTUAL_IO calls{HeaderProbe::Length, HeaderProbe::Seek, HeaderProbe::Read, HeaderProbe::Write,
                            HeaderProbe::Tell};
  HeaderMending mending;
  sf_count_t handed = 0;
  SNDFILE* file = OpenWriting(calls, &probe, &info, &handed, &mending);
  if (!file) return false;
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const std::vector<float> silence(kSilenceFrames * size_t(info.channels), 0.0f);
  for (int64_t left = frames; left > 0;) {
    const sf_count_t count = sf_count_t(std::min<int64_t>(left, int64_t(kSilenceFrames)));
    if (sf_writef_float(file, silence.data(), count) != count) break;
    handed += count;
    left -= count;
  }
  const bool closed = sf_close(file) == SF_ERR_NO_ERROR;
  *header = probe.header;
  *length = probe.length;
  return closed && !header->empty();
}

AudioWriter::AudioWriter(OutputFile& output, size_t channels, int sampleRate, const AudioFormat& format,
                         int64_t frames)
    : fOutput(output),
      fChannels(channels),
      fClipAbove(std::numeric_limits<double>::infinity()),
      fClipBelow(-std::numeric_limits<double>::infinity()) {
  // Full scale is 2^(bits - 1) integer steps; a sample rounds to the nearest step, and the steps
  // run from -2^(bits - 1) to 2^(bits - 1) - 1.
  if (const int bits = IntegerBits(format.subtype)) {
    const double steps = std::ldexp(1.0, bits - 1);
    fClipAbove = (steps - 0.5) / steps;
    fClipBelow = -(steps + 0.5) / steps;
  }
  if (channels == 0) throw Failure(output.Name(), "there are no channels to write");
  SF_INFO info = {};
  info.samplerate = sampleRate;
  info.channels = int(channels);
  info.format = format.majorType | format.subtype;
  if (sampleRate <= 0 || !sf_format_check(&info))
    throw Failure(output.Name(), "this format, channel count or sample rate cannot be written");
  const bool wav = format.majorType == SF_FORMAT_WAV || format.majorType == SF_FORMAT_WAVEX;
  fMostFrames = MostFrames(format, channels);
  fFormatName = wav ? "WAV" : "AIFF";
  // A WAV stream longer than its header's sizes can say leaves its length to the reader, as one of
  // unknown length does; a file that long is refused before anything is written.
  if (output.IsStream() && wav && frames > fMostFrames) frames = -1;
  if (frames > fMostFrames) throw TooLong();
  if (output.IsStream()) {
    // The header goes out before the data: the length must be known now, or be left unknown in a
    // WAV's or an AIFF's header.
    if (frames > kMostStreamedFrames || (frames < 0 && format.majorType == SF_FORMAT_FLAC))
      throw Failure(output.Name(), "its length is not known before the end (the input does not declare it), and a "
                                   "stream's header comes first; name a file instead");
    fDeclaredFrames = frames;
    // A WAV stream of unknown length holds any number of frames; an AIFF one those its header says.
    fLengthOpen = frames < 0 && wav;
    std::vector<char> header;
    sf_count_t length = -1;
    if (format.majorType != SF_FORMAT_FLAC) {
      // A stream of unknown length takes the header of a file of a few frames, its sizes then
      // made those of the unknown: libsndfile's header of an empty float AIFF-C is not the one it
      // writes before samples.
      const int64_t probed = frames >= 0 ? frames : wav ? 0 : 2;
      if (!ProbeHeader(info, probed, &header, &length) || (frames < 0 && !MarkLengthUnknown(&header, format, channels)))
        throw Failure(output.Name(), "this format cannot be written as a stream");
      if (frames < 0) length = -1;
    }
    fStream = new StreamFile(output, std::move(header), length,
                             format.majorType == SF_FORMAT_FLAC || fDeclaredFrames < 0);
    fTarget.reset(fStream);
  } else {
    fTarget.reset(new DiskFile(output));
  }
  if (format.majorType == SF_FORMAT_FLAC) fEmptyFile = EmptyFlac(sampleRate, channels, IntegerBits(format.subtype));
  fFile = OpenWriting(fTarget->Calls(), fTarget.get(), &info, &fFramesHanded, &fMending);
  if (!fFile) throw WriteFailure(sf_strerror(nullptr));
  // No PEAK chunk in float files: its values are known only at the end, after a stream's header
  // went out, and a file and a stream hold the same bytes.
  sf_command(fFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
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
  if (fStream && fDeclaredFrames >= 0 && int64_t(fFramesWritten + frames) > fDeclaredFrames)
    throw Failure(fOutput.Name(), "more frames than its header, already sent, declares (" +
                                      std::to_string(fDeclaredFrames) + ")");
  if (!fLengthOpen && int64_t(fFramesWritten + frames) > fMostFrames) throw TooLong();
  for (size_t done = 0; done < frames;) {
    const size_t count = std::min(kBlockFrames - fBlockFrames, frames - done);
    for (size_t c = 0; c < fChannels; ++c) {
      const float* from = channels[c] + done;
      float* to = fBlock.data() + fBlockFrames * fChannels + c;
      for (size_t n = 0; n < count; ++n) {
        to[n * fChannels] = from[n];
        if (from[n] >= fClipAbove || from[n] < fClipBelow) ++fSamplesClipped;
      }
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
  if (sf_writef_float(fFile, fBlock.data(), count) != count) throw WriteFailure(sf_strerror(fFile));
  fFramesHanded += count;
}

std::runtime_error AudioWriter::WriteFailure(const std::string& libsndfileReason) const {
  if (fTarget && !fTarget->FailureLine().empty()) return std::runtime_error(fTarget->FailureLine());
  return Failure(fOutput.Name(), libsndfileReason);
}

void AudioWriter::Finish() {
  if (!fFile) return;
  if (fStream && fDeclaredFrames >= 0 && int64_t(fFramesWritten) < fDeclaredFrames) {
    // The header went out declaring more frames than came: silence makes it true.
    const std::vector<float> silence(kBlockFrames, 0.0f);
    std::vector<const float*> pointers(fChannels, silence.data());
    const size_t missing = size_t(fDeclaredFrames - int64_t(fFramesWritten));
    for (size_t done = 0; done < missing;) {
      const size_t count = std::min(kBlockFrames, missing - done);
      Write(pointers.data(), count);
      done += count;
    }
    fFramesWritten -= missing;
    fFramesPadded = missing;
  }
  if (fBlockFrames > 0) Flush();
  const int closeError = sf_close(fFile);
  fFile = nullptr;
  if (fStream) fStream->Complete();
  if (closeError != SF_ERR_NO_ERROR) throw WriteFailure(sf_error_number(closeError));
  if (!fEmptyFile.empty() && fTarget->Untouched()) fTarget->Supply(fEmptyFile);
}

}  // namespace host
}  // namespace tarvo

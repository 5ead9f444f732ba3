// Audio files read in pieces: the pieces add up to the whole file whatever their size, from a file
// and from a pipe alike, and a file that stops decoding part of the way through fails there with
// the file's name.
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AiffHeader.h"
#include "AudioFile.h"
#include "AudioReader.h"
#include "DamagedFile.h"
#include "TempFolder.h"
#include "TestSignals.h"

using tarvo::host::AudioFile;
using tarvo::host::AudioFormat;
using tarvo::host::AudioReader;
using namespace tarvo::test;

namespace {

// Two channels of noise, `frames` long, in `format`, at `path`.
AudioFile WriteNoise(const std::string& path, size_t frames, const char* format) {
  AudioFile file;
  file.sampleRate = 44100;
  file.format = AudioFormat::Named(format);
  file.channels = {WhiteNoise(frames, 0.5, 3), WhiteNoise(frames, 0.5, 4)};
  file.Write(path);
  return AudioFile::Read(path);  // as the format holds it
}

// Reads the whole file in pieces of `piece` frames, or stops once it has `most` frames or a piece
// more: a reader that ran on past the end of a stream would give gigabytes.
std::vector<std::vector<float>> ReadInPieces(AudioReader& reader, size_t piece,
                                             size_t most = std::numeric_limits<size_t>::max()) {
  std::vector<std::vector<float>> channels(reader.ChannelCount());
  std::vector<std::vector<float>> block(reader.ChannelCount(), std::vector<float>(piece));
  std::vector<float*> pointers;
  for (auto& channel : block) pointers.push_back(channel.data());
  while (channels[0].size() < most) {
    const size_t got = reader.Read(pointers.data(), piece);
    if (got == 0) break;
    for (size_t c = 0; c < channels.size(); ++c)
      channels[c].insert(channels[c].end(), block[c].begin(), block[c].begin() + long(got));
    if (got < piece) {
      EXPECT_TRUE(reader.AtEnd()) << "a short piece only at the end";
    }
  }
  return channels;
}

TEST(AudioReaderTest, PiecesOfAnySizeAddUpToTheWholeFile) {
  TempFolder folder;
  const AudioFile whole = WriteNoise(folder / "noise.wav", 10000, "wav24");
  for (size_t piece : {1u, 511u, 4096u, 4097u, 20000u}) {
    SCOPED_TRACE(piece);
    AudioReader reader(folder / "noise.wav");
    EXPECT_EQ(reader.ChannelCount(), 2u);
    EXPECT_EQ(reader.SampleRate(), 44100);
    EXPECT_EQ(reader.Format(), AudioFormat::Named("wav24"));
    EXPECT_EQ(ReadInPieces(reader, piece), whole.channels);
    EXPECT_EQ(reader.FramesRead(), 10000u);
    EXPECT_EQ(reader.DeclaredFrames(), 10000u);
    float* none[2] = {nullptr, nullptr};
    EXPECT_EQ(reader.Read(none, 512), 0u) << "nothing more once at the end";
  }
}

TEST(AudioReaderTest, AFileThatStopsDecodingPartOfTheWayFailsThereNamingTheFile) {
  TempFolder folder;
  const std::string path = folder / "noise.flac";
  WriteNoise(path, 44100 * 4, "flac16");
  Damage(path, 0.6);
  AudioReader reader(path);
  std::vector<std::vector<float>> block(2, std::vector<float>(4096));
  float* pointers[2] = {block[0].data(), block[1].data()};
  size_t read = 0;
  try {
    while (const size_t got = reader.Read(pointers, 4096)) read += got;
    FAIL() << "the damaged file was read to its end";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 14 + path.size()), "cannot read '" + path + "'");
  }
  EXPECT_GT(read, 0u) << "the frames before the damage came through";
  EXPECT_LT(read, 44100u * 4);
}

TEST(AudioReaderTest, AMissingOrForeignFileIsRefusedWhenOpened) {
  TempFolder folder;
  const std::string text = folder.Write("text.wav", "not audio");
  for (const std::string& path : {folder / "missing.wav", text}) {
    SCOPED_TRACE(path);
    try {
      AudioReader reader(path);
      FAIL() << "opened";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, 14 + path.size()), "cannot read '" + path + "'");
    }
  }
}

// Everything in a folder but the given names.
std::set<std::string> EntriesBut(const std::string& folder, const std::set<std::string>& known) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && !known.count(name)) names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

// Writes `bytes` into a new FIFO at `fifo` from a thread, which `join` waits for.
std::thread FeedFifo(const std::string& fifo, const std::string& bytes) {
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  return std::thread([fifo, bytes] {
    const int descriptor = open(fifo.c_str(), O_WRONLY);
    for (size_t done = 0; descriptor >= 0 && done < bytes.size();) {
      const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    if (descriptor >= 0) close(descriptor);
  });
}

// A FLAC stream through a pipe used to fail ("flac decoder lost sync": its decoder seeks). Now an
// input that cannot seek is read as it comes when it is a WAV or AIFF file, and copied to a
// temporary file first otherwise, which never shows in its folder (TMPDIR, the test's folder here)
// and is gone with the reader. Either way the samples are the file's.
TEST(AudioReaderTest, APipeIsReadAsItComesOrThroughACopyThatLeavesNothing) {
  TempFolder folder;
  for (const char* format : {"flac16", "wav16", "aiff24"}) {
    SCOPED_TRACE(format);
    const AudioFile whole = WriteNoise(folder / "noise", 30000, format);
    const std::string bytes = TempFolder::Read(folder / "noise");
    const std::string fifo = folder / "fifo";
    std::thread writer = FeedFifo(fifo, bytes);
    {
      AudioReader reader(fifo);
      EXPECT_EQ(ReadInPieces(reader, 4096), whole.channels);
      EXPECT_EQ(reader.Format(), AudioFormat::Named(format));
      EXPECT_EQ(EntriesBut(folder.Path(), {"noise", "fifo"}), std::set<std::string>{});
    }
    writer.join();
    unlink(fifo.c_str());
  }
}

// A name of a descriptor (/dev/stdin, /dev/fd/N) is read through that descriptor, as "-" is, whatever
// it refers to: here a file removed after it was opened, whose /proc link names no file. One open
// only for writing is refused, saying so.
TEST(AudioReaderTest, ANameOfADescriptorIsReadThroughIt) {
  TempFolder folder;
  const AudioFile whole = WriteNoise(folder / "noise.wav", 3000, "wav16");
  const int removed = open((folder / "noise.wav").c_str(), O_RDONLY | O_CLOEXEC);
  const int writing = open((folder / "noise.wav").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(unlink((folder / "noise.wav").c_str()), 0);
  {
    AudioReader reader("/dev/fd/" + std::to_string(removed));
    EXPECT_EQ(ReadInPieces(reader, 1000), whole.channels);
  }
  const std::string name = "/proc/self/fd/" + std::to_string(writing);
  try {
    AudioReader reader(name);
    ADD_FAILURE() << "read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot read '" + name + "': descriptor " + std::to_string(writing) + " is not open for reading");
  }
  close(removed);
  close(writing);
  EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{});
}

// The bytes of a WAV file with the data size (and the RIFF size to match) set to `dataSize`.
std::string WithDataSize(std::string bytes, uint32_t dataSize) {
  const size_t data = bytes.find("data");
  const uint32_t riffSize = uint32_t(dataSize + data);  // "WAVE", the chunks, the data's id and size
  for (int i = 0; i < 4; ++i) {
    bytes[data + 4 + i] = char(dataSize >> (8 * i));
    bytes[4 + i] = char(riffSize >> (8 * i));
  }
  return bytes;
}

// A streaming writer that cannot go back puts an "unknown" in a WAV's data size: sox 0x7FFFF000,
// less what makes whole frames, others 0xFFFFFFFF. Such a header used to declare 2 or 4 GB: a
// stream of it as long (padded with silence) and a warning that the input ended early. Now its
// length is unknown, and it is read to the end, from a pipe and from a file alike; a header that
// declares more than there is otherwise still does.
TEST(AudioReaderTest, AWavOfAStreamingWritersUnknownLengthIsReadToTheEnd) {
  TempFolder folder;
  const struct {
    const char* format;
    size_t channels;
    uint32_t dataSize;
    int64_t declared;  // the frames the header declares; -1: unknown
  } rows[] = {
      {"wav16", 2, 0x7FFFF000u, -1},
      {"wav16", 2, 0xFFFFFFFFu, -1},
      {"wav24", 1, 0x7FFFEFFFu, -1},
      {"wav24", 1, 0x7FFFF000u, -1},
      {"wav16", 2, 0x7FFFE000u, 0x7FFFE000 / 4},
  };
  for (const auto& row : rows) {
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(row.format) + ", " + std::to_string(row.dataSize) + (pipe ? ", a pipe" : ", a file"));
      AudioFile written;
      written.sampleRate = 8000;
      written.format = AudioFormat::Named(row.format);
      written.channels.assign(row.channels, WhiteNoise(3000, 0.5, 7));
      written.Write(folder / "written.wav");
      const AudioFile whole = AudioFile::Read(folder / "written.wav");
      const std::string bytes = WithDataSize(TempFolder::Read(folder / "written.wav"), row.dataSize);
      const std::string path = pipe ? folder / "fifo" : folder.Write("streamed.wav", bytes);
      std::thread feeder = pipe ? FeedFifo(path, bytes) : std::thread();
      {
        AudioReader reader(path);
        EXPECT_EQ(reader.LengthUnknown(), row.declared < 0);
        // A file's frames are known whatever its header says; a stream's only from its header (they
        // used to be -1 from a file too, so that OUT - said "unknown" for an input of known length).
        if (row.declared < 0) {
          EXPECT_EQ(reader.Frames(), pipe ? -1 : 3000);
        }
        EXPECT_EQ(ReadInPieces(reader, 4096), whole.channels);
        EXPECT_EQ(reader.DeclaredFrames(), row.declared < 0 ? 3000u : size_t(row.declared));
      }
      if (feeder.joinable()) feeder.join();
      unlink((folder / "fifo").c_str());
    }
  }
}

// libsndfile decodes ADPCM from a stream on to the length its header declares, past the stream's
// end: a piped MS or IMA ADPCM WAV of unknown length used to give over two thousand million frames
// (the 1 s of stereo of such a pipe rendered to 8.5 GB), and a piped GSM WAV was refused with
// "Unspecified internal error". Now a pipe of coded samples is copied to a temporary file first,
// which leaves nothing behind, and read to its end as the file is: the frames and samples of the
// file, whatever its header says of its length.
TEST(AudioReaderTest, APipedCodedWavIsReadToItsEndAsTheFileIs) {
  TempFolder folder;
  const struct {
    const char* name;
    int subtype;
    size_t channels;
    int sampleRate;
  } codings[] = {
      {"MS ADPCM", SF_FORMAT_MS_ADPCM, 2, 44100},
      {"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 2, 44100},
      {"GSM 6.10", SF_FORMAT_GSM610, 1, 8000},
  };
  for (const auto& coding : codings) {
    AudioFile written;
    written.sampleRate = coding.sampleRate;
    written.format = AudioFormat{SF_FORMAT_WAV, coding.subtype};
    written.channels.assign(coding.channels, WhiteNoise(size_t(coding.sampleRate), 0.5, 9));
    written.Write(folder / "coded.wav");
    const std::string bytes = TempFolder::Read(folder / "coded.wav");
    std::vector<std::vector<float>> expected;
    {
      AudioReader file(folder / "coded.wav");
      expected = ReadInPieces(file, 4096);
    }
    ASSERT_GE(expected[0].size(), size_t(coding.sampleRate)) << coding.name << ": whole blocks of the second";
    for (uint32_t dataSize : {0u, 0x7FFFF000u, 0xFFFFFFFFu}) {  // 0: as written
      SCOPED_TRACE(std::string(coding.name) + ", data size " + std::to_string(dataSize));
      const std::string piped = dataSize ? WithDataSize(bytes, dataSize) : bytes;
      const std::string fifo = folder / "fifo";
      std::thread feeder = FeedFifo(fifo, piped);
      {
        AudioReader reader(fifo);
        EXPECT_EQ(reader.Format(), written.format);
        EXPECT_EQ(reader.Frames(), int64_t(expected[0].size()));
        EXPECT_TRUE(ReadInPieces(reader, 4096, 4 * expected[0].size()) == expected);
        EXPECT_EQ(reader.DeclaredFrames(), expected[0].size()) << "no shortfall";
        EXPECT_EQ(EntriesBut(folder.Path(), {"coded.wav", "fifo"}), std::set<std::string>{});
      }
      feeder.join();
      unlink(fifo.c_str());
    }
  }
}

// The bytes of an AIFF file with `offset` bytes of 0x7F (a full-scale click, were they read as
// samples) between its sound chunk's header and its samples, the offset and the sizes set to match.
std::string WithSoundOffset(std::string bytes, uint32_t offset) {
  using tarvo::host::AiffHeader::Big32;
  using tarvo::host::AiffHeader::PutBig32;
  const size_t sound = tarvo::host::AiffHeader::FindChunk(bytes.data(), bytes.size(), "SSND");
  EXPECT_NE(sound, std::string::npos);
  PutBig32(&bytes[sound + 4], Big32(&bytes[sound + 4]) + offset);
  PutBig32(&bytes[sound + 8], offset);
  bytes.insert(sound + 16, offset, '\x7F');
  PutBig32(&bytes[4], uint32_t(bytes.size() - 8));
  return bytes;
}

// An AIFF's sound chunk may put an offset before its samples. Read as it came from a pipe, such a
// file used to give the offset's bytes as its first frames (a full-scale click) and lose as many at
// its end; from a file it read right, but warned that it ended inside its data (the offset counted
// as frames). Now a pipe of it is copied to a temporary file first, and the frames the file
// declares are its common chunk's: the samples, and no shortfall, either way.
TEST(AudioReaderTest, AnAiffsSamplesAfterAnOffsetAreReadWithoutAShortfallFromAFileAndAPipe) {
  TempFolder folder;
  const struct {
    const char* format;
    size_t channels;
    uint32_t offset;
  } rows[] = {{"aiff16", 1, 16}, {"aiff24", 2, 6}, {"aiff16", 2, 0}};
  for (const auto& row : rows) {
    AudioFile written;
    written.sampleRate = 8000;
    written.format = AudioFormat::Named(row.format);
    written.channels.assign(row.channels, WhiteNoise(1000, 0.5, 11));
    written.Write(folder / "plain.aiff");
    const AudioFile whole = AudioFile::Read(folder / "plain.aiff");
    const std::string bytes = WithSoundOffset(TempFolder::Read(folder / "plain.aiff"), row.offset);
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(row.format) + ", offset " + std::to_string(row.offset) +
                   (pipe ? ", a pipe" : ", a file"));
      const std::string path = pipe ? folder / "fifo" : folder.Write("offset.aiff", bytes);
      std::thread feeder = pipe ? FeedFifo(path, bytes) : std::thread();
      {
        AudioReader reader(path);
        EXPECT_EQ(ReadInPieces(reader, 4096), whole.channels);
        EXPECT_EQ(reader.DeclaredFrames(), 1000u);
        EXPECT_EQ(tarvo::host::ShortfallWarning(path, reader.FramesRead(), reader.DeclaredFrames()), "");
      }
      if (feeder.joinable()) feeder.join();
      unlink((folder / "fifo").c_str());
    }
  }
}

// The bytes of an AIFF file whose common chunk declares `frames` frames of `frameBytes` bytes, and
// whose sound chunk and form sizes say as much, as a streaming writer's header does: the samples
// that follow stay as they were.
std::string DeclaringFrames(std::string bytes, uint32_t frames, uint32_t frameBytes) {
  using tarvo::host::AiffHeader::Big32;
  using tarvo::host::AiffHeader::PutBig32;
  const size_t common = tarvo::host::AiffHeader::FindChunk(bytes.data(), bytes.size(), "COMM");
  const size_t sound = tarvo::host::AiffHeader::FindChunk(bytes.data(), bytes.size(), "SSND");
  EXPECT_NE(common, std::string::npos);
  EXPECT_NE(sound, std::string::npos);
  const uint32_t size = 8 + Big32(&bytes[sound + 8]) + frames * frameBytes;  // after the offset
  PutBig32(&bytes[4], Big32(&bytes[4]) - Big32(&bytes[sound + 4]) + size);
  PutBig32(&bytes[sound + 4], size);
  PutBig32(&bytes[common + 10], frames);
  return bytes;
}

// A streaming writer's AIFF or AIFF-C (`sox ... -t aiff -`) declares more frames than it may send
// (sox: 0x7F000000 bytes of them), since it cannot go back to fill in its length. Piped, such a
// file used to be read to its end and then taken for one cut short: the 1 s of a render of it
// came out 2.1 GB long, all but 1 s silence, with a warning that IN ended inside its data. Now a
// piped AIFF's header is not taken at its word: its length is the frames the stream holds, with
// no shortfall, whether read as it comes (its length then unknown before the end) or copied first
// (a sound offset). The same bytes from a file declare what they declare, and are reported short.
TEST(AudioReaderTest, APipedAiffThatDeclaresMoreThanItHoldsIsReadAsItsTrueLength) {
  TempFolder folder;
  const struct {
    const char* format;
    size_t channels;
    uint32_t offset;
    bool copied;
  } rows[] = {{"aiff16", 1, 0, false}, {"aifffloat", 2, 0, false}, {"aiff24", 2, 6, true}};
  for (const auto& row : rows) {
    AudioFile written;
    written.sampleRate = 8000;
    written.format = AudioFormat::Named(row.format);
    written.channels.assign(row.channels, WhiteNoise(1000, 0.5, 13));
    written.Write(folder / "plain.aiff");
    const AudioFile whole = AudioFile::Read(folder / "plain.aiff");
    const uint32_t frameBytes = uint32_t(row.channels * tarvo::host::BytesPerSample(written.format.subtype));
    const uint32_t declared = 0x7F000000u / frameBytes;
    const std::string bytes =
        DeclaringFrames(WithSoundOffset(TempFolder::Read(folder / "plain.aiff"), row.offset), declared, frameBytes);
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(row.format) + ", offset " + std::to_string(row.offset) +
                   (pipe ? ", a pipe" : ", a file"));
      const std::string path = pipe ? folder / "fifo" : folder.Write("streamed.aiff", bytes);
      std::thread feeder = pipe ? FeedFifo(path, bytes) : std::thread();
      {
        AudioReader reader(path);
        EXPECT_EQ(reader.Frames(), pipe && !row.copied ? -1 : 1000);
        EXPECT_TRUE(ReadInPieces(reader, 4096, 4000) == whole.channels);
        EXPECT_EQ(reader.DeclaredFrames(), pipe ? 1000u : size_t(declared));
        EXPECT_EQ(tarvo::host::ShortfallWarning(path, reader.FramesRead(), reader.DeclaredFrames()).empty(), pipe);
      }
      if (feeder.joinable()) feeder.join();
      unlink((folder / "fifo").c_str());
    }
  }
}

}  // namespace

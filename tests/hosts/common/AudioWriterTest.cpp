// Audio files written in pieces: the file is the one written whole, on a file or a stream, every
// format the hosts write reads back without a warning, a failure is one line, and a file left
// unfinished leaves nothing behind.
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "AudioWriter.h"
#include "ChildProcess.h"
#include "OutputFile.h"
#include "TempFolder.h"
#include "TestSignals.h"

using tarvo::host::AudioFile;
using tarvo::host::AudioFormat;
using tarvo::host::AudioWriter;
using tarvo::host::OutputFile;
using namespace tarvo::test;

namespace {

std::set<std::string> EntriesOf(const TempFolder& folder) { return TempFolder::Entries(folder.Path()); }

// Writes the channels in pieces of `piece` frames.
void WriteInPieces(AudioWriter& writer, const std::vector<std::vector<float>>& channels, size_t piece) {
  for (size_t start = 0; start < channels[0].size(); start += piece) {
    const size_t count = std::min(piece, channels[0].size() - start);
    const float* pointers[2] = {channels[0].data() + start, channels[1].data() + start};
    writer.Write(pointers, count);
  }
}

TEST(AudioWriterTest, PiecesOfAnySizeMakeTheFileWrittenWholeOnAFileAndOnAStream) {
  TempFolder folder;
  AudioFile whole;
  whole.sampleRate = 48000;
  whole.format = AudioFormat::Named("aiff24");
  whole.channels = {WhiteNoise(10000, 0.5, 5), WhiteNoise(10000, 0.5, 6)};
  whole.Write(folder / "whole.aif");
  const std::string expected = TempFolder::Read(folder / "whole.aif");
  for (size_t piece : {1u, 700u, 4096u, 10000u}) {
    SCOPED_TRACE(piece);
    std::ostringstream standardOutput;
    for (const std::string& name : {folder / "pieces.aif", std::string("-")}) {
      OutputFile output(name, standardOutput);
      AudioWriter writer(output, 2, 48000, whole.format, 10000);
      WriteInPieces(writer, whole.channels, piece);
      EXPECT_EQ(writer.FramesWritten(), 10000u);
      writer.Finish();
      output.Commit();
    }
    EXPECT_EQ(TempFolder::Read(folder / "pieces.aif"), expected);
    EXPECT_EQ(standardOutput.str(), expected);
  }
}

// A stream's header goes out first and declares the frames the writer was told of: a stream that
// gets fewer ends with silence up to them (and says how much), one that would get more refuses the
// frames beyond, and a FLAC one whose length is unknown is refused before anything goes out (a WAV
// or an AIFF one says so in its header: tests below).
TEST(AudioWriterTest, AStreamHoldsTheFramesItsHeaderDeclares) {
  TempFolder folder;
  const std::vector<std::vector<float>> channels = {WhiteNoise(3000, 0.5, 1), WhiteNoise(3000, 0.5, 2)};
  for (const char* format : {"wav16", "aiff24", "flac16"}) {
    SCOPED_TRACE(format);
    std::ostringstream standardOutput;
    {
      OutputFile output("-", standardOutput);
      AudioWriter writer(output, 2, 44100, AudioFormat::Named(format), 5000);
      WriteInPieces(writer, channels, 512);
      writer.Finish();
      output.Commit();
      EXPECT_EQ(writer.FramesWritten(), 3000u);
      EXPECT_EQ(writer.FramesPadded(), 2000u);
    }
    const std::string path = folder.Write("streamed", standardOutput.str());
    const AudioFile back = AudioFile::Read(path);
    ASSERT_EQ(back.FrameCount(), 5000u);
    EXPECT_EQ(back.declaredFrames, 5000u);
    EXPECT_EQ(back.channels[1][4999], 0.0f);
    EXPECT_NE(back.channels[1][2999], 0.0f);

    std::ostringstream shortOutput;
    OutputFile output("-", shortOutput);
    AudioWriter writer(output, 2, 44100, AudioFormat::Named(format), 1000);
    EXPECT_THROW(WriteInPieces(writer, channels, 512), std::runtime_error);
    if (std::string(format) == "flac16") {
      EXPECT_THROW(AudioWriter(output, 2, 44100, AudioFormat::Named(format)), std::runtime_error)
          << "a stream of unknown length";
    }
  }
}

uint32_t LittleEndian(const std::string& bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

// The big-endian 32-bit number at `at`, as an AIFF header holds its sizes.
uint64_t BigEndian(const std::string& bytes, size_t at) {
  uint64_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

// The ids of the chunks of a RIFF WAVE file, in order.
std::vector<std::string> ChunkIDs(const std::string& bytes) {
  std::vector<std::string> ids;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    ids.push_back(bytes.substr(at, 4));
    const size_t size = LittleEndian(bytes, at + 4, 4);
    if (ids.back() == "data") break;
    at += 8 + size + (size & 1);
  }
  return ids;
}

// A WAV stream whose input declared no length (a WAV read from a pipe, `sox ... -t wav -`) used to
// be refused, and one told the length such an input's header stated came out that long: 2 GB, all
// but the input silence. Now it holds just the frames written, after a header that leaves the
// length unknown as streaming writers do: the data size 0x7FFFF000 in whole frames, the RIFF size
// and a fact chunk's frame count to match.
TEST(AudioWriterTest, AWavStreamOfUnknownLengthHoldsTheFramesWrittenAfterAHeaderThatSaysSo) {
  TempFolder folder;
  const struct {
    const char* name;
    AudioFormat format;
    size_t channels;
    uint32_t dataSize;  // in the header
  } rows[] = {{"16-bit stereo", {SF_FORMAT_WAV, SF_FORMAT_PCM_16}, 2, 0x7FFFF000u},
              {"float mono", {SF_FORMAT_WAV, SF_FORMAT_FLOAT}, 1, 0x7FFFF000u},
              {"24-bit mono", {SF_FORMAT_WAV, SF_FORMAT_PCM_24}, 1, 0x7FFFEFFFu},
              {"extensible 24-bit stereo", {SF_FORMAT_WAVEX, SF_FORMAT_PCM_24}, 2, 0x7FFFEFFCu}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const AudioFormat& format = row.format;
    const std::vector<std::vector<float>> channels(row.channels, WhiteNoise(3000, 0.5, 8));
    std::ostringstream standardOutput;
    OutputFile output("-", standardOutput);
    AudioWriter writer(output, row.channels, 44100, format);
    for (size_t start = 0; start < 3000; start += 700) {
      const size_t count = std::min<size_t>(700, 3000 - start);
      const float* pointers[2] = {channels[0].data() + start, channels.back().data() + start};
      writer.Write(pointers, count);
    }
    writer.Finish();
    output.Commit();
    EXPECT_EQ(writer.FramesPadded(), 0u);
    const std::string bytes = standardOutput.str();
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    const size_t frameBytes = (bytes.size() - data - 8) / 3000;
    EXPECT_EQ(bytes.size(), data + 8 + 3000 * frameBytes) << "just the frames written";
    EXPECT_EQ(LittleEndian(bytes, data + 4, 4), row.dataSize);
    EXPECT_EQ(LittleEndian(bytes, 4, 4), row.dataSize + data) << "the RIFF size";
    const size_t fact = bytes.find("fact");
    if (fact < data) {
      EXPECT_EQ(LittleEndian(bytes, fact + 8, 4), row.dataSize / frameBytes) << "the fact chunk's frames";
    }
    AudioFile whole;
    whole.sampleRate = 44100;
    whole.format = format;
    whole.channels = channels;
    whole.Write(folder / "whole.wav");
    const AudioFile back = AudioFile::Read(folder.Write("streamed.wav", bytes));
    EXPECT_EQ(back.format, format);
    EXPECT_TRUE(back.channels == AudioFile::Read(folder / "whole.wav").channels);
  }
}

// An AIFF stream whose input declared no length (a piped AIFF, whose header may declare more than
// it holds) used to be refused, and one told that header's length came out that long, padded with
// silence. Now it holds just the frames written, after a header that declares the most frames an
// AIFF file holds (in an even number of bytes), as a streaming writer declares more than it may
// send: its readers read such a stream no further than its header says.
TEST(AudioWriterTest, AnAiffStreamOfUnknownLengthHoldsTheFramesWrittenAfterAHeaderThatDeclaresTheMost) {
  TempFolder folder;
  const struct {
    const char* name;
    AudioFormat format;
    size_t channels;
    uint32_t frames;  // in the header
  } rows[] = {{"16-bit stereo", {SF_FORMAT_AIFF, SF_FORMAT_PCM_16}, 2, 0x3FFFFBFFu},
              {"float mono, AIFF-C", {SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, 1, 0x3FFFFBFFu},
              {"8-bit mono", {SF_FORMAT_AIFF, SF_FORMAT_PCM_S8}, 1, 0xFFFFEFFEu}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::vector<float>> channels(row.channels, WhiteNoise(3000, 0.5, 8));
    std::ostringstream standardOutput;
    OutputFile output("-", standardOutput);
    AudioWriter writer(output, row.channels, 44100, row.format);
    for (size_t start = 0; start < 3000; start += 700) {
      const size_t count = std::min<size_t>(700, 3000 - start);
      const float* pointers[2] = {channels[0].data() + start, channels.back().data() + start};
      writer.Write(pointers, count);
    }
    writer.Finish();
    output.Commit();
    EXPECT_EQ(writer.FramesPadded(), 0u);
    const std::string bytes = standardOutput.str();
    const size_t common = bytes.find("COMM"), sound = bytes.find("SSND");
    ASSERT_NE(common, std::string::npos);
    ASSERT_NE(sound, std::string::npos);
    const uint32_t frameBytes = uint32_t(row.channels * tarvo::host::BytesPerSample(row.format.subtype));
    EXPECT_EQ(bytes.size(), sound + 16 + 3000 * frameBytes) << "just the frames written";
    EXPECT_EQ(BigEndian(bytes, common + 10), row.frames);
    EXPECT_EQ(BigEndian(bytes, sound + 4), 8 + uint64_t(row.frames) * frameBytes);
    EXPECT_EQ(BigEndian(bytes, 4), sound + 8 + uint64_t(row.frames) * frameBytes) << "the form's size";
    AudioFile whole;
    whole.sampleRate = 44100;
    whole.format = row.format;
    whole.channels = channels;
    whole.Write(folder / "whole.aiff");
    const AudioFile back = AudioFile::Read(folder.Write("streamed.aiff", bytes));
    EXPECT_EQ(back.format, row.format);
    EXPECT_TRUE(back.channels == AudioFile::Read(folder / "whole.aiff").channels);
  }
}

// A WAV's and an AIFF's header give their sizes in 32 bits. A render of 13.5 hours from a pipe
// (2^31 + 2^22 frames of 16-bit mono, 4.3 GB) to a WAV file was written whole after a header whose
// sizes had wrapped round: readers took it for 95 s, and the render said it had succeeded. A file
// whose samples need more than 4 GiB is now refused: before anything is written where its length
// is known, at the frame that would pass it otherwise (the same check). A WAV stream that long
// leaves its length to the reader, as one of unknown length does; a FLAC holds it.
TEST(AudioWriterTest, AFileLongerThanItsHeaderCanSayIsRefusedAndAWavStreamLeavesItsLengthOpen) {
  const struct {
    const char* format;
    size_t channels;
    int64_t most;
  } rows[] = {{"wav16", 1, 2147481599}, {"wav16", 2, 1073740799}, {"aiff24", 1, 1431654399},
              {"wavfloat", 2, 536870399}, {"flac16", 2, std::numeric_limits<int64_t>::max()}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.format << ", " << row.channels << " channels");
    EXPECT_EQ(AudioWriter::MostFrames(AudioFormat::Named(row.format), row.channels), row.most);
  }

  TempFolder folder;
  const std::string target = folder.Write("out.wav", "old");
  std::ostringstream standardOutput;
  for (const char* format : {"wav16", "aiff24"}) {
    SCOPED_TRACE(format);
    const int64_t most = AudioWriter::MostFrames(AudioFormat::Named(format), 2);
    {
      OutputFile output(target, standardOutput);
      EXPECT_NO_THROW(AudioWriter(output, 2, 44100, AudioFormat::Named(format), most));
      try {
        AudioWriter(output, 2, 44100, AudioFormat::Named(format), most + 1);
        ADD_FAILURE() << "a file of " << most + 1 << " frames was started";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("4 GiB"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(TempFolder::Read(target), "old");
    EXPECT_EQ(EntriesOf(folder), std::set<std::string>{"out.wav"});
  }

  std::ostringstream streamed;
  OutputFile output("-", streamed);
  EXPECT_THROW(AudioWriter(output, 2, 44100, AudioFormat::Named("aiff24"),
                           AudioWriter::MostFrames(AudioFormat::Named("aiff24"), 2) + 1),
               std::runtime_error);
  AudioWriter writer(output, 2, 44100, AudioFormat::Named("wav16"),
                     AudioWriter::MostFrames(AudioFormat::Named("wav16"), 2) + 1);
  WriteInPieces(writer, {WhiteNoise(3000, 0.5, 1), WhiteNoise(3000, 0.5, 2)}, 512);
  writer.Finish();
  output.Commit();
  EXPECT_EQ(writer.FramesPadded(), 0u);
  const std::string bytes = streamed.str();
  const size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(LittleEndian(bytes, data + 4, 4), 0x7FFFF000u) << "the length left to the reader";
  EXPECT_EQ(bytes.size(), data + 8 + 3000 * 4) << "just the frames written";
}

// An 8-bit mono AIFF of an odd number of frames used to declare one frame more than was written,
// and read back with it: libsndfile counted the pad byte that ends the sound chunk as a frame. Now
// the header declares the frames written, on a file and on a stream, and the pad byte stays.
TEST(AudioWriterTest, AnEightBitMonoAiffOfAnOddNumberOfFramesDeclaresJustThoseFrames) {
  TempFolder folder;
  for (size_t frames : {1u, 2999u, 3000u}) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(std::to_string(frames) + (stream ? " frames, streamed" : " frames, a file"));
      const std::vector<float> samples = WhiteNoise(frames, 0.5, 9);
      std::ostringstream standardOutput;
      const std::string name = stream ? std::string("-") : folder / "written.aiff";
      OutputFile output(name, standardOutput);
      AudioWriter writer(output, 1, 8000, AudioFormat{SF_FORMAT_AIFF, SF_FORMAT_PCM_S8}, int64_t(frames));
      const float* pointers[1] = {samples.data()};
      writer.Write(pointers, frames);
      writer.Finish();
      output.Commit();
      const std::string bytes = stream ? standardOutput.str() : TempFolder::Read(name);
      EXPECT_EQ(bytes.size() % 2, 0u) << "the pad byte stays";
      const AudioFile back = AudioFile::Read(folder.Write("back.aiff", bytes));
      EXPECT_EQ(back.FrameCount(), frames);
      EXPECT_EQ(back.declaredFrames, frames);
    }
  }
}

// Every format FormatWritten gives, with the step of its samples (full scale 1; 0: exact).
const struct WrittenFormatRow {
  const char* name;
  AudioFormat format;
  double step;
} kWrittenFormats[] = {
    {"WAV 8-bit", {SF_FORMAT_WAV, SF_FORMAT_PCM_U8}, 1.0 / 128},
    {"WAV 16-bit", {SF_FORMAT_WAV, SF_FORMAT_PCM_16}, 1.0 / 32768},
    {"WAV 24-bit", {SF_FORMAT_WAV, SF_FORMAT_PCM_24}, 1.0 / 8388608},
    {"WAV 32-bit", {SF_FORMAT_WAV, SF_FORMAT_PCM_32}, 1e-7},
    {"WAV float", {SF_FORMAT_WAV, SF_FORMAT_FLOAT}, 0.0},
    {"WAV double", {SF_FORMAT_WAV, SF_FORMAT_DOUBLE}, 0.0},
    {"extensible WAV 16-bit", {SF_FORMAT_WAVEX, SF_FORMAT_PCM_16}, 1.0 / 32768},
    {"extensible WAV 24-bit", {SF_FORMAT_WAVEX, SF_FORMAT_PCM_24}, 1.0 / 8388608},
    {"AIFF 8-bit", {SF_FORMAT_AIFF, SF_FORMAT_PCM_S8}, 1.0 / 128},
    {"AIFF 16-bit", {SF_FORMAT_AIFF, SF_FORMAT_PCM_16}, 1.0 / 32768},
    {"AIFF 24-bit", {SF_FORMAT_AIFF, SF_FORMAT_PCM_24}, 1.0 / 8388608},
    {"AIFF 32-bit", {SF_FORMAT_AIFF, SF_FORMAT_PCM_32}, 1e-7},
    {"AIFF float", {SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, 0.0},
    {"AIFF double", {SF_FORMAT_AIFF, SF_FORMAT_DOUBLE}, 0.0},
    {"FLAC 8-bit", {SF_FORMAT_FLAC, SF_FORMAT_PCM_S8}, 1.0 / 128},
    {"FLAC 16-bit", {SF_FORMAT_FLAC, SF_FORMAT_PCM_16}, 1.0 / 32768},
    {"FLAC 24-bit", {SF_FORMAT_FLAC, SF_FORMAT_PCM_24}, 1.0 / 8388608},
};

constexpr size_t kWrittenFrames = 3000;

// Noise on two channels within full scale.
std::vector<std::vector<float>> WrittenChannels() { return {WhiteNoise(kWrittenFrames, 0.9, 3), WhiteNoise(kWrittenFrames, 0.9, 4)}; }

// The bytes of the channels written in `format` to a file (in `folder`) or to a stream.
std::string WrittenBytes(const TempFolder& folder, const AudioFormat& format, bool stream) {
  std::ostringstream standardOutput;
  const std::string name = stream ? std::string("-") : folder / "written";
  OutputFile output(name, standardOutput);
  AudioWriter writer(output, 2, 44100, format, int64_t(kWrittenFrames));
  WriteInPieces(writer, WrittenChannels(), 1000);
  writer.Finish();
  output.Commit();
  return stream ? standardOutput.str() : TempFolder::Read(name);
}

std::string ExtensionFor(const AudioFormat& format) {
  return format.majorType == SF_FORMAT_AIFF ? ".aiff" : format.majorType == SF_FORMAT_FLAC ? ".flac" : ".wav";
}

// A float WAV used to carry a 16-byte format chunk, without the size of its extension, and sox
// warned of it ("wave header missing extended part of fmt chunk"); the extensible form made it warn
// too. Each format comes back from libsndfile whole, its log without a warning, and a float WAV
// has the 18-byte format chunk and the fact chunk with its frame count.
TEST(AudioWriterTest, EveryFormatTheHostsWriteReadsBackInLibsndfileWithoutAWarning) {
  TempFolder folder;
  const std::vector<std::vector<float>> channels = WrittenChannels();
  for (const WrittenFormatRow& row : kWrittenFormats) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (stream ? ", streamed" : ", a file"));
      const std::string bytes = WrittenBytes(folder, row.format, stream);
      if (row.format.majorType == SF_FORMAT_WAV && row.step == 0.0) {
        ASSERT_GT(bytes.size(), 50u);
        EXPECT_EQ(bytes.substr(12, 4), "fmt ");
        EXPECT_EQ(LittleEndian(bytes, 16, 4), 18u) << "the format chunk's size";
        EXPECT_EQ(LittleEndian(bytes, 20, 2), 3u) << "float samples";
        EXPECT_EQ(LittleEndian(bytes, 36, 2), 0u) << "the extension's size";
        EXPECT_EQ(bytes.substr(38, 4), "fact");
        EXPECT_EQ(LittleEndian(bytes, 46, 4), kWrittenFrames);
        EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8) << "the RIFF size";
      }
      const std::string path = folder.Write("back" + ExtensionFor(row.format), bytes);
      SF_INFO info = {};
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
      char log[8192] = {};
      sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
      std::vector<float> frames(kWrittenFrames * 2 + 2);
      const sf_count_t read = sf_readf_float(file, frames.data(), sf_count_t(kWrittenFrames + 1));
      sf_close(file);
      const std::string said = log;
      EXPECT_EQ(said.find("arning"), std::string::npos) << said;
      EXPECT_EQ(said.find("\n*"), std::string::npos) << said;
      EXPECT_EQ(info.format, row.format.majorType | row.format.subtype);
      ASSERT_EQ(read, sf_count_t(kWrittenFrames));
      for (size_t n = 0; n < kWrittenFrames; ++n)
        for (size_t c = 0; c < 2; ++c)
          ASSERT_NEAR(frames[2 * n + c], channels[c][n], 1.5 * row.step) << "frame " << n << ", channel " << c;
    }
  }
}

// A float AIFF-C of fewer frames than the PEAK chunk of libsndfile's first header had bytes (1 to 6
// frames of 32-bit mono, 1 to 2 of 64-bit, 1 to 3 of stereo) used to declare that room in frames,
// the rest junk, and a FLAC file of no frames came out 0 bytes long, which no reader takes. Every
// format now reads back in libsndfile with exactly the frames written, from none to a few, on a
// file and on a stream.
TEST(AudioWriterTest, EveryFormatReadsBackWithExactlyTheFramesWrittenHoweverFew) {
  TempFolder folder;
  for (const WrittenFormatRow& row : kWrittenFormats) {
    for (size_t channelCount : {1u, 2u}) {
      for (size_t frames = 0; frames <= 8; ++frames) {
        for (bool stream : {false, true}) {
          SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(channelCount) + " channels, " +
                       std::to_string(frames) + " frames" + (stream ? ", streamed" : ", a file"));
          std::vector<std::vector<float>> channels(channelCount, std::vector<float>(frames, 0.25f));
          std::vector<const float*> pointers;
          for (const auto& channel : channels) pointers.push_back(channel.data());
          std::ostringstream standardOutput;
          const std::string name = stream ? std::string("-") : folder / ("few" + ExtensionFor(row.format));
          try {
            OutputFile output(name, standardOutput);
            AudioWriter writer(output, channelCount, 44100, row.format, int64_t(frames));
            writer.Write(pointers.data(), frames);
            writer.Finish();
            output.Commit();
          } catch (const std::runtime_error& e) {
            ADD_FAILURE() << e.what();
            continue;
          }
          const std::string path =
              stream ? folder.Write("few" + ExtensionFor(row.format), standardOutput.str()) : name;
          SF_INFO info = {};
          SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
          ASSERT_NE(file, nullptr) << sf_strerror(nullptr) << " (" << TempFolder::Read(path).size() << " bytes)";
          std::vector<float> back(16 * channelCount);
          const sf_count_t read = sf_readf_float(file, back.data(), 16);
          sf_close(file);
          EXPECT_EQ(read, sf_count_t(frames));
          if (row.format.majorType != SF_FORMAT_FLAC) {
            EXPECT_EQ(info.frames, sf_count_t(frames)) << "as declared";
          }
          size_t wrong = 0;
          for (size_t n = 0; n < size_t(read) * channelCount; ++n) wrong += std::fabs(back[n] - 0.25f) > 0.01f;
          EXPECT_EQ(wrong, 0u) << "samples that are not those written";
        }
      }
    }
  }
}

// A float WAV used to hold libsndfile's filler chunk "PAD " (in the room of the PEAK chunk of its
// first header), and scipy.io.wavfile warned of it: "Chunk (non-data) not understood". The filler
// now goes by RIFF's own name for filler, which readers skip without a word: every chunk of every
// WAV the hosts write is one that readers know.
TEST(AudioWriterTest, EveryChunkOfAWrittenWavIsOneThatReadersKnow) {
  TempFolder folder;
  const std::set<std::string> known = {"fmt ", "fact", "JUNK", "data"};
  for (const WrittenFormatRow& row : kWrittenFormats) {
    if (row.format.majorType != SF_FORMAT_WAV && row.format.majorType != SF_FORMAT_WAVEX) continue;
    for (bool stream : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (stream ? ", streamed" : ", a file"));
      const std::vector<std::string> ids = ChunkIDs(WrittenBytes(folder, row.format, stream));
      ASSERT_FALSE(ids.empty());
      EXPECT_EQ(ids.back(), "data");
      for (const std::string& id : ids) EXPECT_EQ(known.count(id), 1u) << "\"" << id << "\"";
    }
  }
}

// sox reads each format back without a word on its error stream (with -V2, its warnings included).
// sox is no package of the build: without it, the test says so and is skipped.
TEST(AudioWriterTest, EveryFormatTheHostsWriteReadsBackInSoxWithoutAWarning) {
  std::string sox;
  for (const std::string folder : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (sox.empty() && access((folder + "/sox").c_str(), X_OK) == 0) sox = folder + "/sox";
  if (sox.empty()) GTEST_SKIP() << "sox is not installed (make measure installs it)";
  TempFolder folder;
  for (const WrittenFormatRow& row : kWrittenFormats) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (stream ? ", streamed" : ", a file"));
      const std::string path = folder.Write("back" + ExtensionFor(row.format), WrittenBytes(folder, row.format, stream));
      const int out = open((folder / "sox.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((folder / "sox.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const ChildProcess::End end = ChildProcess({sox, "-V2", path, "-n"}, -1, out, err).Wait();
      close(out);
      close(err);
      EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
      EXPECT_EQ(TempFolder::Read(folder / "sox.err"), "");
    }
  }
}

// An output that refuses bytes takes them only so far, then fails the stream.
class RefusingBuffer : public std::streambuf {
 public:
  explicit RefusingBuffer(size_t limit) : fLeft(limit) {}

 protected:
  int_type overflow(int_type c) override {
    if (fLeft == 0) return traits_type::eof();
    --fLeft;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    const std::streamsize taken = std::min<std::streamsize>(count, std::streamsize(fLeft));
    fLeft -= size_t(taken);
    return taken;
  }

 private:
  size_t fLeft;
};

// A write the output refused used to name it twice: "cannot write '/dev/full': cannot write
// '/dev/full': No space left on device". The line names it once, wherever the write failed: the
// header of a stream, its data, or a file over the size limit (a full disk's stand-in).
TEST(AudioWriterTest, AWriteTheOutputRefusesIsOneLineThatNamesItOnce) {
  TempFolder folder;
  const std::vector<std::vector<float>> channels = {WhiteNoise(100000, 0.5, 1), WhiteNoise(100000, 0.5, 2)};
  const auto Failure = [&](const std::string& name, size_t streamLimit, const char* format) {
    RefusingBuffer refusing(streamLimit);
    std::ostream standardOutput(&refusing);
    try {
      OutputFile output(name, standardOutput);
      AudioWriter writer(output, 2, 44100, AudioFormat::Named(format), 100000);
      WriteInPieces(writer, channels, 4096);
      writer.Finish();
      output.Commit();
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  for (const char* format : {"wav16", "wavfloat", "flac16"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(Failure("-", 0, format), "cannot write '-': the standard output did not take it");
    EXPECT_EQ(Failure("-", 20000, format), "cannot write '-': the standard output did not take it");

    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string onFile = Failure(folder / "out.wav", 0, format);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(onFile, "cannot write '" + (folder / "out.wav") + "': File too large");
    EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{}) << "no temporary file";
  }
}

TEST(AudioWriterTest, AFileLeftUnfinishedLeavesTheTargetAsItWasAndNoTemporaryFile) {
  TempFolder folder;
  const std::string target = folder.Write("out.wav", "old");
  {
    std::ostringstream standardOutput;
    OutputFile output(target, standardOutput);
    AudioWriter writer(output, 2, 44100, AudioFormat::Named("wav16"));
    const std::vector<std::vector<float>> channels = {WhiteNoise(5000, 0.5, 1), WhiteNoise(5000, 0.5, 2)};
    WriteInPieces(writer, channels, 512);
  }
  EXPECT_EQ(TempFolder::Read(target), "old");
  EXPECT_EQ(EntriesOf(folder), std::set<std::string>{"out.wav"});
}

TEST(AudioWriterTest, AFormatThatCannotHoldTheChannelsOrRateIsRefusedBeforeAnythingIsWritten) {
  TempFolder folder;
  std::ostringstream standardOutput;
  OutputFile output(folder / "out.flac", standardOutput);
  const struct {
    size_t channels;
    int rate;
    const char* format;
  } rows[] = {{0, 44100, "wav16"}, {2, 0, "wav16"}, {2, 1000000, "flac16"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_THROW(AudioWriter(output, row.channels, row.rate, AudioFormat::Named(row.format)), std::runtime_error);
  }
}

// An integer sample holds full scale and no more: libsndfile clips what goes past it, and a host
// program says how many samples it clipped. A sample counts when, scaled to the format's integers
// and rounded, it would not fit them: 1.0 always (the largest integer is one step short of it),
// -1.0 never; between, at the half step, the width decides.
TEST(AudioWriterTest, TheSamplesClippedAreThoseThatRoundPastTheFormatsIntegers) {
  TempFolder folder;
  const std::vector<float> samples = {
      0.5f, 1.0f, -1.0f, 1.5f, -3.0f,
      32767.5f / 32768,   // the 16-bit half step above the largest integer
      32767.4f / 32768,   // below it: 32767 at 16 bits, past 127 at 8
      -32768.6f / 32768,  // below -1 by more than a 16-bit half step, less than an 8-bit one
      -1.002f,
  };
  const struct {
    AudioFormat format;
    size_t clipped;  // of `samples`
  } rows[] = {
      {AudioFormat{SF_FORMAT_WAV, SF_FORMAT_PCM_U8}, 5}, {AudioFormat::Named("wav16"), 6},
      {AudioFormat::Named("aiff24"), 5},                 {AudioFormat::Named("wav32"), 5},
      {AudioFormat::Named("wavfloat"), 0},               {AudioFormat::Named("flac16"), 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.format.majorType | row.format.subtype));
    std::ostringstream standardOutput;
    OutputFile output(folder / "clipped", standardOutput);
    AudioWriter writer(output, 2, 44100, row.format);
    const std::vector<std::vector<float>> channels = {samples, std::vector<float>(samples.rbegin(), samples.rend())};
    WriteInPieces(writer, channels, 4);
    EXPECT_EQ(writer.SamplesClipped(), 2 * row.clipped);
    writer.Finish();
    output.Commit();
    const AudioFile back = AudioFile::Read(folder / "clipped");
    for (size_t n = 0; n < samples.size(); ++n)
      EXPECT_EQ(back.channels[0][n] > 0.0f, samples[n] > 0.0f) << "clipped, not wrapped round: " << samples[n];
  }
}

}  // namespace

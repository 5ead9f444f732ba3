// Audio files read in pieces: the pieces add up to the whole file whatever their size, and a file
// that stops decoding part of the way through fails there with the file's name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Reads the whole file in pieces of `piece` frames.
std::vector<std::vector<float>> ReadInPieces(AudioReader& reader, size_t piece) {
  std::vector<std::vector<float>> channels(reader.ChannelCount());
  std::vector<std::vector<float>> block(reader.ChannelCount(), std::vector<float>(piece));
  std::vector<float*> pointers;
  for (auto& channel : block) pointers.push_back(channel.data());
  while (const size_t got = reader.Read(pointers.data(), piece)) {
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

}  // namespace

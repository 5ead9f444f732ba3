// Audio files read in pieces: the pieces add up to the whole file whatever their size, and a file
// that stops decoding part of the way through fails there with the file's name.
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      const int descriptor = open(fifo.c_str(), O_WRONLY);
      for (size_t done = 0; descriptor >= 0 && done < bytes.size();) {
        const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
      }
      if (descriptor >= 0) close(descriptor);
    });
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

}  // namespace

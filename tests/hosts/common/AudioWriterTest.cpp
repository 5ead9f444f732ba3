// Audio files written in pieces: the file is the one written whole, on a file or a stream, and a
// file left unfinished leaves nothing behind.
#include <dirent.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "AudioWriter.h"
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
// frames beyond, and one whose length is unknown is refused before anything goes out.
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
    EXPECT_THROW(AudioWriter(output, 2, 44100, AudioFormat::Named(format)), std::runtime_error)
        << "a stream of unknown length";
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

}  // namespace

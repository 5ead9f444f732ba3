#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "TestSignals.h"

using tarvo::host::AudioFile;
using tarvo::host::AudioFormat;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test works in a folder of its own, removed afterwards.
class AudioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "audiofile-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string PathOf(const std::string& name) const { return (folder / name).string(); }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  // `frames` frames of distinct harmonic tones, one per channel, with one sample past full scale
  // each way in the first channel.
  static AudioFile Sample(size_t channelCount, int sampleRate, size_t frames, const std::string& format) {
    AudioFile audio;
    audio.sampleRate = sampleRate;
    audio.format = AudioFormat::Named(format);
    for (size_t c = 0; c < channelCount; ++c) {
      tarvo::test::ToneSpec spec;
      spec.frequencyHz = 220.0 * (c + 1);
      spec.sampleRate = sampleRate;
      spec.frames = frames;
      spec.amplitude = 0.9;
      audio.channels.push_back(tarvo::test::HarmonicTone(spec));
    }
    audio.channels[0][10] = 1.5f;
    audio.channels[0][11] = -1.5f;
    return audio;
  }

  fs::path folder;
};

TEST_F(AudioFileTest, WrittenFilesReadBackWithTheirFormatRateAndSamples) {
  struct Case {
    const char* format;
    int majorType, subtype;
    size_t channels;
    int sampleRate;
    double tolerance;  // full scale 1; 1.5 steps of the integer formats
  };
  const Case cases[] = {
      {"wav16", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 1, 44100, 1.5 / 32768},
      {"wav16", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 2, 48000, 1.5 / 32768},
      {"wav24", SF_FORMAT_WAV, SF_FORMAT_PCM_24, 1, 48000, 1.5 / 8388608},
      {"wav24", SF_FORMAT_WAV, SF_FORMAT_PCM_24, 2, 44100, 1.5 / 8388608},
      {"wavfloat", SF_FORMAT_WAV, SF_FORMAT_FLOAT, 2, 96000, 0.0},
      {"aiff16", SF_FORMAT_AIFF, SF_FORMAT_PCM_16, 2, 44100, 1.5 / 32768},
      {"aiff24", SF_FORMAT_AIFF, SF_FORMAT_PCM_24, 1, 48000, 1.5 / 8388608},
      {"flac16", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 2, 44100, 1.5 / 32768},
      {"flac24", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, 1, 48000, 1.5 / 8388608},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << ", " << c.channels << " channels");
    const AudioFile original = Sample(c.channels, c.sampleRate, 5000, c.format);
    const std::string path = PathOf("out");
    original.Write(path);
    const AudioFile read = AudioFile::Read(path);
    EXPECT_EQ(read.format.majorType, c.majorType);
    EXPECT_EQ(read.format.subtype, c.subtype);
    EXPECT_EQ(read.sampleRate, c.sampleRate);
    ASSERT_EQ(read.ChannelCount(), c.channels);
    ASSERT_EQ(read.FrameCount(), 5000u);
    const bool clips = c.subtype != SF_FORMAT_FLOAT;
    for (size_t ch = 0; ch < c.channels; ++ch)
      for (size_t n = 0; n < 5000; ++n) {
        const float expected = clips ? std::clamp(original.channels[ch][n], -1.0f, 1.0f) : original.channels[ch][n];
        ASSERT_NEAR(read.channels[ch][n], expected, c.tolerance) << "channel " << ch << ", frame " << n;
      }
    EXPECT_EQ(Entries(), std::set<std::string>{"out"});
  }
}

// A WAV cut short in its data reads as the whole frames before the cut, equal to the original's,
// and says how many its header declared (the programs warn of it; they used to say nothing); one
// cut inside its header is refused.
TEST_F(AudioFileTest, ATruncatedWavGivesTheFramesThatAreThereOrAClearError) {
  const std::string whole = PathOf("whole.wav");
  Sample(2, 44100, 1000, "wav16").Write(whole);
  const AudioFile original = AudioFile::Read(whole);
  const std::string bytes = ReadBytes(whole);
  const size_t frameBytes = 4, dataStart = bytes.size() - 1000 * frameBytes;

  struct Case {
    size_t length;
    size_t frames;  // expected; 0 with `refused` set for an error
    bool refused;
  };
  const Case cases[] = {
      {dataStart + 600 * frameBytes, 600, false},
      {dataStart + 600 * frameBytes + 3, 600, false},  // a partial frame at the end is dropped
      {dataStart + 1, 0, false},
      {20, 0, true},
      {0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cut at byte " << c.length);
    const std::string cut = PathOf("cut.wav");
    WriteBytes(cut, bytes.substr(0, c.length));
    if (c.refused) {
      EXPECT_THROW(AudioFile::Read(cut), std::runtime_error);
      continue;
    }
    const AudioFile read = AudioFile::Read(cut);
    ASSERT_EQ(read.ChannelCount(), 2u);
    ASSERT_EQ(read.FrameCount(), c.frames);
    EXPECT_EQ(read.declaredFrames, 1000u);
    EXPECT_EQ(read.ShortfallWarning("in.wav"),
              "'in.wav' ends inside its data: " + std::to_string(c.frames) + " of 1000 frames read");
    for (size_t ch = 0; ch < 2; ++ch)
      EXPECT_TRUE(std::equal(read.channels[ch].begin(), read.channels[ch].end(), original.channels[ch].begin()));
  }
}

TEST_F(AudioFileTest, OnlyAFileCutShortInItsDataHasAShortfallToReport) {
  for (const char* format : {"wav24", "aiff24", "aifffloat", "flac16"}) {
    SCOPED_TRACE(format);
    const std::string whole = PathOf("whole");
    Sample(2, 44100, 1000, format).Write(whole);
    const AudioFile read = AudioFile::Read(whole);
    EXPECT_EQ(read.declaredFrames, 1000u);
    EXPECT_EQ(read.ShortfallWarning(whole), "");
    if (format[0] != 'a') continue;
    const std::string bytes = ReadBytes(whole);
    WriteBytes(PathOf("cut"), bytes.substr(0, bytes.size() - 1000));
    const AudioFile cut = AudioFile::Read(PathOf("cut"));
    EXPECT_LT(cut.FrameCount(), 1000u);
    EXPECT_EQ(cut.ShortfallWarning("cut.aiff"),
              "'cut.aiff' ends inside its data: " + std::to_string(cut.FrameCount()) + " of 1000 frames read");
  }
}

// The format follows the input; an extension that is not the format's own is worth a word. Only
// the extensions of the other audio formats used to be: a WAV named out.png or out.txt went
// without one.
TEST_F(AudioFileTest, AnOutputNamedForAnotherFormatIsWarnedOf) {
  struct Case {
    const char* format;
    const char* path;
    const char* warning;
  };
  const Case cases[] = {
      {"wav16", "out.wav", ""},
      {"wav16", "a.b/OUT.WAVE", ""},
      {"aiff24", "out.aif", ""},
      {"aifffloat", "out.AIFF", ""},
      {"flac16", "out.flac", ""},
      {"wav16", "out", ""},
      {"wav16", "-", ""},
      {"wav16", "folder.flac/out", ""},
      {"wav16", "folder/.hidden", ""},
      {"wav16", "out.flac", "'out.flac' is written as WAV, the format of the input, though its name ends in .flac"},
      {"wav16", "out.raw", "'out.raw' is written as WAV, the format of the input, though its name ends in .raw"},
      {"wavfloat", "out.png", "'out.png' is written as WAV, the format of the input, though its name ends in .png"},
      {"wav24", "a.b/take.txt", "'a.b/take.txt' is written as WAV, the format of the input, though its name ends in .txt"},
      {"flac24", "take.aiff", "'take.aiff' is written as FLAC, the format of the input, though its name ends in .aiff"},
      {"aiff16", "x/y.Wav", "'x/y.Wav' is written as AIFF, the format of the input, though its name ends in .Wav"},
  };
  for (const Case& c : cases) {
    AudioFile audio;
    audio.format = AudioFormat::Named(c.format);
    EXPECT_EQ(audio.ExtensionWarning(c.path), c.warning) << c.format << " " << c.path;
  }
}

// What the hosts write for each input: its own type and samples, but WAV on the standard output
// (a FLAC input used to come out as FLAC there, though a player reading WAV was the use), coded
// samples as 16-bit integers, and a float WAV in its plain form, which sox reads without a warning.
TEST_F(AudioFileTest, TheFormatWrittenIsTheInputsButWavOnTheStandardOutput) {
  const struct {
    AudioFormat input;
    AudioFormat toFile;
    AudioFormat toStandardOutput;
  } rows[] = {
      {{SF_FORMAT_WAV, SF_FORMAT_PCM_16}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}},
      {{SF_FORMAT_WAV, SF_FORMAT_FLOAT}, {SF_FORMAT_WAV, SF_FORMAT_FLOAT}, {SF_FORMAT_WAV, SF_FORMAT_FLOAT}},
      {{SF_FORMAT_WAV, SF_FORMAT_PCM_U8}, {SF_FORMAT_WAV, SF_FORMAT_PCM_U8}, {SF_FORMAT_WAV, SF_FORMAT_PCM_U8}},
      {{SF_FORMAT_WAV, SF_FORMAT_ULAW}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}},
      {{SF_FORMAT_WAV, SF_FORMAT_IMA_ADPCM}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}},
      {{SF_FORMAT_WAVEX, SF_FORMAT_PCM_24}, {SF_FORMAT_WAVEX, SF_FORMAT_PCM_24}, {SF_FORMAT_WAVEX, SF_FORMAT_PCM_24}},
      {{SF_FORMAT_WAVEX, SF_FORMAT_FLOAT}, {SF_FORMAT_WAV, SF_FORMAT_FLOAT}, {SF_FORMAT_WAV, SF_FORMAT_FLOAT}},
      {{SF_FORMAT_WAVEX, SF_FORMAT_DOUBLE}, {SF_FORMAT_WAV, SF_FORMAT_DOUBLE}, {SF_FORMAT_WAV, SF_FORMAT_DOUBLE}},
      {{SF_FORMAT_AIFF, SF_FORMAT_PCM_24}, {SF_FORMAT_AIFF, SF_FORMAT_PCM_24}, {SF_FORMAT_WAV, SF_FORMAT_PCM_24}},
      {{SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, {SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, {SF_FORMAT_WAV, SF_FORMAT_FLOAT}},
      {{SF_FORMAT_AIFF, SF_FORMAT_PCM_S8}, {SF_FORMAT_AIFF, SF_FORMAT_PCM_S8}, {SF_FORMAT_WAV, SF_FORMAT_PCM_U8}},
      {{SF_FORMAT_AIFF, SF_FORMAT_PCM_U8}, {SF_FORMAT_AIFF, SF_FORMAT_PCM_S8}, {SF_FORMAT_WAV, SF_FORMAT_PCM_U8}},
      {{SF_FORMAT_AIFF, SF_FORMAT_ULAW}, {SF_FORMAT_AIFF, SF_FORMAT_PCM_16}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}},
      {{SF_FORMAT_FLAC, SF_FORMAT_PCM_16}, {SF_FORMAT_FLAC, SF_FORMAT_PCM_16}, {SF_FORMAT_WAV, SF_FORMAT_PCM_16}},
      {{SF_FORMAT_FLAC, SF_FORMAT_PCM_24}, {SF_FORMAT_FLAC, SF_FORMAT_PCM_24}, {SF_FORMAT_WAV, SF_FORMAT_PCM_24}},
      {{SF_FORMAT_FLAC, SF_FORMAT_PCM_S8}, {SF_FORMAT_FLAC, SF_FORMAT_PCM_S8}, {SF_FORMAT_WAV, SF_FORMAT_PCM_U8}},
  };
  std::ostringstream standardOutput;
  const tarvo::host::OutputFile file(PathOf("out"), standardOutput);
  const tarvo::host::OutputFile stream("-", standardOutput);
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.input.majorType << " " << row.input.subtype);
    EXPECT_EQ(tarvo::host::FormatWritten(row.input, file), row.toFile);
    EXPECT_EQ(tarvo::host::FormatWritten(row.input, stream), row.toStandardOutput);
  }
}

// Through an output that cannot seek (the standard output, a FIFO) the file goes out as it is
// written, its header first: WAV and AIFF come out as the bytes of the ordinary file, FLAC with the
// same samples (a stream's header leaves the sample count and the checksum unset).
TEST_F(AudioFileTest, AFileWrittenThroughAStreamHasTheBytesOrSamplesOfTheFile) {
  for (const char* format : {"wav16", "wavfloat", "aiff24", "flac16"}) {
    SCOPED_TRACE(format);
    const AudioFile audio = Sample(2, 48000, 5000, format);
    audio.Write(PathOf("file"));
    std::ostringstream stream;
    tarvo::host::OutputFile output("-", stream);
    audio.Write(output);
    output.Commit();
    if (audio.format.majorType != SF_FORMAT_FLAC) {
      EXPECT_EQ(stream.str(), ReadBytes(PathOf("file")));
      continue;
    }
    WriteBytes(PathOf("streamed.flac"), stream.str());
    const AudioFile back = AudioFile::Read(PathOf("streamed.flac"));
    EXPECT_EQ(back.channels, AudioFile::Read(PathOf("file")).channels);
  }
}

TEST_F(AudioFileTest, AFileThatIsNotReadableAudioIsRefusedInOneLineNamingIt) {
  WriteBytes(PathOf("empty.wav"), "");
  WriteBytes(PathOf("text.wav"), "This is not a sound file, only some words.\n");
  fs::create_directory(PathOf("folder.wav"));
  AudioFile au = Sample(1, 8000, 100, "wav16");
  au.format = AudioFormat{SF_FORMAT_AU, SF_FORMAT_PCM_16};  // one libsndfile reads, but not a host format
  au.Write(PathOf("sound.au"));

  for (const char* name : {"missing.wav", "empty.wav", "text.wav", "folder.wav", "sound.au"}) {
    const std::string path = PathOf(name);
    try {
      AudioFile::Read(path);
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// A write that fails, early or part-way, leaves the folder as it was: no partial file, no
// temporary file, and an existing file at the target unchanged.
TEST_F(AudioFileTest, AFailedWriteLeavesNothingBehind) {
  const AudioFile good = Sample(2, 44100, 100, "wav16");
  AudioFile noChannels = good;
  noChannels.channels.clear();
  AudioFile unequal = good;
  unequal.channels[1].pop_back();
  AudioFile noRate = good;
  noRate.sampleRate = 0;
  AudioFile floatFlac = good;
  floatFlac.format = AudioFormat{SF_FORMAT_FLAC, SF_FORMAT_FLOAT};

  fs::create_directory(PathOf("taken"));
  WriteBytes(PathOf("existing.wav"), "keep me");
  const std::set<std::string> before = Entries();
  struct Case {
    const char* why;
    const AudioFile& audio;
    std::string target;
  };
  const Case cases[] = {
      {"no channels", noChannels, PathOf("existing.wav")},
      {"unequal channels", unequal, PathOf("existing.wav")},
      {"no sample rate", noRate, PathOf("existing.wav")},
      {"an impossible format", floatFlac, PathOf("existing.wav")},
      {"a missing folder", good, PathOf("absent/out.wav")},
      {"a folder in the way", good, PathOf("taken")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      c.audio.Write(c.target);
      ADD_FAILURE() << "the write succeeded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("'" + c.target + "'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadBytes(PathOf("existing.wav")), "keep me");
  }
}

// The file system refuses the data part-way (a file size limit stands in for a full disk).
TEST_F(AudioFileTest, AWriteCutOffPartWayLeavesNothingBehind) {
  WriteBytes(PathOf("existing.wav"), "keep me");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  for (const char* format : {"wav16", "flac24", "aifffloat"}) {
    SCOPED_TRACE(format);
    const AudioFile large = Sample(2, 44100, 441000, format);  // far above the limit in every format
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_THROW(large.Write(PathOf("existing.wav")), std::runtime_error);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(Entries(), std::set<std::string>{"existing.wav"});
    EXPECT_EQ(ReadBytes(PathOf("existing.wav")), "keep me");
  }
  std::signal(SIGXFSZ, oldHandler);
}

TEST(AudioFormat, NamesGiveTheirTypeAndSubtypeAndUnknownNamesAreRefused) {
  struct Case {
    const char* name;
    int majorType, subtype;
  };
  const Case cases[] = {
      {"wav16", SF_FORMAT_WAV, SF_FORMAT_PCM_16},     {"wav24", SF_FORMAT_WAV, SF_FORMAT_PCM_24},
      {"wavfloat", SF_FORMAT_WAV, SF_FORMAT_FLOAT},   {"aiff24", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
      {"flac16", SF_FORMAT_FLAC, SF_FORMAT_PCM_16},   {"flac24", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
  };
  for (const Case& c : cases) EXPECT_EQ(AudioFormat::Named(c.name), (AudioFormat{c.majorType, c.subtype})) << c.name;
  for (const char* bad : {"", "mp3", "WAV16", "flacfloat"}) EXPECT_THROW(AudioFormat::Named(bad), std::runtime_error) << bad;
}

}  // namespace

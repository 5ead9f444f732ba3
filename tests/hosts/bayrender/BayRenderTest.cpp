#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "BayRender.h"
#include "DamagedFile.h"
#include "MorwickSampleRates.h"
#include "PitchTracker.h"
#include "TempFolder.h"
#include "TestSignals.h"

using tarvo::kMorwickHighestSampleRate;
using tarvo::kMorwickLowestSampleRate;
using tarvo::host::AudioFile;
using tarvo::host::AudioFormat;
using tarvo::host::RunBayRender;
using namespace tarvo::test;

namespace {

const int kRate = 44100;

// Each test works in a folder of its own.
class BayRenderTest : public ::testing::Test {
 protected:
  // A harmonic tone as a file of `channels` equal channels.
  std::string WriteTone(const std::string& name, double hertz, double seconds, size_t channels, const char* format,
                        int rate = kRate) {
    ToneSpec spec;
    spec.frequencyHz = hertz;
    spec.sampleRate = rate;
    spec.frames = size_t(seconds * rate);
    spec.amplitude = 0.4;
    AudioFile file;
    file.channels.assign(channels, HarmonicTone(spec));
    for (size_t c = 1; c < channels; ++c)
      for (float& sample : file.channels[c]) sample *= -0.5f;  // each channel its own samples
    file.sampleRate = rate;
    file.format = AudioFormat::Named(format);
    file.Write(folder / name);
    return folder / name;
  }

  int Run(const std::vector<std::string>& arguments) {
    out.str("");
    err.str("");
    return RunBayRender(arguments, out, err);
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.Path().c_str())) {
      while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
      closedir(dir);
    }
    return names;
  }

  TempFolder folder;
  std::ostringstream out, err;
};

TEST_F(BayRenderTest, A450HzToneCorrectedAtOnceComesOutAt440HzAlignedWithItsInput) {
  const std::string in = WriteTone("tone.wav", 450.0, 1.5, 1, "wav16");
  ASSERT_EQ(Run({in, folder / "out.wav", "pitchCorrectionOnOff=On", "pitchCorrectionTime=0"}), 0) << err.str();
  EXPECT_NE(out.str().find("latency: 18871 frames"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("rendered 66150 frames"), std::string::npos) << out.str();

  const AudioFile result = AudioFile::Read(folder / "out.wav");
  ASSERT_EQ(result.ChannelCount(), 1u);
  ASSERT_EQ(result.FrameCount(), 66150u);
  EXPECT_EQ(result.sampleRate, kRate);
  EXPECT_EQ(result.format, AudioFormat::Named("wav16"));
  // Both paths are delayed alike and the switch-on transition lasts as long as the latency, so
  // the engine takes over 37 x 512 - 18871 = 73 frames into the aligned output; the frames before
  // are the dry input, in time.
  const AudioFile original = AudioFile::Read(in);
  for (size_t k = 0; k < 73; ++k) ASSERT_EQ(result.channels[0][k], original.channels[0][k]) << k;
  const std::vector<PitchFrame> track = PitchTracker(kRate).Track(result.channels[0]);
  EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.2, 1.5), 440.0), 0.0, 5.0);
}

// The scale index has no range of its own and holds values past -1 to 1 on purpose; bayrender
// used to bring it into that range, so 2 and 2.9 both took 1 and Minor and Blues could not be
// chosen by index. It now takes the index as the plug-in does: the scale it names, truncated, and
// "Chromatic" for one that names none. E4 + 20 cents lies nearest to E4 in C major and in the
// chromatic scale, to F4 in C minor.
TEST_F(BayRenderTest, TheScaleIndexChoosesTheScaleItNames) {
  const std::string in = WriteTone("tone.wav", 329.63 * std::pow(2.0, 20.0 / 1200.0), 1.0, 1, "wav16");
  const struct {
    const char* index;
    const char* says;  // before the latency line
    double hertz;
  } rows[] = {
      {"2", "", 349.23},
      {"2.9", "currentScaleIndex=2.9 took 2\n", 349.23},
      {"1", "", 329.63},
      {"9", "currentScaleIndex=9 took 0\n", 329.63},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    ASSERT_EQ(Run({in, folder / "out.wav", "pitchCorrectionOnOff=On", "pitchCorrectionTime=0",
                   std::string("currentScaleIndex=") + row.index}),
              0)
        << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find("latency: ")), row.says);
    const std::vector<PitchFrame> track = PitchTracker(kRate).Track(AudioFile::Read(folder / "out.wav").channels[0]);
    EXPECT_NEAR(CentsBetween(PitchTracker::MedianHz(track, 0.3, 1.0), row.hertz), 0.0, 5.0);
  }
}

TEST_F(BayRenderTest, WithBothSwitchesOffTheOutputIsTheInputSampleForSample) {
  struct Case {
    const char* format;
    size_t channels;
  } cases[] = {{"wavfloat", 2}, {"wav16", 1}, {"aiff24", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string in = WriteTone(std::string("dry.") + c.format, 300.0, 0.7, c.channels, c.format);
    ASSERT_EQ(Run({in, folder / "out", "key=A", "scale=Minor"}), 0) << err.str();
    const AudioFile original = AudioFile::Read(in);
    const AudioFile result = AudioFile::Read(folder / "out");
    EXPECT_EQ(result.format, original.format);
    ASSERT_EQ(result.channels.size(), original.channels.size());
    for (size_t ch = 0; ch < c.channels; ++ch) EXPECT_TRUE(result.channels[ch] == original.channels[ch]) << ch;
  }
}

// The file is read and written a host buffer at a time while the latency is cut from the front
// and flushed at the end: the lengths around a host buffer, the reader's block and the latency.
TEST_F(BayRenderTest, InputsOfEveryLengthComeOutWholeAndInTimeWithBothSwitchesOff) {
  for (size_t frames : {0u, 1u, 512u, 4096u, 4097u, 18871u, 19384u}) {
    SCOPED_TRACE(frames);
    AudioFile input;
    input.sampleRate = kRate;
    input.format = AudioFormat::Named("wavfloat");
    input.channels = {WhiteNoise(frames, 0.5, 7), WhiteNoise(frames, 0.5, 8)};
    input.Write(folder / "in.wav");
    ASSERT_EQ(Run({folder / "in.wav", folder / "out.wav"}), 0) << err.str();
    EXPECT_NE(out.str().find("rendered " + std::to_string(frames) + (frames == 1 ? " frame (" : " frames (")),
              std::string::npos)
        << out.str();
    EXPECT_TRUE(AudioFile::Read(folder / "out.wav").channels == input.channels);
  }
}

// A render that fails half-way, here on an input whose later frames no longer decode, used to be
// impossible to meet half-way: the input was read whole first. Now that the output is written as
// the render goes, the failure must still leave no OUT, an old one as it was, and no temporary.
TEST_F(BayRenderTest, ARenderThatFailsHalfWayLeavesTheOutputsAsTheyWereAndNoTemporaryFile) {
  const std::string in = WriteTone("tone.flac", 220.0, 4.0, 2, "flac16");
  Damage(in, 0.6);
  const std::string old = folder.Write("old.wav", "old");
  for (const std::string& output : {folder / "new.wav", old}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(Run({in, output, "--pitch", folder / "pitch.csv", "pitchCorrectionOnOff=On"}), 1);
    EXPECT_EQ(err.str().substr(0, 25 + in.size()), "bayrender: cannot read '" + in + "'") << err.str();
    EXPECT_EQ(Entries(), (std::set<std::string>{"old.wav", "tone.flac"}));
    EXPECT_EQ(TempFolder::Read(old), "old");
  }
}

TEST_F(BayRenderTest, ThePitchFileHasOneRowPerBlockWithTheReadOuts) {
  const std::string in = WriteTone("tone.wav", 450.0, 1.0, 2, "wav16");
  ASSERT_EQ(Run({in, folder / "out.wav", "--pitch", folder / "pitch.csv", "pitchCorrectionOnOff=1",
                 "pitchCorrectionTime=0"}),
            0)
      << err.str();
  std::istringstream csv(TempFolder::Read(folder / "pitch.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(line, "time,inputPitch,outputPitch,correctionMeter");
  std::vector<std::string> rows;
  while (std::getline(csv, line)) rows.push_back(line);
  EXPECT_EQ(rows.size(), size_t((44100 + 18871 + 511) / 512));
  // Half-way through the tone the read-outs show it moved to A; the last row, in the latency
  // tail after the tone, shows the last pitch heard and no correction.
  double time = 0, input = 0, output = 0, cents = 0;
  const std::string& middle = rows[rows.size() / 2];
  ASSERT_EQ(std::sscanf(middle.c_str(), "%lf,%lf,%lf,%lf", &time, &input, &output, &cents), 4) << middle;
  EXPECT_NEAR(input, 450.0, 0.5);
  EXPECT_NEAR(output, 440.0, 0.5);
  EXPECT_NEAR(cents, CentsBetween(440.0, input), 1.0);
  ASSERT_EQ(std::sscanf(rows.back().c_str(), "%lf,%lf,%lf,%lf", &time, &input, &output, &cents), 4) << rows.back();
  EXPECT_NEAR(time, rows.size() * 512.0 / kRate, 1e-4);
  EXPECT_NEAR(input, 450.0, 1.5);  // the last frame heard holds the tone's end
  EXPECT_EQ(output, input);
  EXPECT_EQ(cents, 0.0);
}

// The pitch file used to have a row every 512 frames whatever the rate, which is one per engine
// block only at 44.1 kHz. Now every row is one engine block at its end's time, down to the lowest
// rate the engine processes soundly (93 frames at 8000 Hz; below it a file is refused).
TEST_F(BayRenderTest, ThePitchFileHasOneRowPerEngineBlockAtEveryRate) {
  struct Case {
    int rate;
    size_t block;  // frames per engine block
  };
  const Case cases[] = {{22050, 256}, {44100, 512}, {48000, 557}, {96000, 1114}, {kMorwickLowestSampleRate, 93}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::string in = WriteTone("tone.wav", 300.0, 0.5, 1, "wavfloat", c.rate);
    ASSERT_EQ(Run({in, folder / "out.wav", "--pitch", folder / "pitch.csv", "pitchCorrectionOnOff=1"}), 0) << err.str();
    long latency = -1;
    ASSERT_EQ(std::sscanf(out.str().c_str(), "latency: %ld frames", &latency), 1) << out.str();
    EXPECT_GT(latency, 0);
    std::istringstream csv(TempFolder::Read(folder / "pitch.csv"));
    std::string line;
    std::vector<double> times;
    std::getline(csv, line);
    while (std::getline(csv, line)) times.push_back(std::atof(line.c_str()));
    const size_t frames = size_t(c.rate / 2) + size_t(latency);
    ASSERT_EQ(times.size(), (frames + c.block - 1) / c.block);
    for (size_t k = 0; k < times.size(); ++k)
      ASSERT_NEAR(times[k], double((k + 1) * c.block) / c.rate, 1e-5) << "row " << k;
  }
}

TEST_F(BayRenderTest, BadArgumentsElementsValuesAndFilesAreRefusedAndLeaveNothing) {
  const std::string in = WriteTone("in.wav", 220.0, 0.1, 1, "wav16");
  const std::string three = WriteTone("three.wav", 220.0, 0.1, 3, "wav16");
  const std::string low = WriteTone("low.wav", 220.0, 0.5, 1, "wav16", kMorwickLowestSampleRate - 1);
  const std::string slowest = WriteTone("slowest.wav", 5.0, 0.5, 1, "wav16", 40);
  const std::string high = WriteTone("high.wav", 220.0, 0.0001, 1, "wav16", kMorwickHighestSampleRate + 1);
  const std::string out = folder / "out.wav";
  // A command line of the wrong shape is followed by the usage's first line; a bad element or
  // value, which used to be followed by the whole usage (17 lines), is one line that names it and
  // points to --help.
  const std::string shortUsage =
      "\nusage: bayrender IN OUT [NAME=VALUE ...] [--pitch FILE.csv]\nbayrender --help says more.\n";
  const std::string help = "; see bayrender --help\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  } cases[] = {
      {{}, 2, "expected an input and an output file, got 0 file names" + shortUsage},
      // One file name used to be "got 1 file names".
      {{in}, 2, "expected an input and an output file, got 1 file name" + shortUsage},
      {{in, out, "extra.wav"}, 2, "expected an input and an output file, got 3 file names" + shortUsage},
      {{in, out, "--fast"}, 2, "bayrender: unknown option '--fast'" + shortUsage},
      {{in, out, "--pitch"}, 2, "--pitch needs a file name" + shortUsage},
      {{in, out, "=On"}, 2, "bayrender: '=On' names no element" + help},
      {{in, out, "pitchCorrection=On"}, 2, "the bay has no element 'pitchCorrection'"},
      // H, E#, a range by its words and an element one slip away used to be refused with the list
      // alone: the refusal says how the name is spelt now.
      {{in, out, "key=H"},
       2,
       "or an index from 0 to 11, not 'H'; \"H\" is \"B\": a note is named by a letter from A to G or its sharp" +
           help},
      {{in, out, "key=E#"},
       2,
       "not 'E#'; \"E#\" is \"F\": a note is named by its letter or its sharp, and E and B have none" + help},
      {{in, out, "sourceType=Male"}, 2, "not 'Male'; \"Male\" is spelt \"Male (D2 - B4)\"" + help},
      {{in, out, "pitchCorectionTime=0"},
       2,
       "bayrender: the bay has no element 'pitchCorectionTime'; 'pitchCorectionTime' is spelt 'pitchCorrectionTime'; "
       "its elements are "},
      // A flat used to be refused with the list alone, which names none.
      {{in, out, "key=Bb"},
       2,
       "or an index from 0 to 11, not 'Bb'; \"Bb\" is \"A#\": a note is named by its letter or its sharp, never by a "
       "flat" +
           help},
      {{in, out, "pitchCorrectionTime=fast"}, 2, "bayrender: 'pitchCorrectionTime' takes a number, not 'fast'" + help},
      // A scale's name given to its number used to be refused with "takes a number" alone.
      {{in, out, "currentScaleIndex=Minor"},
       2,
       "bayrender: 'currentScaleIndex' takes a number, not 'Minor': the number of a scale, 0 \"Chromatic\", 1 "
       "\"Major\", 2 \"Minor\", 3 \"Blues\"; currentScaleIndex=2 chooses \"Minor\", as scale=Minor does" +
           help},
      {{in, out, "detune=nan"}, 2, "detune=nan: NaN and infinities are no value"},
      {{in, out, "key=-inf"}, 2, "key=-inf: NaN and infinities are no value"},
      {{in, out, "detune=-1e400"},
       2,
       "detune=-1e400: it is beyond the range of a number (at most 1.79769e+308 either way)"},
      {{in, out, "ignoredNotes=1"}, 2, "'ignoredNotes' holds more than one value"},
      // A file the bay cannot take is a file error: it used to answer 2, as a bad command line.
      {{three, out}, 1, "has 3 channels; the bay takes 1 or 2"},
      // A file at a rate the engine does not process soundly is refused naming the rates it does:
      // below them the detector misreads voices, above them the engine cannot be made (and used to
      // fail after gigabytes of buffers, or from about 628 MHz give silence with status 0).
      {{low, out},
       1,
       "bayrender: '" + low + "' is at 7999 Hz: the engine processes sample rates from 8000 to 10485759 Hz\n"},
      {{slowest, out}, 1, "'" + slowest + "' is at 40 Hz: the engine processes sample rates from 8000 to 10485759 Hz"},
      {{high, out}, 1, "'" + high + "' is at 10485760 Hz: the engine processes sample rates from 8000 to 10485759 Hz"},
      {{folder / "missing.wav", out}, 1, "cannot read"},
      {{in, folder / "no folder/out.wav"}, 1, "cannot write"},
      {{in, out, "--pitch", folder / "no folder/pitch.csv"}, 1, "cannot write"},
      {{in, folder.Path()}, 1, "cannot write '" + folder.Path() + "': a folder has that name"},
      {{in, "-", "--pitch", "-"}, 2, "OUT and --pitch cannot both be the standard output"},
      // An output that is an input or the other output used to replace it (--pitch in.wav made
      // the input a table); now the command is refused in one line before anything runs.
      {{in, out, "--pitch", in}, 2, "bayrender: --pitch '" + in + "' and IN '" + in + "' are the same file\n"},
      {{in, in}, 2, "bayrender: OUT '" + in + "' and IN '" + in + "' are the same file\n"},
      {{in, out, "--pitch", out}, 2, "bayrender: --pitch '" + out + "' and OUT '" + out + "' are the same file\n"},
  };
  const std::set<std::string> before = Entries();
  const std::string inBytes = TempFolder::Read(in);
  for (const Case& c : cases) {
    std::string call;
    for (const std::string& argument : c.arguments) call += argument + " ";
    SCOPED_TRACE(call);
    EXPECT_EQ(Run(c.arguments), c.status);
    const std::string said = err.str();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (c.says.back() == '\n') {
      EXPECT_EQ(said.substr(said.size() - std::min(said.size(), c.says.size())), c.says);
    }
    const bool misshapen = said.find(shortUsage) != std::string::npos;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), misshapen ? 3 : 1) << said;
    EXPECT_EQ(this->out.str(), "") << "refused before the render: an OUT that cannot be written used to be found after it";
    EXPECT_EQ(Entries(), before) << "no output and no temporary file is left";
    EXPECT_EQ(TempFolder::Read(in), inBytes) << "the input is as it was";
  }
}

// bayrender used to refuse key=12 and take pitchCorrectionTime=-5 with a note that it lay outside
// the range, where the other host programs take both and say the value taken. It follows their
// rule now: the nearest item of a list, a number brought into its range, a line for each value
// taken that differs from the one given (a number too small for a double, read as 0, among them).
TEST_F(BayRenderTest, ValuesAreTakenAsEveryHostProgramTakesThemAndPrinted) {
  const std::string in = WriteTone("in.wav", 220.0, 0.1, 1, "wav16");
  ASSERT_EQ(Run({in, folder / "out.wav", "key=99", "pitchCorrectionTime=-5", "detune=1e40", "intonation=2.6",
                 "scale=2", "pitchReference=Left", "sourceType=Male (D2 - B4)", "detune=12.5", "detune=1e-400",
                 "transposeOnOff=1e-400", "currentScaleIndex=3.5", "currentScaleIndex=-3", "currentScaleIndex=1e300",
                 "currentScaleIndex=3"}),
            0)
      << err.str();
  EXPECT_EQ(out.str().substr(0, out.str().find("latency: ")),
            "key=99 took G#\npitchCorrectionTime=-5 took 0\ndetune=1e40 took 50\nintonation=2.6 took Indian Raga\n"
            "detune=1e-400 took 0\ntransposeOnOff=1e-400 took Bypass\ncurrentScaleIndex=3.5 took 3\n"
            "currentScaleIndex=-3 took 0\ncurrentScaleIndex=1e300 took 0\n");
  EXPECT_EQ(err.str(), "");
}

// OUT "-" used to make a file named "-"; now the WAV goes to the standard output and what the
// program says to the error stream. A file cut short and an OUT named for another format are
// warned of.
TEST_F(BayRenderTest, OutDashStreamsTheWavAndWhatIsOddAboutTheFilesIsWarnedOf) {
  const std::string in = WriteTone("in.wav", 220.0, 0.2, 2, "wavfloat");
  ASSERT_EQ(Run({in, "-"}), 0) << err.str();
  EXPECT_EQ(AudioFile::Read(folder.Write("streamed.wav", out.str())).channels, AudioFile::Read(in).channels);
  EXPECT_EQ(err.str().substr(0, 9), "latency: ");
  EXPECT_FALSE(TempFolder::Exists(folder / "-"));

  const std::string bytes = TempFolder::Read(in);
  const std::string cut = folder.Write("cut.wav", bytes.substr(0, bytes.size() - 1000 * 8));
  ASSERT_EQ(Run({cut, folder / "out.aiff"}), 0) << err.str();
  EXPECT_EQ(err.str(), "bayrender: warning: '" + cut + "' ends inside its data: 7820 of 8820 frames read\n" +
                           "bayrender: warning: '" + folder / "out.aiff" +
                           "' is written as WAV, the format of the input, though its name ends in .aiff\n");
  EXPECT_EQ(AudioFile::Read(folder / "out.aiff").FrameCount(), 7820u);
}

// A piped AIFF from a streaming writer (`sox -n -t aiff - synth 1 sine 440 | bayrender - -`)
// declares more frames than it sends; its render used to come out as long as its header said, 2.1
// GB of it silence, with a warning that IN ended inside its data. Now it is as long as the stream,
// without a warning, to the standard output and to a file alike. The input is cantorel-host's
// fixture of sox's stream, through a FIFO.
TEST_F(BayRenderTest, APipedAiffThatDeclaresMoreThanItHoldsComesOutAsLongAsItIs) {
  const std::string bytes = TempFolder::Read(TARVO_SOURCE_DIR "/tests/hosts/cantorel-host/data/piped-16bit-mono.aiff");
  const std::string fifo = folder / "in.fifo";
  for (const std::string& output : {std::string("-"), folder / "out.aiff"}) {
    SCOPED_TRACE(output);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread feeder([&] {
      const int descriptor = open(fifo.c_str(), O_WRONLY);
      for (size_t done = 0; descriptor >= 0 && done < bytes.size();) {
        const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
      }
      if (descriptor >= 0) close(descriptor);
    });
    const int status = Run({fifo, output});
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a feeder still waiting for its reader
    feeder.join();
    close(release);
    unlink(fifo.c_str());
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_EQ(err.str().find("warning"), std::string::npos) << err.str();
    const std::string written = output == "-" ? folder.Write("streamed.wav", out.str()) : output;
    EXPECT_EQ(AudioFile::Read(written).FrameCount(), 2000u);
  }
}

// A render that went past full scale used to be clipped into an integer OUT without a word. Now a
// warning says how many samples were clipped: as many as the same render into floats (the same
// input samples, in a float file) takes past what 16-bit integers hold. A six-harmonic tone at
// -0.1 dBFS, corrected at once, goes past.
TEST_F(BayRenderTest, ARenderPastFullScaleSaysHowManySamplesWereClipped) {
  ToneSpec spec;
  spec.frequencyHz = 210.0;
  spec.sampleRate = kRate;
  spec.frames = kRate / 2;
  spec.harmonics = 6;
  spec.amplitude = std::pow(10.0, -0.1 / 20.0);
  AudioFile tone;
  tone.sampleRate = kRate;
  tone.format = AudioFormat::Named("wav16");
  tone.channels = {HarmonicTone(spec)};
  tone.Write(folder / "in16.wav");
  AudioFile floats = AudioFile::Read(folder / "in16.wav");
  floats.format = AudioFormat::Named("wavfloat");
  floats.Write(folder / "infloat.wav");
  const std::string on = "pitchCorrectionOnOff=On", atOnce = "pitchCorrectionTime=0";

  ASSERT_EQ(Run({folder / "infloat.wav", folder / "outfloat.wav", on, atOnce}), 0) << err.str();
  EXPECT_EQ(err.str(), "") << "floats hold what goes past full scale";
  const AudioFile rendered = AudioFile::Read(folder / "outfloat.wav");
  size_t past = 0;
  for (float x : rendered.channels[0])
    if (x >= 32767.5f / 32768 || x < -32768.5f / 32768) ++past;
  ASSERT_GT(past, 0u);
  ASSERT_EQ(Run({folder / "in16.wav", folder / "out16.wav", on, atOnce}), 0) << err.str();
  EXPECT_EQ(err.str(), "bayrender: warning: '" + folder / "out16.wav" + "': " + std::to_string(past) +
                           " samples were clipped: the render went past full scale, the most 16-bit samples hold\n");
}

// --help named no element, so "PitchShift=12" was taken for an octave where it moves 12 cents. It
// lists every element the bay has (as the refusal of an unknown one names them), each continuous
// one with its unit.
TEST_F(BayRenderTest, TheHelpNamesEveryElementAndTheUnitOfEachNumber) {
  const std::string in = WriteTone("in.wav", 220.0, 0.1, 1, "wav16");
  ASSERT_EQ(Run({in, folder / "out.wav", "nothing=1"}), 2);
  const std::string refusal = err.str();
  const std::string listed = "its elements are ";
  ASSERT_NE(refusal.find(listed), std::string::npos) << refusal;
  std::string names = refusal.substr(refusal.find(listed) + listed.size());
  names = names.substr(0, names.find(';'));
  ASSERT_EQ(Run({"--help"}), 0);
  const std::string help = out.str();
  std::istringstream each(names);
  std::string name;
  size_t count = 0;
  while (std::getline(each, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    EXPECT_NE(help.find("  " + name + " "), std::string::npos) << name << " is not in --help";
    ++count;
  }
  EXPECT_GE(count, 18u) << names;
  const struct {
    const char* element;
    const char* unit;
  } units[] = {{"PitchShift", "cents, -1200 to 1200; 0: the transposition (an octave is 1200)"},
               {"FormantShift", "cents, -1200 to 1200"},
               {"detune", "cents, -50 to 50"},
               {"pitchCorrectionTime", "ms, 0 to 400; 50"},
               {"correctionMeter", "cents"},
               {"inputPitch", "Hz"}};
  for (const auto& row : units) {
    const size_t at = help.find("  " + std::string(row.element));
    ASSERT_NE(at, std::string::npos) << row.element;
    EXPECT_NE(help.substr(at, help.find('\n', at) - at).find(row.unit), std::string::npos) << row.element;
  }
}

TEST_F(BayRenderTest, TheProgramAnswersItsStatusAndUsage) {
  const std::string program = BAYRENDER_PROGRAM;
  const std::string in = WriteTone("in.wav", 220.0, 0.2, 2, "wav16");
  const std::string quiet = " >" + (folder / "stdout") + " 2>" + (folder / "stderr");
  int status = std::system((program + " " + in + quiet).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(TempFolder::Read(folder / "stderr").find("usage: bayrender IN OUT"), std::string::npos);

  status = std::system((program + " " + in + " " + (folder / "out.wav") + " transposeOnOff=On PitchShift=-1200" + quiet).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << TempFolder::Read(folder / "stderr");
  EXPECT_EQ(AudioFile::Read(folder / "out.wav").FrameCount(), 8820u);
}

}  // namespace

// cantorel-host render, on the test plug-in's TestGain bundle: a gain with a master bypass, "Level"
// (0..100 %) and "Mode" (normal, inverted, muted, half, double), real-time types delayed by 8
// frames, MIDI notes that set Level to the note number at the next idle call, a settings chunk
// 'tgst' ("level=<32-bit value> mode=<32-bit value>") and a read-only chunk 'info' that shows what
// the instance was told.
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "CantorelHost.h"
#include "DamagedFile.h"
#include "FifoReader.h"
#include "HostBundles.h"
#include "TempFolder.h"
#include "TestSignals.h"
#include "WavHeader.h"
#include "protools/host/PlugInTypes.h"

using tarvo::host::AudioFile;
using tarvo::host::AudioFormat;
using tarvo::host::RunCantorelHost;
using namespace tarvo::test;
using tarvo::protools::FourCC;

namespace {

mode_t KindOf(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

const std::string kTestFaulty = kTestGain.substr(0, kTestGain.rfind('/')) + "/TestFaulty.bundle";

// What the 'info' chunk says after "key=", from a chunk file.
std::string Info(const std::string& chunkPath, const std::string& key) {
  const std::string text = "\n" + TempFolder::Read(chunkPath).substr(56);
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "?";
  const size_t start = at + key.size() + 2;
  return text.substr(start, text.find('\n', start) - start);
}

class CantorelHostRenderTest : public ::testing::Test {
 protected:
  // A tone in 32-bit float, so that every gain of the test plug-in is exact; a second channel is
  // the first one at a third of its level.
  std::string WriteInput(size_t channels, int sampleRate = 48000, size_t frames = 24000) {
    ToneSpec spec;
    spec.frequencyHz = 220.0;
    spec.sampleRate = sampleRate;
    spec.frames = frames;
    AudioFile file;
    file.sampleRate = sampleRate;
    file.format = AudioFormat::Named("wavfloat");
    file.channels.assign(1, HarmonicTone(spec));
    if (channels == 2) {
      file.channels.push_back(file.channels[0]);
      for (float& x : file.channels[1]) x /= 3.0f;
    }
    input = file;
    const std::string path = folder / "in.wav";
    file.Write(path);
    return path;
  }

  int Run(std::vector<std::string> arguments, const std::string& bundle = kTestGain) {
    arguments.insert(arguments.begin(), {"--bundle", bundle});
    out.str("");
    err.str("");
    return RunCantorelHost(arguments, "/nowhere/Cantorel.bundle", out, err);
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

  // Renders in.wav into out.wav and reads it back.
  AudioFile Render(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"render", folder / "in.wav", folder / "out.wav"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    EXPECT_EQ(Run(arguments), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    return AudioFile::Read(folder / "out.wav");
  }

  // The input times `gain`, as the plug-in computes it in single precision.
  std::vector<std::vector<float>> Scaled(float gain) const {
    std::vector<std::vector<float>> scaled = input.channels;
    for (auto& channel : scaled)
      for (float& x : channel) x *= gain;
    return scaled;
  }

  TempFolder folder;
  AudioFile input;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(CantorelHostRenderTest, EveryTypeRendersTheInputThroughTheControlsSetLinedUpAndInItsOwnFormat) {
  for (const char* type : {"tmAS", "tsAS", "tmRT", "tsRT"}) {
    SCOPED_TRACE(type);
    WriteInput(type[1] == 's' ? 2 : 1);
    const AudioFile output = Render({"--type", type, "--set", "Lvl=50", "--set", "Mode=1", "--chunk", "info",
                                     "--save-chunk", folder / "info.chunk"});
    EXPECT_EQ(output.channels, Scaled(-0.5f)) << "level 50 %, inverted, and no frame out of place";
    EXPECT_EQ(output.sampleRate, 48000);
    EXPECT_EQ(output.format, AudioFormat::Named("wavfloat"));
    EXPECT_EQ(Info(folder / "info.chunk", "rate"), "48000");
    if (type[2] == 'R') {
      EXPECT_EQ(Info(folder / "info.chunk", "buffer"), "512");
      EXPECT_NE(out.str().find("Latency   8 frames (0.2 ms), removed by the host\n"), std::string::npos) << out.str();
    } else {
      EXPECT_EQ(Info(folder / "info.chunk", "block"), "512");
      EXPECT_NE(out.str().find("Latency   0 frames (0.0 ms), removed by the plug-in\n"), std::string::npos)
          << out.str();
    }
    EXPECT_NE(out.str().find("Rendered  24000 frames (0.50 s) in "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(" x real time\nWrote     " + (folder / "out.wav") + "\n"), std::string::npos);
  }
}

TEST_F(CantorelHostRenderTest, TheBufferSizeReachesThePlugInAndNoAlignKeepsTheLatencyInTheOutput) {
  WriteInput(1);
  const AudioFile output = Render(
      {"--type", "tmRT", "--buffer", "100", "--no-align", "--chunk", "info", "--save-chunk", folder / "info.chunk"});
  EXPECT_EQ(Info(folder / "info.chunk", "buffer"), "100");
  std::vector<float> delayed(8, 0.0f);
  delayed.insert(delayed.end(), input.channels[0].begin(), input.channels[0].end() - 8);
  EXPECT_EQ(output.channels[0], delayed);
  EXPECT_NE(out.str().find("Latency   8 frames (0.2 ms), kept in the output\n"), std::string::npos) << out.str();
}

TEST_F(CantorelHostRenderTest, TheMasterBypassPassesTheInputWhateverTheControlsSay) {
  WriteInput(2);
  EXPECT_EQ(Render({"--type", "tsAS", "--set", "Level=10", "--bypass"}).channels, input.channels);
  // A bypassed real-time type passes its input undelayed, so only the unaligned output is the input.
  EXPECT_EQ(Render({"--type", "tsRT", "--set", "Level=10", "--bypass", "--no-align"}).channels, input.channels);
  EXPECT_EQ(Render({"--type", "tsAS", "--set", "Master Bypass=On"}).channels, input.channels);
}

// A note-on reaches the plug-in at its frame; the test plug-in sets Level to the note number at its
// next idle call, which the host makes after the buffer.
TEST_F(CantorelHostRenderTest, MidiNotesReachARealTimeTypeAtTheirFramesAndTheMainThreadGetsItsTime) {
  WriteInput(1, 44100, 44100);
  const AudioFile output = Render({"--type", "tmRT", "--buffer", "256", "--midi", "50@0.5", "--midi", "C4@0.25+0.01",
                                   "--chunk", "info", "--save-chunk", folder / "info.chunk"});
  // 0.25 s is frame 11025 (offset 17 into the buffer at 11008), its end frame 11466 (offset 202
  // into the buffer at 11264); 0.5 s is frame 22050 (offset 34 into the buffer at 22016).
  EXPECT_EQ(Info(folder / "info.chunk", "midi"), "903C64@17 803C00@202 903264@34");
  const std::vector<float>& x = input.channels[0];
  const std::vector<float>& y = output.channels[0];
  ASSERT_EQ(y.size(), x.size());
  for (size_t k = 0; k < 11025; ++k) ASSERT_EQ(y[k], x[k]) << k;
  for (size_t k = 11025 + 512; k < 22050; ++k) ASSERT_NEAR(y[k], x[k] * 0.6f, 1e-6f) << k << ": level 60 after C4";
  for (size_t k = 22050 + 512; k < y.size(); ++k)
    ASSERT_NEAR(y[k], x[k] * 0.5f, 1e-6f) << k << ": level 50 after note 50";
  EXPECT_GE(std::stoi(Info(folder / "info.chunk", "idles")), 44100 / 256) << "an idle call after every buffer";

  // Refused under an offline type, named or the default: the line used to stop there, and now
  // names the real-time type of the file's channels to give.
  for (const std::vector<std::string>& type : {std::vector<std::string>{"--type", "tmAS"}, std::vector<std::string>{}}) {
    std::vector<std::string> arguments = {"render", folder / "in.wav", folder / "out2.wav", "--midi", "60@0"};
    arguments.insert(arguments.end(), type.begin(), type.end());
    EXPECT_EQ(Run(arguments), 2);
    EXPECT_EQ(err.str(), "cantorel-host: --midi needs a real-time type; 'tmAS' is AudioSuite: give --type tmRT\n");
    EXPECT_FALSE(TempFolder::Exists(folder / "out2.wav"));
  }
}

TEST_F(CantorelHostRenderTest, AChunkIsSavedWholeAfterTheRenderAndStartsTheNextRenderFromItsSettings) {
  WriteInput(1);
  Render({"--set", "Level=25", "--chunk", "tgst", "--save-chunk", folder / "gain.chunk"});
  const std::string chunk = TempFolder::Read(folder / "gain.chunk");
  ASSERT_GT(chunk.size(), 56u);
  int32_t size = 0;
  std::memcpy(&size, chunk.data(), 4);
  EXPECT_EQ(size_t(size), chunk.size());
  EXPECT_EQ(chunk.substr(24, 19), std::string("Test Gain Settings\0", 19)) << "the header's chunk name";
  EXPECT_EQ(chunk.substr(56, 6), "level=");
  EXPECT_NE(out.str().find("Saved     chunk 'tgst' (" + std::to_string(chunk.size()) + " bytes) to " +
                           (folder / "gain.chunk") + "\n"),
            std::string::npos)
      << out.str();

  EXPECT_EQ(Render({"--type", "tmRT", "--load-chunk", folder / "gain.chunk"}).channels, Scaled(0.25f))
      << "the chunk's header names the chunk it restores";
}

// The output, when there is one already, stays as it was; the error stream holds one line.
TEST_F(CantorelHostRenderTest, AFailureEndsWithOneLineAndItsStatusAndLeavesTheOutputAsItWas) {
  const std::string stereo = folder.Write("stereo.wav", TempFolder::Read(WriteInput(2)));
  const std::string in = WriteInput(1);
  const std::string outPath = folder.Write("out.wav", "old");
  const std::string text = folder.Write("text.wav", "not audio");
  const std::string preset = folder.Write("preset.xml", "<preset name=\"p\" version=\"1.0\">\n</preset>\n");
  // A chunk header with a size word and a chunk code, in the processor's byte order.
  auto chunk = [&](const std::string& name, int32_t size, uint32_t id, const std::string& data) {
    std::string bytes(56, '\0');
    std::memcpy(&bytes[0], &size, 4);
    std::memcpy(&bytes[20], &id, 4);
    return folder.Write(name, bytes + data);
  };
  const std::string shortChunk = folder.Write("short.chunk", std::string(10, 'x'));
  const std::string longChunk = chunk("long.chunk", 100, FourCC("tgst"), "1234");
  const std::string strangeChunk = chunk("strange.chunk", 60, FourCC("zzzz"), "1234");
  const std::string badChunk = chunk("bad.chunk", 64, FourCC("tgst"), "nonsense");
  const std::string folderNamed = folder / "settings.xml";
  mkdir(folderNamed.c_str(), 0755);
  const struct {
    std::vector<std::string> options;
    int status;
    std::string line;
    std::string bundle;
    std::string in;
  } rows[] = {
      {{}, 3, "cannot read '" + folder / "missing.wav" + "': ", kTestGain, folder / "missing.wav"},
      {{}, 3, "cannot read '" + text + "': ", kTestGain, text},
      {{}, 1, "no bundle at /nowhere.bundle", "/nowhere.bundle", in},
      {{"--type", "frfu"}, 1, "the plug-in refused an instance of 'frfu' (status -7054)", kTestFaulty, in},
      {{"--type", "frin"},
       1,
       "the plug-in could not initialise its instance of 'frin' (status -7205)",
       kTestFaulty,
       in},
      {{"--type", "zzzz"}, 3, "the bundle has no type 'zzzz'; cantorel-host types lists them", kTestGain, in},
      {{"--type", "tsAS"}, 3, "type 'tsAS' takes 2 channels, '" + in + "' has 1", kTestGain, in},
      // A count of one used to be said as "takes 1 channels".
      {{"--type", "tmAS"}, 3, "type 'tmAS' takes 1 channel, '" + stereo + "' has 2", kTestGain, stereo},
      {{"--set", "Volume=1"},
       3,
       "type 'tmAS' has no control named \"Volume\", nor one that sets an element of that name; cantorel-host "
       "controls lists them, and --element sets any element the settings chunk stores",
       kTestGain,
       in},
      {{"--set", "Mode=fast"}, 3, "control \"Mode\" takes an index 0 to 4, not \"fast\"", kTestGain, in},
      {{"--set", "Level=nan"}, 2, "--set Level=nan: NaN and infinities are no value", kTestGain, in},
      // --no-align used to be taken and do nothing on an offline type, which removes its latency.
      {{"--no-align"},
       2,
       "--no-align needs a real-time type; 'tmAS' is AudioSuite, which removes its latency itself",
       kTestGain,
       in},
      {{"--set", "Mode=-inf"}, 2, "--set Mode=-inf: NaN and infinities are no value", kTestGain, in},
      // A number too large for a double used to be refused as "NaN and infinities".
      {{"--element", "level=1e999"}, 2, "--element level=1e999: it is beyond the range of a number (at most 1.79769e+308 either way)", kTestGain, in},
      {{"--set", "Level=1" + std::string(400, '0')}, 2,
       "--set Level=1" + std::string(400, '0') + ": it is beyond the range of a number (at most 1.79769e+308 either way)", kTestGain, in},
      {{"--set", "Level=50", "--save-chunk", in}, 2, "--save-chunk '" + in + "' and IN '" + in + "' are the same file",
       kTestGain, in},
      {{"--set", "Level=1,5"}, 3, "control \"Level\" takes a number from 0 to 100, not \"1,5\"", kTestGain, in},
      {{"--set", "Bypass=maybe"},
       3,
       "control \"Master Bypass\" takes \"Off\", \"On\" or an index 0 to 1, not \"maybe\"",
       kTestGain,
       in},
      {{"--element", "level=1"}, 3, "type 'tmAS' offers no chunk 'xmlC' to edit", kTestGain, in},
      {{"--chunk", "tgst", "--element", "level=1"},
       3,
       "chunk 'tgst' of type 'tmAS' holds no element states: it holds no <preset> element",
       kTestGain,
       in},
      {{"--preset", folder / "missing.xml"},
       3,
       "cannot read '" + folder / "missing.xml" + "': No such file or directory",
       kTestGain,
       in},
      {{"--preset", text}, 3, "'" + text + "' is no preset file: it holds no <preset> element", kTestGain, in},
      // A folder used to be refused with "cannot read" and no reason.
      {{"--preset", folderNamed}, 3, "cannot read '" + folderNamed + "': it is a folder", kTestGain, in},
      {{"--load-chunk", folderNamed}, 3, "cannot read '" + folderNamed + "': it is a folder", kTestGain, in},
      {{"--chunk", "tgst", "--preset", preset},
       3,
       "chunk 'tgst' of type 'tmAS' holds no element states: it holds no <preset> element",
       kTestGain,
       in},
      {{"--load-chunk", shortChunk},
       3,
       "'" + shortChunk + "' is no chunk: 10 bytes are fewer than the 56-byte chunk header",
       kTestGain,
       in},
      {{"--load-chunk", longChunk},
       3,
       "'" + longChunk + "' is no whole chunk: its header says 100 bytes, it holds 60",
       kTestGain,
       in},
      {{"--load-chunk", strangeChunk},
       3,
       "type 'tmAS' offers no chunk 'zzzz' to restore from '" + strangeChunk + "'",
       kTestGain,
       in},
      {{"--load-chunk", badChunk}, 3, "the plug-in refused '" + badChunk + "' (status -7083)", kTestGain, in},
      {{"--save-chunk", folder / "s.chunk"}, 3, "type 'tmAS' offers no chunk 'xmlC' to save", kTestGain, in},
      {{"--chunk", "tgst", "--save-chunk", folder / "no/s.chunk"},
       3,
       "cannot write '" + folder / "no/s.chunk" + "': there is no folder '" + folder / "no" + "'",
       kTestGain,
       in},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    std::vector<std::string> arguments = {"render", row.in, outPath};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    EXPECT_EQ(Run(arguments, row.bundle), row.status);
    const std::string line = err.str();
    EXPECT_EQ(line.substr(0, 15 + row.line.size()), "cantorel-host: " + row.line);
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(TempFolder::Read(outPath), "old");
  }
  EXPECT_EQ(Run({"render", in, folder / "no/out.wav"}), 3);
  EXPECT_EQ(err.str().substr(0, 40), ("cantorel-host: cannot write '" + folder / "no/out.wav").substr(0, 40));
  EXPECT_FALSE(TempFolder::Exists(folder / "no"));
  // A line feed in a folder's name used to be shown as a space in a "cannot write" line; it is
  // "\x0A" there as in every other line.
  EXPECT_EQ(Run({"render", in, folder / "new\nline/out.wav"}), 3);
  EXPECT_EQ(err.str(), "cantorel-host: cannot write '" + folder / "new\\x0Aline/out.wav" + "': there is no folder '" +
                           folder / "new\\x0Aline" + "'\n");
}

// An OUT or a chunk with another name (a hard link) used to be refused after the render's checks,
// though a save replaces the name. Now the names given get the render and the chunk, and the other
// names keep their earlier bytes.
TEST_F(CantorelHostRenderTest, AnOutAndAChunkWithOtherNamesAreSavedUnderTheNamesGiven) {
  const std::string in = WriteInput(1);
  const std::string outPath = folder.Write("out.wav", "old"), chunk = folder.Write("c.chunk", "old chunk");
  ASSERT_EQ(link(outPath.c_str(), (folder / "other.wav").c_str()), 0);
  ASSERT_EQ(link(chunk.c_str(), (folder / "other.chunk").c_str()), 0);
  ASSERT_EQ(Run({"render", in, outPath, "--chunk", "tgst", "--save-chunk", chunk}), 0) << err.str();
  EXPECT_EQ(AudioFile::Read(outPath).FrameCount(), input.FrameCount());
  EXPECT_EQ(TempFolder::Read(chunk).substr(56, 6), "level=");
  EXPECT_EQ(TempFolder::Read(folder / "other.wav"), "old");
  EXPECT_EQ(TempFolder::Read(folder / "other.chunk"), "old chunk");
  EXPECT_EQ(Entries(), (std::set<std::string>{"in.wav", "out.wav", "c.chunk", "other.wav", "other.chunk"}));
}

// A value from the command line follows the plug-in's own rule: a continuous control's value is
// brought into its range, a discrete one's number to the nearest item of its list, and the value
// taken is printed whenever it differs from the one given (Mode=5 and Level=100.5 used to end the
// render with status 3, and other paths took out-of-range values silently).
TEST_F(CantorelHostRenderTest, OutOfRangeValuesAreTakenAsThePlugInTakesThemAndPrinted) {
  const std::string in = WriteInput(1);
  const struct {
    std::string set;
    std::string line;  // of the summary; empty when the value is taken as given
    float gain;
  } rows[] = {
      {"Level=100.5", "Set       Level=100.5 took 100\n", 1.0f},
      {"Level=-3", "Set       Level=-3 took 0\n", 0.0f},
      {"Level=1e-400", "Set       Level=1e-400 took 0\n", 0.0f},
      {"Level=50", "", 0.5f},
      {"Mode=5", "Set       Mode=5 took 4 (\"4\")\n", 2.0f},
      {"Mode=2.6", "Set       Mode=2.6 took 3 (\"3\")\n", 0.5f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set);
    const AudioFile output = Render({"--set", row.set, "--set", row.set.compare(0, 4, "Mode") ? "Mode=0" : "Level=100"});
    if (row.line.empty())
      EXPECT_EQ(out.str().find("Set  "), std::string::npos) << out.str();
    else
      EXPECT_NE(out.str().find(row.line), std::string::npos) << out.str();
    EXPECT_EQ(output.channels, Scaled(row.gain));
  }
}

// An output that names an input or another output used to destroy it with status 0 (OUT over IN,
// the chunk over IN or over OUT, a link to IN as OUT); now the command is refused with one line
// naming both and status 2 before anything is read or written, and every file stays as it was.
TEST_F(CantorelHostRenderTest, AnOutputThatIsAnInputOrAnotherOutputIsRefusedAndNothingChanges) {
  const std::string in = WriteInput(1);
  const std::string original = TempFolder::Read(in);
  const std::string out = folder.Write("out.wav", "old");
  const std::string preset = folder.Write("p.xml", "<preset>\n</preset>\n");
  ASSERT_EQ(symlink(in.c_str(), (folder / "link.wav").c_str()), 0);
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } rows[] = {
      {{"render", in, in}, "OUT '" + in + "' and IN '" + in + "' are the same file"},
      {{"render", in, out, "--chunk", "tgst", "--save-chunk", in},
       "--save-chunk '" + in + "' and IN '" + in + "' are the same file"},
      {{"render", in, out, "--chunk", "tgst", "--save-chunk", out},
       "--save-chunk '" + out + "' and OUT '" + out + "' are the same file"},
      {{"render", in, folder / "link.wav"}, "OUT '" + (folder / "link.wav") + "' and IN '" + in + "' are the same file"},
      {{"render", in, preset, "--preset", preset}, "OUT '" + preset + "' and --preset '" + preset + "' are the same file"},
      {{"editor", in, "--render", in}, "OUT '" + in + "' and --render '" + in + "' are the same file"},
      {{"editor", in}, "OUT '" + in + "' holds no PNG picture; a picture replaces only a PNG or makes a new file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(Run(row.arguments), 2);
    EXPECT_EQ(err.str(), "cantorel-host: " + row.line + "\n");
    EXPECT_EQ(TempFolder::Read(in), original);
    EXPECT_EQ(TempFolder::Read(out), "old");
    EXPECT_EQ(Entries(), (std::set<std::string>{"in.wav", "out.wav", "p.xml", "link.wav"}));
  }
}

// OUT used to be written beside itself and renamed into place, whatever it was: a FIFO or a device
// became an ordinary file (as root, the machine's /dev/null), a link was replaced by a file, and
// "-" made a file of that name. Now a FIFO or a device is written where it is, a link's target is
// written and the link stays, and "-" is the standard output, with the summary on the error stream.
TEST_F(CantorelHostRenderTest, AnOutThatIsNoOrdinaryFileIsWrittenWhereItLeadsAndNeverReplaced) {
  const std::string in = WriteInput(1);
  const auto rendered = [&](const std::string& bytes) {
    return AudioFile::Read(folder.Write("received.wav", bytes)).channels;
  };

  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  FifoReader reader(fifo);
  EXPECT_EQ(Run({"render", in, fifo, "--set", "Level=50"}), 0) << err.str();
  EXPECT_EQ(rendered(reader.Finish()), Scaled(0.5f));
  EXPECT_EQ(KindOf(fifo), S_IFIFO);

  ASSERT_EQ(mkdir((folder / "takes").c_str(), 0755), 0);
  folder.Write("takes/take.wav", "old");
  ASSERT_EQ(symlink("takes/take.wav", (folder / "link.wav").c_str()), 0);
  EXPECT_EQ(Run({"render", in, folder / "link.wav", "--set", "Level=50"}), 0) << err.str();
  EXPECT_EQ(AudioFile::Read(folder / "takes/take.wav").channels, Scaled(0.5f));
  EXPECT_EQ(KindOf(folder / "link.wav"), S_IFLNK);

  EXPECT_EQ(Run({"render", in, "-", "--set", "Level=50", "--chunk", "tgst", "--save-chunk", folder / "c.chunk"}), 0)
      << err.str();
  EXPECT_EQ(rendered(out.str()), Scaled(0.5f));
  EXPECT_NE(err.str().find("Wrote     -\nSaved     chunk 'tgst'"), std::string::npos) << err.str();
  EXPECT_FALSE(TempFolder::Exists(folder / "-"));

  // A null device of the test's own: the machine's is never put at risk.
  const std::string device = folder / "null";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device nodes may be made here";
  EXPECT_EQ(Run({"render", in, device}), 0) << err.str();
  EXPECT_EQ(KindOf(device), S_IFCHR);
}

// An OUT that could not be written used to be found only after the whole render, and the chunk had
// been saved by then. Now OUT and the chunk are opened before the render; the chunk is saved only
// with OUT.
TEST_F(CantorelHostRenderTest, AnOutThatCannotBeWrittenFailsBeforeTheRenderAndNoChunkIsSaved) {
  const std::string in = WriteInput(1);
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  const struct {
    std::string outPath, chunkPath, line;
  } rows[] = {
      {folder / "folder", folder / "c.chunk", "cannot write '" + folder / "folder" + "': a folder has that name"},
      {folder / "no/out.wav", folder / "c.chunk",
       "cannot write '" + folder / "no/out.wav" + "': there is no folder '" + folder / "no" + "'"},
      {folder / "out.wav", folder / "folder", "cannot write '" + folder / "folder" + "': a folder has that name"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(Run({"render", in, row.outPath, "--chunk", "tgst", "--save-chunk", row.chunkPath}), 3);
    EXPECT_EQ(err.str(), "cantorel-host: " + row.line + "\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(TempFolder::Exists(folder / "c.chunk"));
    EXPECT_FALSE(TempFolder::Exists(folder / "out.wav"));
  }
}

// An OUT that is a FIFO waits for its reader when it is opened; it used to be opened before the
// bundle, the type and the settings were checked, so a bad option behind it left the program
// waiting for a reader that never came. Now everything else is checked first, and such a command
// ends at once with its line (a program that waits again hangs here).
TEST_F(CantorelHostRenderTest, ABadOptionEndsTheCommandBeforeAFifoOutWaitsForItsReader) {
  const std::string in = WriteInput(1);
  const std::string fifo = folder / "out.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::vector<std::string> arguments;
    int status;
  } rows[] = {
      {{"render", in, fifo, "--set", "Volume=1"}, 3},
      {{"render", in, fifo, "--type", "zzzz"}, 3},
      {{"render", in, fifo, "--no-align"}, 2},
      {{"render", in, fifo, "--preset", folder / "missing.xml"}, 3},
      {{"render", in, folder / "out.wav", "--chunk", "tgst", "--save-chunk", fifo, "--set", "Volume=1"}, 3},
      {{"editor", fifo, "--set", "Volume=1"}, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.back());
    EXPECT_EQ(Run(row.arguments), row.status) << err.str();
  }
  EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"in.wav", "out.fifo"}));
}

// A file cut short used to render what it held without a word; an OUT named for another format was
// written in IN's without one.
TEST_F(CantorelHostRenderTest, ACutShortInputAndAnOutNamedForAnotherFormatAreWarnedOf) {
  const std::string in = WriteInput(1, 48000, 24000);
  const std::string bytes = TempFolder::Read(in);
  const std::string cut = folder.Write("cut.wav", bytes.substr(0, bytes.size() - 4000 * 4));
  EXPECT_EQ(Run({"render", cut, folder / "out.flac"}), 0);
  EXPECT_EQ(err.str(), "cantorel-host: warning: '" + cut + "' ends inside its data: 20000 of 24000 frames read\n" +
                           "cantorel-host: warning: '" + folder / "out.flac" +
                           "' is written as WAV, the format of the input, though its name ends in .flac\n");
  const AudioFile output = AudioFile::Read(folder / "out.flac");
  EXPECT_EQ(output.format, AudioFormat::Named("wavfloat"));
  EXPECT_EQ(output.FrameCount(), 20000u);
}

// IN is read and OUT written a host buffer or block at a time, the real-time latency cut from the
// front and flushed at the end: the lengths around a buffer, the reader's block and the latency.
TEST_F(CantorelHostRenderTest, InputsOfEveryLengthComeOutWholeAndInTimeThroughEveryType) {
  const struct {
    const char* type;
    std::vector<std::string> options;
    size_t delay;  // frames of latency left in the output
  } rows[] = {
      {"tmRT", {}, 0}, {"tmRT", {"--no-align"}, 8}, {"tmRT", {"--buffer", "100"}, 0},
      {"tsRT", {}, 0}, {"tmAS", {}, 0},             {"tsAS", {}, 0},
  };
  for (const auto& row : rows) {
    for (size_t frames : {0u, 1u, 9u, 512u, 4096u, 4097u, 24000u}) {
      SCOPED_TRACE(std::string(row.type) + (row.options.empty() ? "" : " " + row.options[0]) + ", " +
                   std::to_string(frames) + " frames");
      WriteInput(row.type[1] == 's' ? 2 : 1, 48000, frames);
      std::vector<std::string> options = {"--type", row.type, "--set", "Level=50"};
      options.insert(options.end(), row.options.begin(), row.options.end());
      std::vector<std::vector<float>> expected = Scaled(0.5f);
      for (auto& channel : expected) {
        channel.insert(channel.begin(), row.delay, 0.0f);
        channel.resize(frames);
      }
      EXPECT_EQ(Render(options).channels, expected);
    }
  }
}

// The input used to be read whole before the render, so a render could not fail half-way through
// it. Now that IN is read and OUT written as the render goes, an input whose later frames no
// longer decode fails the render there: OUT stays as it was, no temporary file is left beside it,
// and no chunk is saved.
TEST_F(CantorelHostRenderTest, ARenderThatFailsHalfWayLeavesOutAsItWasAndNoTemporaryFile) {
  WriteInput(1, 48000, 4 * 48000);
  input.format = AudioFormat::Named("flac16");
  const std::string in = folder / "in.flac";
  input.Write(in);
  Damage(in, 0.6);
  const std::string outPath = folder.Write("out.wav", "old");
  for (const char* type : {"tmRT", "tmAS"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Run({"render", in, outPath, "--type", type, "--chunk", "tgst", "--save-chunk", folder / "c.chunk"}), 3);
    EXPECT_EQ(err.str().substr(0, 29 + in.size()), "cantorel-host: cannot read '" + in + "'") << err.str();
    EXPECT_EQ(TempFolder::Read(outPath), "old");
    EXPECT_EQ(Entries(), (std::set<std::string>{"in.flac", "in.wav", "out.wav"}));
  }
}

// A render that went past full scale used to be clipped into an integer OUT without a word. Now a
// warning says how many samples were clipped: as many as the same render into floats (the same
// input samples, in a float file) takes past what 16-bit integers hold. The test plug-in's "double"
// mode takes a tone at 0.7 of full scale past it.
TEST_F(CantorelHostRenderTest, ARenderPastFullScaleSaysHowManySamplesWereClipped) {
  ToneSpec spec;
  spec.sampleRate = 48000;
  spec.frames = 4800;
  spec.amplitude = 0.7;
  AudioFile tone;
  tone.sampleRate = 48000;
  tone.format = AudioFormat::Named("wav16");
  tone.channels = {HarmonicTone(spec)};
  tone.Write(folder / "in16.wav");
  AudioFile floats = AudioFile::Read(folder / "in16.wav");
  floats.format = AudioFormat::Named("wavfloat");
  floats.Write(folder / "infloat.wav");

  ASSERT_EQ(Run({"render", folder / "infloat.wav", folder / "outfloat.wav", "--set", "Mode=4"}), 0) << err.str();
  EXPECT_EQ(err.str(), "") << "floats hold what goes past full scale";
  const AudioFile rendered = AudioFile::Read(folder / "outfloat.wav");
  size_t past = 0;
  for (float x : rendered.channels[0])
    if (x >= 32767.5f / 32768 || x < -32768.5f / 32768) ++past;
  ASSERT_GT(past, 0u);
  ASSERT_EQ(Run({"render", folder / "in16.wav", folder / "out16.wav", "--set", "Mode=4"}), 0) << err.str();
  EXPECT_EQ(err.str(), "cantorel-host: warning: '" + folder / "out16.wav" + "': " + std::to_string(past) +
                           " samples were clipped: the render went past full scale, the most 16-bit samples hold\n");
}

// OUT "-" declares IN's length in its header whenever it is known, as a file does (and sox). An
// empty WAV used to go out with the header of a stream of unknown length, whose readers then saw
// 1,073,739,776 frames, and so did a file whose header left its length unknown though the file
// shows it. Only a stream of unknown length still gives a header that says so
// (CantorelHostProcessTest).
TEST_F(CantorelHostRenderTest, OutDashDeclaresTheLengthOfEveryInputWhoseLengthIsKnown) {
  AudioFile empty;
  empty.format = AudioFormat::Named("wav16");
  empty.channels.assign(1, std::vector<float>());
  empty.Write(folder / "empty.wav");
  const struct {
    std::string in;
    uint32_t frames;
  } rows[] = {{folder / "empty.wav", 0}, {TEST_DATA_DIR "/piped-16bit-mono.wav", 2000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    ASSERT_EQ(Run({"render", row.in, "-"}), 0) << err.str();
    const std::string wav = out.str();
    const size_t data = tarvo::host::WavHeader::FindChunk(wav.data(), wav.size(), "data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(tarvo::host::WavHeader::Little32(&wav[data + 4]), 2 * row.frames) << "16-bit mono";
    EXPECT_EQ(wav.size(), data + 8 + 2 * row.frames);
  }
}

// A 32-bit float AIFF-C input of 1 to 6 frames (64-bit: 1 to 2; stereo: 1 to 3) used to render to
// a file whose common chunk declared 6 (3; 4) frames, the last ones junk, and a FLAC input of no
// frames to an output of 0 bytes that no reader takes. Each output now reads back in libsndfile
// with exactly the frames the render says it rendered, those of the input.
TEST_F(CantorelHostRenderTest, AShortFloatAiffOrAnEmptyFlacRendersToExactlyTheFramesRendered) {
  const struct {
    const char* what;
    AudioFormat format;
    size_t channels;
    std::vector<size_t> lengths;
  } rows[] = {
      {"float AIFF-C", {SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, 1, {1, 3, 6, 7}},
      {"double AIFF-C", {SF_FORMAT_AIFF, SF_FORMAT_DOUBLE}, 1, {1, 2, 3}},
      {"stereo float AIFF-C", {SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, 2, {1, 3, 4}},
      {"FLAC", {SF_FORMAT_FLAC, SF_FORMAT_PCM_16}, 1, {0, 1}},
      {"stereo FLAC", {SF_FORMAT_FLAC, SF_FORMAT_PCM_24}, 2, {0}},
  };
  for (const auto& row : rows) {
    for (size_t frames : row.lengths) {
      SCOPED_TRACE(std::string(row.what) + ", " + std::to_string(frames) + " frames");
      AudioFile in;
      in.format = row.format;
      in.channels.assign(row.channels, std::vector<float>(frames, 0.5f));
      const std::string extension = row.format.majorType == SF_FORMAT_FLAC ? ".flac" : ".aif";
      in.Write(folder / ("in" + extension));
      ASSERT_EQ(Run({"render", folder / ("in" + extension), folder / ("out" + extension), "--set", "Level=50"}), 0)
          << err.str();
      const std::string rendered = "Rendered  " + std::to_string(frames) + (frames == 1 ? " frame " : " frames ");
      EXPECT_NE(out.str().find(rendered), std::string::npos) << out.str();
      SF_INFO info = {};
      SNDFILE* file = sf_open((folder / ("out" + extension)).c_str(), SFM_READ, &info);
      ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
      std::vector<float> back(16 * row.channels, 1.0f);
      EXPECT_EQ(sf_readf_float(file, back.data(), 16), sf_count_t(frames));
      sf_close(file);
      if (row.format.majorType == SF_FORMAT_AIFF) {
        EXPECT_EQ(info.frames, sf_count_t(frames)) << "as declared";
      }
      back.resize(frames * row.channels);
      EXPECT_EQ(back, std::vector<float>(frames * row.channels, 0.25f));
    }
  }
}

// The program itself, as make run starts it: results on the output stream, status 0.
TEST_F(CantorelHostRenderTest, TheProgramRendersAFileAndSaysSoOnItsOutputStream) {
  WriteInput(1);
  const std::string command = std::string(CANTOREL_HOST_PROGRAM) + " --bundle " + kTestGain + " render " +
                              (folder / "in.wav") + " " + (folder / "out.wav") + " --set Level=50 >" +
                              (folder / "stdout") + " 2>" + (folder / "stderr");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << TempFolder::Read(folder / "stderr");
  EXPECT_EQ(TempFolder::Read(folder / "stderr"), "");
  EXPECT_NE(TempFolder::Read(folder / "stdout").find("Wrote     " + (folder / "out.wav") + "\n"), std::string::npos);
  EXPECT_EQ(AudioFile::Read(folder / "out.wav").channels, Scaled(0.5f));

  const std::string toStandardOutput = std::string(CANTOREL_HOST_PROGRAM) + " --bundle " + kTestGain + " render " +
                                       (folder / "in.wav") + " - --set Level=50 >" + (folder / "stdout.wav") + " 2>" +
                                       (folder / "stderr");
  const int streamed = std::system(toStandardOutput.c_str());
  ASSERT_TRUE(WIFEXITED(streamed));
  EXPECT_EQ(WEXITSTATUS(streamed), 0) << TempFolder::Read(folder / "stderr");
  EXPECT_EQ(AudioFile::Read(folder / "stdout.wav").channels, Scaled(0.5f)) << "a whole WAV on the standard output";
  EXPECT_NE(TempFolder::Read(folder / "stderr").find("Wrote     -\n"), std::string::npos);
}

}  // namespace

// cantorel-host as a whole process, on the test plug-in's TestGain bundle: what a signal does to a
// render, the standard streams, and the peak memory of a render to the standard output.
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "AudioReader.h"
#include "ChildProcess.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "TestSignals.h"
#include "ToneFile.h"

using tarvo::host::AudioFile;
using tarvo::host::AudioReader;
using namespace tarvo::test;

namespace {

const std::string kProgram = CANTOREL_HOST_PROGRAM;
const std::string kTestGain = TESTGAIN_BUNDLE;

std::set<std::string> Entries(const std::string& folder) { return TempFolder::Entries(folder); }

std::vector<std::string> Render(const std::string& in, const std::string& out,
                                const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = {kProgram, "--bundle", kTestGain, "render", in, out, "--set", "Level=50"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Renders `bytes` fed through a pipe as IN to `out`; the program's standard output goes to
// stdout.wav and its errors to stderr in `folder`. Answers the exit status.
int RenderFromAPipe(const TempFolder& folder, const std::string& bytes, const std::string& out) {
  Pipe input;
  const int standardOutput = open((folder / "stdout.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errors = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ChildProcess child(Render("-", out), input.read, standardOutput, errors);
  close(standardOutput);
  close(errors);
  input.CloseRead();
  EXPECT_TRUE(WriteAll(input.write, bytes));
  input.CloseWrite();
  return child.Wait().status;
}

// Ctrl-C (SIGINT) or SIGTERM during a render used to leave the hidden partial file beside OUT.
// Now the temporary files are removed, OUT and the chunk keep what they held, and the process
// ends by the signal, so that a shell reports 130 or 143. The input comes through a FIFO: once a
// megabyte of it has gone in, the render is under way, and it waits for more.
TEST(CantorelHostProcessTest, ASignalEndsARenderWithNothingLeftAndTheOutputsAsTheyWere) {
  TempFolder folder;
  const std::string wav = [&] {
    ToneFile(30.0, 1).Write(folder / "tone.wav");
    return TempFolder::Read(folder / "tone.wav");
  }();
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string out = folder.Write("out.wav", "old");
    const std::string chunk = folder.Write("c.chunk", "old chunk");
    const std::string fifo = folder / "in.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ChildProcess child(Render(fifo, out, {"--chunk", "tgst", "--save-chunk", chunk}));
    const int input = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(input, 0);
    ASSERT_TRUE(WriteAll(input, wav.substr(0, 1 << 20)));
    child.Signal(signal);
    const ChildProcess::End end = child.Wait();
    close(input);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
    EXPECT_EQ(WTERMSIG(end.status), signal);
    EXPECT_EQ(TempFolder::Read(out), "old");
    EXPECT_EQ(TempFolder::Read(chunk), "old chunk");
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"tone.wav", "out.wav", "c.chunk", "in.fifo"}));
    unlink(fifo.c_str());
  }
}

// A reader of the standard output that goes away (`| head`) ends the render by SIGPIPE, as a shell
// expects (141), and the chunk that was to be saved leaves no temporary file.
TEST(CantorelHostProcessTest, AStandardOutputWhoseReaderLeftEndsTheRenderBySigpipe) {
  TempFolder folder;
  ToneFile(5.0, 1).Write(folder / "in.wav");
  Pipe output;
  output.CloseRead();
  ChildProcess child(Render(folder / "in.wav", "-", {"--chunk", "tgst", "--save-chunk", folder / "c.chunk"}), -1,
                     output.write);
  output.CloseWrite();
  const ChildProcess::End end = child.Wait();
  ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
  EXPECT_EQ(WTERMSIG(end.status), SIGPIPE);
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"in.wav"});
}

// A FLAC file on the standard input used to fail ("flac decoder lost sync"): its decoder seeks.
// Now it is copied to a temporary file first and renders as the file itself does.
TEST(CantorelHostProcessTest, AFlacOnTheStandardInputRendersAsTheFileDoes) {
  TempFolder folder;
  ToneFile(2.0, 2, "flac16").Write(folder / "in.flac");
  ChildProcess fromFile(Render(folder / "in.flac", folder / "file.flac"));
  ASSERT_EQ(fromFile.Wait().status, 0);
  Pipe input;
  ChildProcess fromPipe(Render("-", folder / "pipe.flac"), input.read);
  input.CloseRead();
  ASSERT_TRUE(WriteAll(input.write, TempFolder::Read(folder / "in.flac")));
  input.CloseWrite();
  ASSERT_EQ(fromPipe.Wait().status, 0);
  EXPECT_EQ(AudioFile::Read(folder / "pipe.flac").channels, AudioFile::Read(folder / "file.flac").channels);
  EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"in.flac", "file.flac", "pipe.flac"}));
}

// A WAV written into a pipe by a streaming writer declares no length: sox (the fixtures, from `sox
// ... -t wav - | cat`) puts 0x7FFFF000 in its data size, less what makes whole frames, and other
// writers 0xFFFFFFFF. `sox ... -t wav - | cantorel-host render - OUT` used to say that IN ended
// inside its data, and OUT `-` came out as long as that size said (2 GB, nearly all silence). Now
// such an input is read to its end without a warning: a file OUT holds what was read, and OUT `-`
// just as much, after a header that leaves the length unknown as the input's did.
TEST(CantorelHostProcessTest, APipedWavOfUnknownLengthComesOutAsLongAsItIs) {
  TempFolder folder;
  const std::string mono = TempFolder::Read(TEST_DATA_DIR "/piped-16bit-mono.wav");
  std::string allOnes = mono;  // the RIFF size and the data size
  for (size_t at : {4u, 40u}) allOnes.replace(at, 4, 4, '\xFF');
  const struct {
    const char* name;
    std::string bytes;
    size_t frames;
  } rows[] = {
      {"16-bit mono, 0x7FFFF000", mono, 2000},
      {"24-bit stereo, extensible, 0x7FFFEFFC", TempFolder::Read(TEST_DATA_DIR "/piped-24bit-stereo.wav"), 800},
      {"16-bit mono, 0xFFFFFFFF", allOnes, 2000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ChildProcess fromFile(Render(folder.Write("in.wav", row.bytes), folder / "file.wav"));
    ASSERT_EQ(fromFile.Wait().status, 0);
    const AudioFile expected = AudioFile::Read(folder / "file.wav");
    ASSERT_EQ(expected.FrameCount(), row.frames);
    for (const std::string& out : {folder / "out.wav", std::string("-")}) {
      SCOPED_TRACE(out);
      ASSERT_EQ(RenderFromAPipe(folder, row.bytes, out), 0) << TempFolder::Read(folder / "stderr");
      EXPECT_EQ(TempFolder::Read(folder / "stderr").find("warning"), std::string::npos)
          << TempFolder::Read(folder / "stderr");
      const std::string written = out == "-" ? folder / "stdout.wav" : out;
      const AudioFile output = AudioFile::Read(written);
      EXPECT_EQ(output.FrameCount(), row.frames);
      EXPECT_TRUE(output.channels == expected.channels);
      EXPECT_EQ(AudioReader(written).LengthUnknown(), out == "-") << "the header of OUT -";
    }
  }
}

// An AIFF or AIFF-C written into a pipe by a streaming writer declares more than it sends: sox (the
// fixtures, from `sox ... -t aiff - | cat` and `-t aifc`) declares 0x7F000000 bytes of frames.
// `sox -n -t aiff - synth 1 sine 440 | cantorel-host render - - > o.wav` used to write 2.1 GB, all
// but 1 s silence, with a warning that IN ended inside its data. Now such an input is as long as
// the stream, without a warning: a file OUT declares just the frames read, and OUT - holds as
// many, after a header that leaves the length unknown.
TEST(CantorelHostProcessTest, APipedAiffThatDeclaresMoreThanItHoldsComesOutAsLongAsItIs) {
  TempFolder folder;
  const struct {
    const char* fixture;
    size_t frames;
  } rows[] = {{"piped-16bit-mono.aiff", 2000}, {"piped-float-stereo.aifc", 800}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    const std::string bytes = TempFolder::Read(std::string(TEST_DATA_DIR "/") + row.fixture);
    for (const std::string& out : {folder / "out.aiff", std::string("-")}) {
      SCOPED_TRACE(out);
      ASSERT_EQ(RenderFromAPipe(folder, bytes, out), 0) << TempFolder::Read(folder / "stderr");
      EXPECT_EQ(TempFolder::Read(folder / "stderr").find("warning"), std::string::npos)
          << TempFolder::Read(folder / "stderr");
      const std::string written = out == "-" ? folder / "stdout.wav" : out;
      EXPECT_LT(TempFolder::Read(written).size(), bytes.size() * 2) << "no silence after the frames";
      AudioReader reader(written);
      const AudioFile output = AudioFile::Read(written);
      EXPECT_EQ(output.FrameCount(), row.frames);
      EXPECT_EQ(output.declaredFrames, row.frames) << "OUT declares the frames it holds";
      EXPECT_EQ(reader.LengthUnknown(), out == "-") << "the header of OUT -";
    }
  }
}

// An OUT whose samples need more than the 4 GiB a WAV's sizes hold is refused before the render
// where IN's length is known: here a piped mu-law WAV whose header declares 3,000,000,000 frames,
// 16-bit in OUT. The refusal used to advise a FLAC file (.flac), but OUT takes IN's format: a .flac
// name was refused the same. Now it says what works, and what it says does: OUT - takes the
// render, its header leaving the length to the reader.
TEST(CantorelHostProcessTest, AnOutTooLongForItsHeaderIsRefusedWithAdviceThatWorks) {
  TempFolder folder;
  AudioFile mulaw;
  mulaw.sampleRate = 44100;
  mulaw.format = tarvo::host::AudioFormat{SF_FORMAT_WAV, SF_FORMAT_ULAW};
  mulaw.channels = {WhiteNoise(1000, 0.25, 5)};
  mulaw.Write(folder / "mulaw.wav");
  std::string bytes = TempFolder::Read(folder / "mulaw.wav");
  const size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  const uint32_t declared = 3000000000u;  // one byte a frame
  for (int i = 0; i < 4; ++i) {
    bytes[data + 4 + size_t(i)] = char(declared >> (8 * i));
    bytes[4 + size_t(i)] = char((declared + data) >> (8 * i));
  }
  const auto render = [&](const std::string& out) { return RenderFromAPipe(folder, bytes, out); };

  for (const char* name : {"out.wav", "out.flac"}) {
    SCOPED_TRACE(name);
    const std::string out = folder.Write(name, "old");
    EXPECT_NE(render(out), 0);
    const std::string errors = TempFolder::Read(folder / "stderr");
    EXPECT_NE(errors.find("cannot write '" + out + "': its samples need more than the 4 GiB that the sizes in a WAV "
                          "file's header can hold (2147481599 frames of these); OUT takes IN's format, so give IN as "
                          "a FLAC file (OUT is then FLAC, which holds it), or write OUT to the standard output ('-')"),
              std::string::npos)
        << errors;
    EXPECT_EQ(TempFolder::Read(out), "old");
  }
  ASSERT_EQ(render("-"), 0) << TempFolder::Read(folder / "stderr");
  const AudioFile streamed = AudioFile::Read(folder / "stdout.wav");
  EXPECT_EQ(streamed.FrameCount(), 1000u);
  EXPECT_TRUE(AudioReader(folder / "stdout.wav").LengthUnknown());
}

// Two inputs that libsndfile cannot read as they come from a pipe (the fixtures were written by
// libsndfile and their headers then changed): 0.1 s of MS ADPCM stereo whose data size is sox's
// "unknown", 0x7FFFF000, and 1000 frames of AIFF whose sound chunk puts 16 bytes of 0x7F before
// its samples. Piped, the first used to render the 2 GB that size stands for (1 s of it wrote
// 8.5 GB, status 0), and the second began with a full-scale click, lost its last frames and warned
// that it ended inside its data (so did the file). Now each is copied to a temporary file first and
// renders from a pipe as from the file, whole and without a warning.
TEST(CantorelHostProcessTest, APipedCodedWavAndAnAiffWithASoundOffsetRenderAsTheirFilesDo) {
  const struct {
    const char* fixture;
    const char* out;
    size_t frames;  // whole blocks of ADPCM: 3 of 2036 frames
  } rows[] = {{"piped-ms-adpcm-stereo.wav", "out.wav", 6108}, {"sound-offset-16bit-mono.aiff", "out.aiff", 1000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    TempFolder folder;
    const std::string fixture = std::string(TEST_DATA_DIR "/") + row.fixture;
    const std::string bytes = TempFolder::Read(fixture);
    std::vector<std::vector<float>> fromFile;
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(pipe ? "a pipe" : "a file");
      Pipe input;
      const int errors = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ChildProcess child(Render(pipe ? "-" : fixture, folder / row.out), pipe ? input.read : -1, -1, errors);
      close(errors);
      input.CloseRead();
      if (pipe) {
        ASSERT_TRUE(WriteAll(input.write, bytes));
      }
      input.CloseWrite();
      ASSERT_EQ(child.Wait().status, 0) << TempFolder::Read(folder / "stderr");
      EXPECT_EQ(TempFolder::Read(folder / "stderr").find("warning"), std::string::npos)
          << TempFolder::Read(folder / "stderr");
      const AudioFile output = AudioFile::Read(folder / row.out);
      EXPECT_EQ(output.FrameCount(), row.frames);
      if (!pipe) fromFile = output.channels;
      EXPECT_TRUE(output.channels == fromFile);
      EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{row.out, "stderr"}));
    }
  }
}

// A render to the standard output used to be gathered whole in memory (41 MB a minute of stereo);
// now it streams, and its peak memory is within 2 MB of a render to a file. A minute of stereo
// shows it: the old way took 20 MB more. (bench/measure-hosts.sh measures 20 minutes.)
TEST(CantorelHostProcessTest, ARenderToTheStandardOutputTakesNoMoreMemoryThanOneToAFile) {
  TempFolder folder;
  ToneFile(60.0, 2).Write(folder / "in.wav");
  const auto peak = [&](const std::string& out, int standardOutput) {
    std::vector<std::string> arguments = Render(folder / "in.wav", out);
    arguments.insert(arguments.begin(), {PEAK_MEMORY_PROGRAM, folder / "peak"});
    ChildProcess child(arguments, -1, standardOutput);
    EXPECT_EQ(child.Wait().status, 0);
    return std::stol(TempFolder::Read(folder / "peak"));
  };
  const long toFile = peak(folder / "out.wav", -1);
  const int null = open("/dev/null", O_WRONLY);
  const long toStandardOutput = peak("-", null);
  close(null);
  EXPECT_LT(toStandardOutput, toFile + 2048) << toStandardOutput << " kB to the standard output, " << toFile
                                             << " kB to a file";
}

// An open editor invalidates its window 24 times a second, and every invalidation used to be kept
// in a list that only tests emptied: a script line `wait 86400` took the editor to 126 MB. Now a
// long wait ends with the memory of a short one. Two virtual hours show it in a few seconds (the
// old list grew by 8 MB in them); bench/measure-hosts.sh plays the whole day. The checked build's
// quarantine of freed memory is switched off in the child, so that its peak is what it holds.
TEST(CantorelHostProcessTest, ALongWaitWithTheEditorOpenEndsWithTheMemoryOfAShortOne) {
  TempFolder folder;
  const char* saved = std::getenv("ASAN_OPTIONS");
  const std::string savedOptions = saved ? saved : "";
  setenv("ASAN_OPTIONS", (savedOptions + (saved ? ":" : "") + "quarantine_size_mb=0").c_str(), 1);
  const auto peak = [&](const char* wait) {
    const std::string script = folder.Write("wait.txt", std::string("wait ") + wait + "\n");
    ChildProcess child({PEAK_MEMORY_PROGRAM, folder / "peak", kProgram, "editor", folder / "editor.png", "--events",
                        script});
    EXPECT_EQ(child.Wait().status, 0) << wait;
    return std::stol(TempFolder::Read(folder / "peak"));
  };
  const long shortWait = peak("10");
  const long longWait = peak("7200");
  if (saved)
    setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  EXPECT_LT(longWait, shortWait + 2048) << longWait << " kB after two hours, " << shortWait << " kB after 10 s";
}

// What the process wrote to an error stream that went to `path`.
std::string ErrorsIn(const std::string& path) { return TempFolder::Read(path); }

// An OUT or chunk that another user planted in a sticky folder anyone may write to (/tmp) used to
// choose the file the render replaced: a link there to a user's private file took the render, and
// root's chunk replaced a root-only file through one; an append-only folder or OUT failed only
// after the whole input had been read, leaving a full-size new file in the folder for good. Now
// each is refused with one line and status 3 before the input is read (the bytes piped in are all
// still in the pipe), and every file is as it was.
TEST(CantorelHostProcessTest, AnOutputTheSaveRefusesEndsTheRenderBeforeItsInputIsRead) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "planting needs another user";
  const bool mayLock = MayLockFiles();  // else the rows of append-only files are left out
  struct Row {
    const char* what;
    std::function<bool(const std::string& folder)> make;  // false: not here
    std::string out, chunk;                                // relative to the folder
    std::string says;                                      // after "cannot write 'FOLDER/"
  };
  const auto planted = [](const std::string& to, const std::string& at) {
    return symlink(to.c_str(), at.c_str()) == 0 && lchown(at.c_str(), 4321, 4321) == 0;
  };
  const Row rows[] = {
      {"another user's link as OUT", [&](const std::string& f) { return planted(f + "/private/secret", f + "/shared/out.wav"); },
       "shared/out.wav", "",
       "shared/out.wav': the symbolic link '{}/shared/out.wav' is another user's, in a sticky folder that anyone may "
       "write to; it is not followed"},
      {"another user's link as the chunk",
       [&](const std::string& f) { return planted(f + "/private/secret", f + "/shared/c.chunk"); }, "out.wav",
       "shared/c.chunk",
       "shared/c.chunk': the symbolic link '{}/shared/c.chunk' is another user's, in a sticky folder that anyone may "
       "write to; it is not followed"},
      {"another user's FIFO as OUT",
       [&](const std::string& f) {
         const std::string fifo = f + "/shared/take.wav";
         return mkfifo(fifo.c_str(), 0666) == 0 && chown(fifo.c_str(), 4321, 4321) == 0;
       },
       "shared/take.wav", "",
       "shared/take.wav': the FIFO is another user's, in a sticky folder that others may write to; it is not written"},
      {"OUT in an append-only folder", [&](const std::string& f) { return SetLockFlags(f + "/locked", true, false); },
       "locked/out.wav", "",
       "locked/out.wav': the folder '{}/locked' is append-only (chattr +a): a file is saved through a new one made "
       "beside it, which could then neither take its name nor go again"},
      {"an append-only OUT",
       [&](const std::string& f) {
         std::ofstream(f + "/locked/old.wav") << "old";
         return SetLockFlags(f + "/locked/old.wav", true, false);
       },
       "locked/old.wav", "", "locked/old.wav': the file is append-only (chattr +a): nothing can take its place"},
  };
  TempFolder tone;
  ToneFile(0.1, 1).Write(tone / "tone.wav");
  const std::string wav = TempFolder::Read(tone / "tone.wav");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    for (const auto& made : {std::make_pair("shared", 01777), std::make_pair("private", 0700), std::make_pair("locked", 0755)}) {
      ASSERT_EQ(mkdir((folder / made.first).c_str(), mode_t(made.second)), 0);
      ASSERT_EQ(chmod((folder / made.first).c_str(), mode_t(made.second)), 0);
    }
    const std::string secret = folder.Write("private/secret", "private bytes");
    if (!mayLock && row.says.find("append-only") != std::string::npos) {
      std::printf("  (not run here: %s)\n", row.what);
      continue;
    }
    ASSERT_TRUE(row.make(folder.Path()));
    std::map<std::string, std::set<std::string>> before;
    for (const char* sub : {"", "/shared", "/private", "/locked"}) before[sub] = Entries(folder.Path() + sub);
    std::vector<std::string> more = {"--chunk", "tgst"};
    if (!row.chunk.empty()) more.insert(more.end(), {"--save-chunk", folder / row.chunk});
    Pipe input;
    ASSERT_TRUE(WriteAll(input.write, wav));  // a tenth of a second fits in the pipe
    input.CloseWrite();
    const int errors = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildProcess child(Render("-", folder / row.out, more), input.read, -1, errors);
    close(errors);
    const int status = child.Wait().status;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    std::string says = "cantorel-host: cannot write '" + folder.Path() + "/" + row.says + "\n";
    for (size_t at; (at = says.find("{}")) != std::string::npos;) says.replace(at, 2, folder.Path());
    EXPECT_EQ(ErrorsIn(folder / "stderr"), says);
    std::string unread(wav.size() + 1, '\0');
    EXPECT_EQ(::read(input.read, &unread[0], unread.size()), ssize_t(wav.size())) << "the input was read";
    EXPECT_EQ(TempFolder::Read(secret), "private bytes");
    std::remove((folder / "stderr").c_str());
    for (const char* sub : {"", "/shared", "/private", "/locked"}) EXPECT_EQ(Entries(folder.Path() + sub), before[sub]) << sub;
    SetLockFlags(folder / "locked/old.wav", false, false);
    SetLockFlags(folder / "locked", false, false);
  }
}

// OUT /dev/stdout, /dev/fd/1 or /proc/self/fd/1, on a pipe as a shell's `| player` or `>(...)`
// gives it, used to be refused ("the folder '/proc/self/fd' takes no new file"). Now it is written
// through as the render goes, as OUT "-" is, in IN's format, and the summary goes to the error
// stream, where it does not mix with the audio.
TEST(CantorelHostProcessTest, AnOutThatLeadsToTheStandardOutputsPipeIsWrittenThroughIt) {
  TempFolder folder;
  ToneFile(0.2, 1).Write(folder / "in.wav");
  ChildProcess fromFile(Render(folder / "in.wav", folder / "file.wav"));
  ASSERT_EQ(fromFile.Wait().status, 0);
  const AudioFile expected = AudioFile::Read(folder / "file.wav");
  for (const char* out : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(out);
    Pipe output;
    const int errors = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildProcess child(Render(folder / "in.wav", out), -1, output.write, errors);
    close(errors);
    output.CloseWrite();
    std::string bytes;
    char block[4096];
    for (ssize_t n; (n = ::read(output.read, block, sizeof block)) > 0;) bytes.append(block, size_t(n));
    ASSERT_EQ(child.Wait().status, 0) << ErrorsIn(folder / "stderr");
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(AudioFile::Read(folder.Write("piped.wav", bytes)).channels, expected.channels);
    EXPECT_NE(ErrorsIn(folder / "stderr").find("Rendered"), std::string::npos) << ErrorsIn(folder / "stderr");
  }
  EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"in.wav", "file.wav", "stderr", "piped.wav"}));
}

}  // namespace

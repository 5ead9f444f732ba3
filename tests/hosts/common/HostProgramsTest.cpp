// What the host programs share, shown through each of them as a whole process, as a user meets it
// from a shell: --help, the files a command reads and writes (NamedFiles), the format written on
// the standard output, and the signals that end a render (SignalCleanup, OutputFile).
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "ChildProcess.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "TestSignals.h"
#include "TestSupport.h"
#include "ToneFile.h"
#include "ZXMLDocument.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

std::string ProgramName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Every entry under a folder, links not followed: a file's bytes, a link's target, a folder's mark.
std::map<std::string, std::string> Everything(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink())
      entries[path] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      entries[path] = "folder";
    else
      entries[path] = TempFolder::Read(path);
  }
  return entries;
}

std::string ToneWav(double seconds) {
  TempFolder scratch;
  ToneFile(seconds, 1).Write(scratch / "tone.wav");
  return TempFolder::Read(scratch / "tone.wav");
}

// --help used to answer 2 in cantorel-auhost ("unexpected '--help'") and 1 in tarvo-window, each
// with one usage line on the error stream. Every program now shows its whole usage and ends with 0.
TEST(HostProgramsTest, HelpShowsTheWholeUsageWithStatusZero) {
  for (const std::string program :
       {CANTOREL_HOST_PROGRAM, BAYRENDER_PROGRAM, CANTOREL_AUHOST_PROGRAM, TARVO_WINDOW_PROGRAM, SIGNXML_PROGRAM}) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"editor", "x.png", "--help"}}) {
      SCOPED_TRACE(ProgramName(program) + " " + arguments.back());
      TempFolder folder;
      const int out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT, 0644);
      const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT, 0644);
      std::vector<std::string> command = {program};
      command.insert(command.end(), arguments.begin(), arguments.end());
      const ChildProcess::End end = ChildProcess(command, -1, out, err).Wait();
      close(out);
      close(err);
      ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
      EXPECT_EQ(WEXITSTATUS(end.status), 0);
      const std::string usage = TempFolder::Read(folder / "stdout");
      EXPECT_EQ(usage.rfind("usage: " + ProgramName(program) + " ", 0), 0u) << usage;
      // The whole usage: the forms of the command line and what each part does.
      EXPECT_GE(std::count(usage.begin(), usage.end(), '\n'), 5) << usage;
      EXPECT_EQ(TempFolder::Read(folder / "stderr"), "");
      EXPECT_EQ(Everything(folder.Path()).size(), 2u) << "nothing made but the two streams";
    }
  }
}

// The plug-in names the values of "pitchReference" and "intonation" to no host, so cantorel-host
// refuses a name for them with the bay's lists, which it is built with; bayrender reads them from
// the bay's elements. What each index means is said the same way by both programs.
TEST(HostProgramsTest, CantorelHostNamesTheIndicesThePlugInLeavesUnnamedAsTheBayNamesThem) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", ToneWav(0.1));
  // The names within double quotes in what `command` says on its error stream, between the ends of
  // `from` and the start of `to`.
  const auto quoted = [&](const std::vector<std::string>& command, const std::string& from, const std::string& to) {
    const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ChildProcess::End end = ChildProcess(command, -1, -1, err).Wait();
    close(err);
    const std::string said = TempFolder::Read(folder / "stderr");
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) != 0) << said;
    const size_t begin = said.find(from), stop = said.find(to);
    EXPECT_TRUE(begin != std::string::npos && stop != std::string::npos && begin < stop) << said;
    std::vector<std::string> names;
    if (begin == std::string::npos || stop == std::string::npos) return names;
    for (size_t at = said.find('"', begin + from.size()); at < stop; at = said.find('"', at + 1)) {
      const size_t closing = said.find('"', at + 1);
      names.push_back(said.substr(at + 1, closing - at - 1));
      at = closing;
    }
    return names;
  };
  for (const std::string element : {"pitchReference", "intonation"}) {
    SCOPED_TRACE(element);
    const std::vector<std::string> bay =
        quoted({BAYRENDER_PROGRAM, in, folder / "bay.wav", element + "=Nothing"}, "' takes ", " or an index");
    EXPECT_GE(bay.size(), 3u);
    EXPECT_EQ(quoted({CANTOREL_HOST_PROGRAM, "render", in, folder / "host.wav", "--element", element + "=Nothing"},
                     "not \"Nothing\": ", ", as the editor's"),
              bay);
  }
}

// Outputs used to overwrite what the command read when the name did not say so: the standard input
// or output redirected from or to the input (`render - in.wav < in.wav`, `render c.wav - >> c.wav`),
// a file inside the bundle the command loads (its library, a signed resource, a picture; through
// a link too), and the signer's private key. Each is now refused with status 2 and one line, before
// anything is read or written: every file stays as it was.
TEST(HostProgramsTest, AnOutputOverWhatTheCommandReadsIsRefusedAndChangesNothing) {
  TempFolder streams;  // what each command says, apart from the files it names
  TempFolder folder;
  const std::string wav = ToneWav(0.2);
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "picture";
  const std::string in = folder.Write("in.wav", wav);
  const std::string key = folder.Write("key.pem", "-----BEGIN PRIVATE KEY-----\n");
  const std::string resource = folder.Write("panel.xml", "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<app>\n</app>\n");
  // Bundles of the shape the programs load: the check comes before any of them is opened.
  const std::string bundle = folder / "Cantorel.bundle", unit = folder / "CantorelAU.bundle",
                    view = folder / "CantorelView.bundle";
  for (const std::string& root : {bundle, unit, view}) {
    std::filesystem::create_directories(root + "/Contents/Linux");
    std::filesystem::create_directories(root + "/Contents/Resources");
    folder.Write(root.substr(folder.Path().size() + 1) + "/Contents/Linux/library.so", "\x7F" "ELF");
    folder.Write(root.substr(folder.Path().size() + 1) + "/Contents/Resources/morwick.xml", "<?xml signed");
    folder.Write(root.substr(folder.Path().size() + 1) + "/Contents/Resources/Knob.png", png);
  }
  ASSERT_EQ(symlink((bundle + "/Contents/Linux/library.so").c_str(), (folder / "link.so").c_str()), 0);
  const std::string snapshot = folder.Write("shot.txt", "snapshot " + bundle + "/Contents/Resources/shot.png\n");
  // A script that clashes with the command's own files used to be refused with status 3, as a file
  // that cannot be used, before the clash was looked for.
  const std::string saveOverScript =
      folder.Write("save-over-script.txt", "dialog save " + (folder / "save-over-script.txt") + "\nclick 684 38\n");
  const std::string openOut = folder.Write("open-out.txt", "dialog open " + (folder / "editor.png") + "\nclick 684 16\n");
  // A name of IN longer than a path the system takes used to pass the check, which asked the
  // system about the whole name, and the save's walk replaced IN with the render or the chunk.
  std::string longIn = folder.Path() + "/";
  for (int i = 0; i < 2100; ++i) longIn += "./";
  longIn += "in.wav";
  const std::string host = CANTOREL_HOST_PROGRAM;
  struct Row {
    std::vector<std::string> command;
    std::string standardInput;   // a file the command reads as its standard input, or empty
    std::string standardOutput;  // a file its standard output appends to, or empty
    std::string says;            // what its one line says
  } rows[] = {
      {{host, "render", "-", in}, in, "", "OUT '" + in + "' and IN (the standard input) are the same file"},
      {{host, "render", in, "-"}, "", in, "OUT (the standard output) and IN '" + in + "' are the same file"},
      {{host, "render", "-", "-"}, in, in, "OUT (the standard output) and IN (the standard input) are the same file"},
      {{host, "render", in, folder / "out.wav", "--save-chunk", "-"},
       "",
       in,
       "--save-chunk (the standard output) and IN '" + in + "' are the same file"},
      {{host, "--bundle", bundle, "render", in, bundle + "/Contents/Linux/library.so"},
       "",
       "",
       "OUT '" + bundle + "/Contents/Linux/library.so' lies inside the bundle '" + bundle + "', which the command reads"},
      {{host, "--bundle", bundle, "render", in, folder / "out.wav", "--save-chunk", bundle + "/Contents/Resources/morwick.xml"},
       "",
       "",
       "--save-chunk '" + bundle + "/Contents/Resources/morwick.xml' lies inside the bundle '" + bundle + "'"},
      {{host, "--bundle", bundle, "render", in, folder / "link.so"},
       "",
       "",
       "OUT '" + (folder / "link.so") + "' lies inside the bundle '" + bundle + "'"},
      {{host, "--bundle", bundle, "render", in, bundle + "/Contents/new.wav"},
       "",
       "",
       "OUT '" + bundle + "/Contents/new.wav' lies inside the bundle '" + bundle + "'"},
      {{host, "--bundle", bundle, "editor", bundle + "/Contents/Resources/Knob.png"},
       "",
       "",
       "OUT '" + bundle + "/Contents/Resources/Knob.png' lies inside the bundle '" + bundle + "'"},
      {{host, "--bundle", bundle, "editor", folder / "editor.png", "--events", snapshot},
       "",
       "",
       "' lies inside the bundle '" + bundle + "'"},
      {{host, "--bundle", bundle, "editor", folder / "editor.png", "--events", saveOverScript},
       "",
       "",
       "dialog save, script line 1 '" + saveOverScript + "' and --events '" + saveOverScript + "' are the same file"},
      {{CANTOREL_AUHOST_PROGRAM, "--unit", unit, "--view", view, "editor", folder / "editor.png", "--events", openOut},
       "",
       "",
       "OUT '" + (folder / "editor.png") + "' and dialog open, script line 1 '" + (folder / "editor.png") +
           "' are the same file"},
      {{host, "render", in, longIn, "--set", "CrPi=On"}, "", "", "OUT '" + longIn + "' and IN '" + in + "' are the same file"},
      {{host, "render", in, "/dev/null", "--save-chunk", longIn},
       "",
       "",
       "--save-chunk '" + longIn + "' and IN '" + in + "' are the same file"},
      {{BAYRENDER_PROGRAM, in, longIn, "pitchCorrectionOnOff=On"},
       "",
       "",
       "OUT '" + longIn + "' and IN '" + in + "' are the same file"},
      {{BAYRENDER_PROGRAM, "-", in}, in, "", "OUT '" + in + "' and IN (the standard input) are the same file"},
      {{BAYRENDER_PROGRAM, in, "-"}, "", in, "OUT (the standard output) and IN '" + in + "' are the same file"},
      {{CANTOREL_AUHOST_PROGRAM, "--unit", unit, "--view", view, "editor", unit + "/Contents/Resources/Knob.png"},
       "",
       "",
       "OUT '" + unit + "/Contents/Resources/Knob.png' lies inside the unit's bundle '" + unit + "'"},
      {{CANTOREL_AUHOST_PROGRAM, "--unit", unit, "--view", view, "editor", view + "/Contents/Linux/new.png"},
       "",
       "",
       "OUT '" + view + "/Contents/Linux/new.png' lies inside the view's bundle '" + view + "'"},
      {{SIGNXML_PROGRAM, key, resource, key}, "", "", "OUT '" + key + "' and PRIVATE_KEY '" + key + "' are the same file"},
      {{SIGNXML_PROGRAM, key, resource, resource}, "", "", "OUT '" + resource + "' and IN '" + resource + "' are the same file"},
      // OUT's missing folder is made only once nothing clashes: a clash leaves no folder behind.
      {{SIGNXML_PROGRAM, key, folder / "made/panel.xml", folder / "made/panel.xml"},
       "",
       "",
       "OUT '" + (folder / "made/panel.xml") + "' and IN '" + (folder / "made/panel.xml") + "' are the same file"},
  };
  const std::map<std::string, std::string> before = Everything(folder.Path());
  for (const Row& row : rows) {
    const std::string program = ProgramName(row.command.front());
    SCOPED_TRACE(program + " " + row.command.back().substr(0, 200) +
                 (row.standardInput.empty() ? "" : " < " + row.standardInput) +
                 (row.standardOutput.empty() ? "" : " >> " + row.standardOutput));
    const int input = row.standardInput.empty() ? -1 : open(row.standardInput.c_str(), O_RDONLY);
    const int output = row.standardOutput.empty() ? -1 : open(row.standardOutput.c_str(), O_WRONLY | O_APPEND);
    const int err = open((streams / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ChildProcess::End end = ChildProcess(row.command, input, output, err).Wait();
    for (int descriptor : {input, output, err})
      if (descriptor >= 0) close(descriptor);
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 2);
    const std::string said = TempFolder::Read(streams / "stderr");
    EXPECT_NE(said.find(row.says), std::string::npos) << said;
    EXPECT_EQ(said.rfind(program + ": ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_TRUE(Everything(folder.Path()) == before) << "every file as it was";
  }
}

// tarvo-signxml used to read its key and IN by their names after walking them, and to make OUT's
// folder by its path: root signed another user's planted link to root's secret into OUT with status
// 0, made a folder where another user's planted link led and left it there when OUT was then
// refused, and left OUT's new folder behind when the key could not be read. Now each file is read
// through the walk of its name, OUT's folder is made through the walk of its path, a planted link
// is refused in the walk's words, and a command that fails leaves nothing behind.
TEST(HostProgramsTest, TheSignerReadsThroughTheWalkAndAFailureLeavesNothingBehind) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  TempFolder folder;
  const std::string tmp = folder / "tmp", home = folder / "home";
  ASSERT_EQ(mkdir(tmp.c_str(), 01777), 0);
  ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((home + "/private").c_str(), 0700), 0);
  folder.Write("home/secret.txt", "the user's secret\n");
  const std::string resource = folder.Write("home/panel.xml", "<panel />\n");
  for (const auto& planted : {std::make_pair("in.xml", home + "/secret.txt"), std::make_pair("d", home + "/private")}) {
    const std::string link = tmp + "/" + planted.first;
    ASSERT_EQ(symlink(planted.second.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), kOtherUser, kOtherGroup), 0);
  }
  const std::string refused = "' is another user's, in a sticky folder that anyone may write to; it is not followed";
  const struct {
    std::vector<std::string> command;
    std::string says;
  } rows[] = {
      {{SIGNXML_PROGRAM, TARVO_TEST_PRIVATE_KEY, tmp + "/in.xml", home + "/out.xml"},
       tmp + "/in.xml: cannot read " + tmp + "/in.xml: the symbolic link '" + tmp + "/in.xml" + refused},
      {{SIGNXML_PROGRAM, TARVO_TEST_PRIVATE_KEY, resource, tmp + "/d/new/out.xml"},
       resource + ": cannot write '" + tmp + "/d/new/out.xml': the symbolic link '" + tmp + "/d" + refused},
      {{SIGNXML_PROGRAM, home + "/missing.pem", resource, home + "/made/out.xml"},
       resource + ": cannot read " + home + "/missing.pem: No such file or directory"},
  };
  const std::map<std::string, std::string> before = Everything(folder.Path());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command[2] + " " + row.command[3]);
    const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const ChildProcess::End end = ChildProcess(row.command, -1, -1, err).Wait();
    close(err);
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << end.status;
    EXPECT_EQ(TempFolder::Read(folder / "stderr"), "tarvo-signxml: " + row.says + "\n");
    unlink((folder / "stderr").c_str());
    EXPECT_TRUE(Everything(folder.Path()) == before) << "everything as it was";
  }
}

// Two outputs into one stream, or an output into the stream the input comes from, used to be
// written when one was named as a descriptor: `render in.wav - --save-chunk /dev/stdout | cat` put
// the chunk after the WAV (a reader took it for 4,363 more samples), `cat in.wav | render -
// /dev/stdin` never ended, and the editors wrote two PNGs into one pipe. Each program now refuses
// them with status 2 and one line naming both, before anything is read or written; so is a command
// whose outputs take both the standard output and the error stream, which would leave the
// program's lines nowhere to go.
TEST(HostProgramsTest, TwoOutputsIntoOneStreamOrOneIntoTheInputAreRefusedBeforeAnyWork) {
  TempFolder folder;
  const std::string wav = ToneWav(0.1);
  const std::string in = folder.Write("in.wav", wav);
  const std::string shot = folder.Write("shot.txt", "snapshot /dev/stdout\n");
  const std::string host = CANTOREL_HOST_PROGRAM, bayrender = BAYRENDER_PROGRAM;
  const std::string samePipe = "(the standard output) are the same pipe";
  const struct {
    std::vector<std::string> command;
    bool piped;  // IN comes through the standard input
    std::string says;
  } rows[] = {
      {{host, "render", in, "-", "--save-chunk", "/dev/stdout"}, false,
       "--save-chunk '/dev/stdout' and OUT " + samePipe},
      {{host, "render", "-", "/dev/stdin"}, true, "OUT '/dev/stdin' and IN (the standard input) are the same pipe"},
      {{host, "editor", "-", "--events", shot}, false, "snapshot, script line 1 '/dev/stdout' and OUT " + samePipe},
      {{host, "editor", "/dev/fd/1", "--save-chunk", "/proc/self/fd/1"}, false,
       "--save-chunk '/proc/self/fd/1' and OUT '/dev/fd/1' are the same pipe"},
      {{bayrender, in, "-", "--pitch", "/dev/stdout"}, false, "--pitch '/dev/stdout' and OUT " + samePipe},
      {{bayrender, "-", "/dev/fd/0"}, true, "OUT '/dev/fd/0' and IN (the standard input) are the same pipe"},
      {{CANTOREL_AUHOST_PROGRAM, "editor", "-", "--events", shot}, false,
       "snapshot, script line 1 '/dev/stdout' and OUT " + samePipe},
      {{TARVO_WINDOW_PROGRAM, folder / "window.xml", "panel", "-", shot}, false,
       "snapshot, script line 1 '/dev/stdout' and OUTPUT " + samePipe},
      {{host, "render", in, "/dev/stdout", "--save-chunk", "/dev/stderr"}, false,
       "the standard output and the error stream are both outputs, and the program's messages would go into one of "
       "them; leave one for the messages"},
  };
  for (const auto& row : rows) {
    const std::string program = ProgramName(row.command.front());
    std::string line = program;
    for (size_t i = 1; i < row.command.size(); ++i) line += " " + row.command[i];
    SCOPED_TRACE(line);
    Pipe input, output;
    if (row.piped) {
      ASSERT_TRUE(WriteAll(input.write, wav));  // a tenth of a second fits in the pipe
    }
    input.CloseWrite();
    const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildProcess child(row.command, input.read, output.write, err);
    close(err);
    output.CloseWrite();
    std::string wentOut;  // drained as it comes: a program that wrote would wait on a full pipe
    std::thread drain([&] {
      char block[4096];
      for (ssize_t n; (n = ::read(output.read, block, sizeof block)) > 0;) wentOut.append(block, size_t(n));
    });
    const ChildProcess::End end = child.Wait();
    drain.join();
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 2);
    const std::string said = TempFolder::Read(folder / "stderr");
    EXPECT_NE(said.find(row.says), std::string::npos) << said;
    EXPECT_EQ(said.rfind(program + ": ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_EQ(wentOut.size(), 0u) << "nothing went out";
    std::string unread(wav.size() + 1, '\0');
    if (row.piped) {
      EXPECT_EQ(::read(input.read, &unread[0], unread.size()), ssize_t(wav.size())) << "IN was read";
    }
  }
  EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"in.wav", "shot.txt", "stderr"}));
}

// OUT /dev/null with the standard streams on /dev/null too, as a quiet command gives them
// (`render in.wav /dev/null >/dev/null 2>&1`), used to be refused with status 2 as two outputs on
// one device, or as outputs on both streams, and the refusal went to /dev/null unseen: the render
// never ran. The null device keeps nothing, so an output there clashes with nothing, by any name,
// whatever the streams are, and the command runs.
TEST(HostProgramsTest, TheNullDeviceKeepsNothingSoAnOutputThereClashesWithNothing) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", ToneWav(0.1));
  const std::string key = TARVO_TEST_PRIVATE_KEY;
  const std::string panel =
      folder.Write("panel.xml",
                   "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<app>\n<windowtype name=\"panel\">\n<rect left=\"0\" "
                   "top=\"0\" width=\"40\" height=\"30\" />\n</windowtype>\n</app>\n");
  ASSERT_EQ(ChildProcess({SIGNXML_PROGRAM, key, panel, folder / "signed.xml"}).Wait().status, 0);
  const std::string host = CANTOREL_HOST_PROGRAM, bayrender = BAYRENDER_PROGRAM;
  const std::vector<std::string> rows[] = {
      {host, "render", in, "/dev/null", "--set", "CrPi=On"},
      {host, "render", in, "/dev/null", "--save-chunk", "/dev/null"},
      {host, "render", in, "/dev/stdout", "--save-chunk", "/dev/stderr"},
      {host, "render", in, "-", "--save-chunk", "/dev/null"},
      {host, "editor", "/dev/null", "--save-chunk", "/dev/null"},
      {bayrender, in, "/dev/null", "pitchCorrectionOnOff=On", "--pitch", "/dev/null"},
      {CANTOREL_AUHOST_PROGRAM, "editor", "/dev/null"},
      {TARVO_WINDOW_PROGRAM, folder / "signed.xml", "panel", "/dev/null"},
  };
  const std::set<std::string> before = TempFolder::Entries(folder.Path());
  for (const auto& command : rows) {
    std::string line = ProgramName(command.front());
    for (size_t i = 1; i < command.size(); ++i) line += " " + command[i];
    SCOPED_TRACE(line);
    // Both streams on /dev/null, and then the error stream on a file, to show what was said.
    EXPECT_EQ(ChildProcess(command).Wait().status, 0);
    const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int status = ChildProcess(command, -1, -1, err).Wait().status;
    close(err);
    EXPECT_EQ(status, 0) << TempFolder::Read(folder / "stderr");
    std::remove((folder / "stderr").c_str());
    EXPECT_EQ(TempFolder::Entries(folder.Path()), before) << "nothing made";
  }
}

// The bytes of the file a descriptor of the test refers to, whatever it is.
std::string HeldBy(int descriptor) {
  const int reading = open(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  char block[65536];
  for (ssize_t n; (n = pread(reading, block, sizeof block, off_t(bytes.size()))) > 0;) bytes.append(block, size_t(n));
  if (reading >= 0) close(reading);
  return bytes;
}

// OUT /dev/stdout with the standard output a file used to replace the file by name and print the
// summary into the old one, which nobody saw; with a file that had no name any more it made a new
// file named after /proc's link text ("x.wav (deleted)", "/memfd:take (deleted)") and left the
// descriptor's file empty, with status 0. Each program now writes through the descriptor into its
// own file, in IN's format (a picture as PNG), makes no file, and prints its lines on the other
// stream: the summary on the error stream when the output is the standard output, every line on
// the standard output when it is the error stream.
TEST(HostProgramsTest, ADescriptorsOwnFileIsWrittenThroughItAndTheProgramsLinesGoElsewhere) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", ToneWav(0.2));
  const std::string host = CANTOREL_HOST_PROGRAM;
  const std::string gain = TESTGAIN_BUNDLE;
  const std::string memfdName = "cantorel-take-" + std::to_string(getpid());
  const auto namedFile = [&] {
    return open((folder / "x.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  };
  const auto removedFile = [&] {
    const int descriptor = namedFile();
    unlink((folder / "x.out").c_str());
    return descriptor;
  };
  const auto memfd = [&] { return int(syscall(SYS_memfd_create, memfdName.c_str(), 0u)); };
  const struct Row {
    const char* what;
    std::vector<std::string> command;
    std::function<int()> open;  // the file the output reaches
    bool onErrorStream;         // the file is the error stream, else the standard output
    std::string summary;        // a line of the summary, found on the other stream
  } rows[] = {
      {"a file", {host, "--bundle", gain, "render", in, "/dev/stdout"}, namedFile, false, "Rendered  8820 frames"},
      {"a removed file", {host, "--bundle", gain, "render", in, "/dev/fd/1"}, removedFile, false, "Rendered"},
      {"a memfd", {host, "--bundle", gain, "render", in, "/proc/self/fd/1"}, memfd, false, "Rendered"},
      {"the error stream", {host, "--bundle", gain, "render", in, "/dev/stderr"}, namedFile, true, "Rendered"},
      {"the error stream, and a warning",
       {host, "--bundle", gain, "render", in, "/dev/stderr", "--type", "tmRT", "--midi", "60@9"}, namedFile,
       true, "warning: --midi note 60 at 9 s comes after"},
      {"bayrender", {BAYRENDER_PROGRAM, in, "/dev/stdout"}, removedFile, false, "rendered 8820 frames"},
      {"the editor's picture", {host, "editor", "/dev/stdout"}, memfd, false, "Editor    'psRT' 760 x 548"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The same command into a file: what the descriptor's file must hold, and nothing more.
    std::vector<std::string> toFile = row.command;
    for (std::string& argument : toFile)
      if (argument.rfind("/dev/", 0) == 0 || argument.rfind("/proc/", 0) == 0) argument = folder / "file.out";
    ASSERT_EQ(ChildProcess(toFile).Wait().status, 0);
    const std::string expected = TempFolder::Read(folder / "file.out");
    std::remove((folder / "file.out").c_str());
    const int file = row.open();
    ASSERT_GE(file, 0);
    const int other = open((folder / "other").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const ChildProcess::End end =
        ChildProcess(row.command, -1, row.onErrorStream ? other : file, row.onErrorStream ? file : other).Wait();
    close(other);
    const std::string bytes = HeldBy(file);
    close(file);
    const std::string said = TempFolder::Read(folder / "other");
    EXPECT_EQ(end.status, 0) << said;
    EXPECT_NE(said.find(row.summary), std::string::npos) << said;
    std::remove((folder / "other").c_str());
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected) << "what the same command writes into a file, and nothing else";
    std::remove((folder / "x.out").c_str());
    EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{"in.wav"}) << "no file made";
    EXPECT_FALSE(TempFolder::Exists("/memfd:" + memfdName + " (deleted)"));
  }
}

// With OUT "-" a FLAC or AIFF input used to come out in its own format, though the standard output
// goes to a player that reads WAV. Both renderers now write WAV there, in the input's samples; an
// OUT that is a file still takes the input's format.
TEST(HostProgramsTest, TheStandardOutputIsAWavWhateverTheInput) {
  TempFolder folder;
  const struct {
    const char* input;
    const char* name;
    const char* standardOutput;
  } formats[] = {{"flac16", "in.flac", "wav16"}, {"flac24", "in.flac", "wav24"}, {"aifffloat", "in.aiff", "wavfloat"}};
  const std::vector<std::vector<std::string>> commands = {
      {CANTOREL_HOST_PROGRAM, "--bundle", TESTGAIN_BUNDLE, "render", "IN", "OUT", "--set", "Level=50"},
      {BAYRENDER_PROGRAM, "IN", "OUT"},
  };
  for (const auto& format : formats) {
    const tarvo::host::AudioFile tone = ToneFile(0.2, 1, format.input);
    tone.Write(folder / format.name);
    for (const std::vector<std::string>& command : commands) {
      for (const std::string& out : {std::string("-"), folder / ("out." + std::string(format.name).substr(3))}) {
        SCOPED_TRACE(ProgramName(command.front()) + " " + format.input + " to " + out);
        std::vector<std::string> arguments;
        for (const std::string& argument : command)
          arguments.push_back(argument == "IN" ? folder / format.name : argument == "OUT" ? out : argument);
        const int standardOutput = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ChildProcess::End end = ChildProcess(arguments, -1, standardOutput, err).Wait();
        close(standardOutput);
        close(err);
        ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << TempFolder::Read(folder / "stderr");
        const tarvo::host::AudioFile written = tarvo::host::AudioFile::Read(out == "-" ? folder / "stdout" : out);
        EXPECT_EQ(written.format, out == "-" ? tarvo::host::AudioFormat::Named(format.standardOutput) : tone.format);
        EXPECT_EQ(written.FrameCount(), tone.FrameCount());
      }
    }
  }
}

// A warning used to print the file names it quotes as they were, so that an escape sequence in a
// name coloured the terminal and a bell rang; errors already showed such bytes as "\xNN". Every
// program's warnings now do too (cantorel-auhost's errors as well): the line holds no control
// character but its end.
TEST(HostProgramsTest, AWarningShowsTheFileNamesItQuotesAsATerminalCanShowThem) {
  TempFolder folder;
  const std::string wav = ToneWav(0.2);
  const std::string cut = folder.Write("cut\x1B[31m.wav", wav.substr(0, wav.size() - 2000));
  const std::string shown = folder / "cut\\x1B[31m.wav";
  const struct {
    std::vector<std::string> command;
    std::string says;
  } rows[] = {
      {{CANTOREL_HOST_PROGRAM, "--bundle", TESTGAIN_BUNDLE, "render", cut, folder / "out.wav"},
       "cantorel-host: warning: '" + shown + "' ends inside its data"},
      {{BAYRENDER_PROGRAM, cut, folder / "out.wav"}, "bayrender: warning: '" + shown + "' ends inside its data"},
      {{CANTOREL_AUHOST_PROGRAM, "editor", folder / "bell\a.wav"},
       "cantorel-auhost: warning: '" + (folder / "bell\\x07.wav") + "' is written as a PNG picture"},
      {{CANTOREL_AUHOST_PROGRAM, "editor", folder / "no\a/x.png"},
       "cantorel-auhost: cannot write '" + (folder / "no\\x07/x.png") + "'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.says);
    const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildProcess(row.command, -1, -1, err).Wait();
    close(err);
    const std::string said = TempFolder::Read(folder / "stderr");
    EXPECT_NE(said.find(row.says), std::string::npos) << said;
    EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](char c) { return c != '\n' && uint8_t(c) < 0x20; })) << said;
  }
}

// The lines that report what a program did (cantorel-host's "Wrote", "Saved chunk" and "Editor ...
// written to") and the error lines of tarvo-window and tarvo-signxml used to print the names they
// quote as they were, where warnings showed control characters as "\xNN". Now they do too: what a
// program prints holds no control character but its line ends. Every program that quotes a name
// has a row here.
TEST(HostProgramsTest, EveryLineThatQuotesANameShowsItAsATerminalCanShowIt) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", ToneWav(0.2));
  const std::string raw = folder / "raw\x1B[2J\n\xFF", shown = folder / "raw\\x1B[2J\\x0A\\xFF";
  const struct {
    std::vector<std::string> command;
    std::string says;  // on the standard output or the error stream
  } rows[] = {
      {{CANTOREL_HOST_PROGRAM, "--bundle", TESTGAIN_BUNDLE, "render", in, folder / "out\x1B[31m.wav", "--chunk", "tgst",
        "--save-chunk", folder / "chunk\a"},
       "Wrote     " + folder / "out\\x1B[31m.wav\n"},
      {{CANTOREL_HOST_PROGRAM, "--bundle", TESTGAIN_BUNDLE, "render", in, folder / "out.wav", "--chunk", "tgst",
        "--save-chunk", folder / "chunk\a"},
       "bytes) to " + folder / "chunk\\x07\n"},
      {{CANTOREL_HOST_PROGRAM, "editor", folder / "editor\x1B[2J.png"},
       " written to " + folder / "editor\\x1B[2J.png\n"},
      {{TARVO_WINDOW_PROGRAM, folder / "missing\a.xml", "panel", folder / "window.png"},
       "tarvo-window: cannot read " + folder / "missing\\x07.xml\n"},
      {{SIGNXML_PROGRAM, folder / "key.pem", folder / "missing\a.xml", folder / "signed.xml"},
       "tarvo-signxml: " + folder / "missing\\x07.xml: "},
      // An escape sequence, a line feed and a byte that begins no UTF-8 in one name, through every
      // other program that quotes one; tarvo-verifyxml used to print them as they were.
      {{VERIFYXML_PROGRAM, raw + "-missing.xml"}, shown + "-missing.xml: cannot be read: No such file or directory\n"},
      {{VERIFYXML_PROGRAM, folder.Write("raw\x1B[2J\n\xFF.xml", "<app/>\n")},
       shown + ".xml: declaration missing, signature not checked\n"},
      {{TARVO_WINDOW_PROGRAM, raw + "-missing.xml", "panel", folder / "window.png"},
       "tarvo-window: cannot read " + shown + "-missing.xml\n"},
      {{BAYRENDER_PROGRAM, raw + ".wav", folder / "out.wav"}, "bayrender: cannot read '" + shown + ".wav'"},
      {{CANTOREL_AUHOST_PROGRAM, "editor", raw + "/x.png"}, "cantorel-auhost: cannot write '" + shown + "/x.png'"},
      {{KEYGEN_PROGRAM, raw + "/keys", folder / "source.cpp"},
       "tarvo-keygen: could not write the keys to " + shown + "/keys"},
      {{ARTWORK_PROGRAM, raw + "/art", folder / "sheet.png"}, "tarvo-artwork: cannot write " + shown + "/art"},
      {{SING_NOTE_PROGRAM, "16000", "60", "0", "a", raw + "/note.wav"},
       "tarvo-sing-note: cannot write '" + shown + "/note.wav'"},
      {{MAKE_EXAMPLE_PHRASE_PROGRAM, raw + "/phrase.wav"},
       "tarvo-make-example-phrase: cannot write '" + shown + "/phrase.wav'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.says);
    const int out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildProcess(row.command, -1, out, err).Wait();
    close(out);
    close(err);
    const std::string said = TempFolder::Read(folder / "stdout") + TempFolder::Read(folder / "stderr");
    EXPECT_NE(said.find(row.says), std::string::npos) << said;
    EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](char c) { return c != '\n' && uint8_t(c) < 0x20; })) << said;
  }
}

// tarvo-window and tarvo-verifyxml answered a resource that did not verify against an unusable
// CANTOREL_RESOURCE_KEY (another key, one missing, a FIFO, text, a folder) as an unsigned file is
// answered, naming neither the setting nor the file. Now each says, in the line cantorel-host and
// cantorel-auhost print, what of that file was taken; status 1 as before.
TEST(HostProgramsTest, EveryProgramThatVerifiesResourcesNamesTheKeyThatVerifiedNothing) {
  TempFolder folder;
  const std::string resource =
      folder.Write("windows.xml", SignWithBuildKey(std::string(ZXMLDocument::kDeclaration) + "\n<app>\n</app>\n"));
  folder.Write("other.pem",
               TempFolder::Read(std::string(TARVO_SOURCE_DIR) + "/tests/framework/common/core/data/other_public.pem"));
  folder.Write("words.pem", "a key file\n");
  ASSERT_EQ(mkfifo((folder / "fifo.pem").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder / "folder.pem").c_str(), 0700), 0);
  const std::string bound =
      " (a key file is an ordinary file of at most 16384 bytes holding a PEM public key, \"-----BEGIN PUBLIC "
      "KEY-----\" or \"-----BEGIN RSA PUBLIC KEY-----\")";
  const struct {
    const char* key;   // in the folder
    std::string says;  // after "CANTOREL_RESOURCE_KEY names 'KEY'"
  } keys[] = {
      {"other.pem",
       ": the resources were checked against the key in that file, not against the key built into the "
       "program"},
      {"missing.pem", ", which verifies no resource: No such file or directory" + bound},
      {"fifo.pem", ", which verifies no resource: it is no ordinary file" + bound},
      {"words.pem", ", which verifies no resource: it holds no PEM public key" + bound},
      {"folder.pem", ", which verifies no resource: it is a folder" + bound},
  };
  for (const auto& key : keys) {
    const std::string line = "CANTOREL_RESOURCE_KEY names '" + (folder / key.key) + "'" + key.says + "\n";
    const struct {
      std::vector<std::string> command;
      std::string out, err;
    } programs[] = {
        {{TARVO_WINDOW_PROGRAM, resource, "panel", folder / "window.png"},
         "",
         "tarvo-window: " + resource + " does not verify: " + line},
        {{VERIFYXML_PROGRAM, resource},
         resource + ": declaration present, signature does not verify\n",
         "tarvo-verifyxml: " + line},
    };
    for (const auto& program : programs) {
      SCOPED_TRACE(program.command.front() + ", " + key.key);
      setenv("CANTOREL_RESOURCE_KEY", (folder / key.key).c_str(), 1);
      const int out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int status = ChildProcess(program.command, -1, out, err).Wait().status;
      unsetenv("CANTOREL_RESOURCE_KEY");
      close(out);
      close(err);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_EQ(TempFolder::Read(folder / "stdout"), program.out);
      EXPECT_EQ(TempFolder::Read(folder / "stderr"), program.err);
      EXPECT_FALSE(TempFolder::Exists(folder / "window.png"));
    }
  }
}

// The terminal closing (SIGHUP), Ctrl-\ (SIGQUIT), a file-size limit (SIGXFSZ) and the other
// signals that end a process used to leave the hidden temporary file beside each output (63 MB
// after a SIGHUP); only SIGINT, SIGTERM and SIGPIPE were cleaned up. Now every signal whose
// default action ends a process leaves the outputs as they were and no file behind, and the
// process ends by that signal, as a shell expects (129, 131, 153, ...). The input comes through a
// FIFO: once a megabyte of it has gone in, the render is under way, and it waits for more. The
// limit a shell sets (`ulimit -f`) is met by the render itself, on a file.
TEST(HostProgramsSignalTest, EverySignalThatEndsARenderLeavesNothingAndTheOutputsAsTheyWere) {
  TempFolder folder;
  const std::string wav = ToneWav(30.0);
  folder.Write("tone.wav", wav);
  // No core files from the signals whose action dumps one (the children inherit the limit), and a
  // child that ends before it has read its input fails the write instead of ending the test.
  struct Guard {
    Guard() {
      getrlimit(RLIMIT_CORE, &savedCore);
      struct rlimit noCore = savedCore;
      noCore.rlim_cur = 0;
      setrlimit(RLIMIT_CORE, &noCore);
      savedPipe = std::signal(SIGPIPE, SIG_IGN);
    }
    ~Guard() {
      setrlimit(RLIMIT_CORE, &savedCore);
      std::signal(SIGPIPE, savedPipe);
    }
    struct rlimit savedCore;
    void (*savedPipe)(int);
  } guard;

  const struct {
    const char* program;
    std::vector<std::string> arguments;  // after IN OUT SIDE, each of which is put in place
  } programs[] = {
      {CANTOREL_HOST_PROGRAM, {"--bundle", TESTGAIN_BUNDLE, "render", "IN", "OUT", "--set", "Level=50", "--chunk",
                               "tgst", "--save-chunk", "SIDE"}},
      {BAYRENDER_PROGRAM, {"IN", "OUT", "pitchCorrectionOnOff=On", "--pitch", "SIDE"}},
  };
  const struct {
    int signal;  // 0: the file-size limit, met by the render
    const char* what;
  } signals[] = {
      {SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},     {SIGQUIT, "SIGQUIT"},     {SIGTERM, "SIGTERM"},
      {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},   {SIGALRM, "SIGALRM"},     {SIGXCPU, "SIGXCPU"},
      {SIGXFSZ, "SIGXFSZ"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},   {SIGIO, "SIGIO"},
      {SIGPWR, "SIGPWR"},       {SIGRTMIN, "SIGRTMIN"}, {SIGRTMAX, "SIGRTMAX"},   {0, "ulimit -f 200"},
  };
  for (const auto& program : programs) {
    for (const auto& row : signals) {
      SCOPED_TRACE(ProgramName(program.program) + " " + row.what);
      const std::string out = folder.Write("out.wav", "old");
      const std::string side = folder.Write("side", "old side");
      const std::string fifo = folder / "in.fifo";
      std::vector<std::string> command = {program.program};
      for (const std::string& argument : program.arguments)
        command.push_back(argument == "IN"     ? (row.signal ? fifo : folder / "tone.wav")
                          : argument == "OUT"  ? out
                          : argument == "SIDE" ? side
                                               : argument);
      ChildProcess::End end;
      if (row.signal) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ChildProcess child(command);
        const int input = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(input, 0);
        ASSERT_TRUE(WriteAll(input, wav.substr(0, 1 << 20)));
        child.Signal(row.signal);
        end = child.Wait();
        close(input);
        unlink(fifo.c_str());
      } else {
        command.insert(command.begin(), {"/bin/sh", "-c", "ulimit -f 200 && exec \"$@\"", "sh"});
        end = ChildProcess(command).Wait();
      }
      ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
      EXPECT_EQ(WTERMSIG(end.status), row.signal ? row.signal : SIGXFSZ);
      EXPECT_EQ(TempFolder::Read(out), "old");
      EXPECT_EQ(TempFolder::Read(side), "old side");
      EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"tone.wav", "out.wav", "side"}));
    }
  }
}

// What a program says it took for an element: what follows " took " on the first line that names
// the element, or "" when no line says so (the value was taken as given).
std::string Took(const std::string& said, const std::string& element) {
  for (size_t start = 0; start < said.size();) {
    const size_t end = std::min(said.find('\n', start), said.size());
    const std::string line = said.substr(start, end - start);
    const size_t took = line.find(" took ");
    if (took != std::string::npos && line.find(element) < took) return line.substr(took + 6);
    start = end + 1;
  }
  return "";
}

// bayrender used to bring every float element into its range, the scale index too, which has
// none of its own and holds the scale's index: 2 and 2.9 both took 1 there (Major), where
// cantorel-host took 2 (Minor). Every program now takes a value as the plug-in does, and they
// agree; cantorel-auhost reaches only the elements the plug-in publishes as parameters.
TEST(HostProgramsElementTest, EveryProgramTakesAnElementValueAsThePlugInDoes) {
  TempFolder folder;
  folder.Write("in.wav", ToneWav(0.1));
  const std::string in = folder / "in.wav";
  const struct {
    const char* element;
    const char* value;
    const char* took;  // "": taken as given
    bool parameter;    // published, and so reached by cantorel-auhost
  } rows[] = {
      {"currentScaleIndex", "2", "", false},   {"currentScaleIndex", "2.9", "2", false},
      {"currentScaleIndex", "9", "0", false},  {"currentScaleIndex", "-3", "0", false},
      {"pitchCorrectionTime", "25", "", true}, {"pitchCorrectionTime", "500", "400", true},
      {"pitchCorrectionTime", "-5", "0", true},
  };
  for (const auto& row : rows) {
    const std::string setting = std::string(row.element) + "=" + row.value;
    std::vector<std::vector<std::string>> commands = {
        {CANTOREL_HOST_PROGRAM, "render", in, folder / "out.wav", "--element", setting},
        {BAYRENDER_PROGRAM, in, folder / "out.wav", setting},
    };
    if (row.parameter) commands.push_back({CANTOREL_AUHOST_PROGRAM, "editor", folder / "out.png", "--set", setting});
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(ProgramName(command.front()) + " " + setting);
      const int out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const ChildProcess::End end = ChildProcess(command, -1, out).Wait();
      close(out);
      ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
      EXPECT_EQ(WEXITSTATUS(end.status), 0);
      const std::string said = TempFolder::Read(folder / "stdout");
      EXPECT_EQ(Took(said, row.element), row.took) << said;
    }
  }
}

// The measurements of the engine are made through bayrender, and speak for the plug-in only where
// the two give the same samples. bayrender never reset the engine, where the plug-in's start resets
// every bay of its graph once its settings are in: the plug-in's engine started from the middle of
// the range chosen, bayrender's from the one it was made with. On a tone from the first sample the
// two then placed their first grains apart and differed by up to 33060 in 32767 for the whole file,
// in every range but Female. Now bayrender takes the same reset, and the two agree to the last bit
// whichever type, rate and host buffer drive the plug-in.
TEST(HostProgramsAgreeWithThePlugInTest, BayrenderGivesThePlugInsSamplesWhateverTypeRateAndBufferDriveIt) {
  struct Range {
    int index;
    double bottom;  // Hz: the range's lowest note
  };
  const Range ranges[] = {{0, 73.42}, {1, 73.42}, {2, 164.81}, {3, 20.6}, {4, 329.63}};
  struct Row {
    Range range;
    const char* type;
    int rate;
    int buffer;
    double silence;  // seconds before the tone
  };
  std::vector<Row> rows;
  // Every range through every type, on its lowest note sung with a vibrato...
  for (const Range& range : ranges)
    for (const char* type : {"pmRT", "pmAS", "psRT", "psAS"}) rows.push_back({range, type, 44100, 512, 0.0});
  // ... every rate and host buffer through a real-time and an offline type...
  for (const int rate : {44100, 48000, 96000})
    for (const int buffer : {64, 512, 4096})
      for (const char* type : {"pmRT", "psAS"}) rows.push_back({ranges[1], type, rate, buffer, 0.0});
  // ... and a voice that starts after a silence, as a phrase does.
  for (const char* type : {"pmRT", "psRT"}) rows.push_back({ranges[0], type, 44100, 512, 0.15});

  // bayrender's render of each input, made once: the type and the host buffer that drive the
  // plug-in are nothing to bayrender, so the rows that differ only in them share it.
  std::map<std::tuple<int, int, double, bool>, host::AudioFile> bayRenders;
  TempFolder folder;
  for (const Row& row : rows) {
    const bool stereo = row.type[1] == 's';
    SCOPED_TRACE(testing::Message() << row.type << ", range " << row.range.index << ", " << row.rate << " Hz, buffer "
                                    << row.buffer << ", silence " << row.silence << " s");
    ToneSpec spec;
    spec.frequencyHz = row.range.bottom;
    spec.sampleRate = row.rate;
    spec.frames = size_t(0.8 * row.rate);
    spec.amplitude = 0.4;
    spec.vibratoCents = 30.0;
    host::AudioFile in;
    in.sampleRate = row.rate;
    in.format = host::AudioFormat::Named("wav16");
    in.channels.assign(1, Concatenate({Silence(size_t(row.silence * row.rate)), HarmonicTone(spec)}));
    if (stereo) {
      in.channels.push_back(in.channels[0]);
      for (float& x : in.channels[1]) x *= -0.5f;
    }
    in.Write(folder / "in.wav");
    const std::string range = std::to_string(row.range.index);
    const auto key = std::make_tuple(row.range.index, row.rate, row.silence, stereo);
    std::vector<std::vector<std::string>> commands = {
        {CANTOREL_HOST_PROGRAM, "render", folder / "in.wav", folder / "plugin.wav", "--type", row.type, "--buffer",
         std::to_string(row.buffer), "--set", "CrPi=On", "--set", "CrTm=0", "--set", "key=C", "--set", "PiRa=" + range,
         "--element", "currentScaleIndex=0"},
    };
    if (!bayRenders.count(key))
      commands.push_back({BAYRENDER_PROGRAM, folder / "in.wav", folder / "bay.wav", "pitchCorrectionOnOff=On",
                          "pitchCorrectionTime=0", "key=C", "currentScaleIndex=0", "sourceType=" + range});
    for (const std::vector<std::string>& command : commands) {
      const int out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const ChildProcess::End end = ChildProcess(command, -1, out).Wait();
      close(out);
      ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
          << ProgramName(command.front()) << ": " << end.status << "\n" << TempFolder::Read(folder / "stdout");
    }
    if (!bayRenders.count(key)) bayRenders[key] = host::AudioFile::Read(folder / "bay.wav");
    const host::AudioFile& bay = bayRenders[key];
    const host::AudioFile plugin = host::AudioFile::Read(folder / "plugin.wav");
    ASSERT_EQ(bay.ChannelCount(), in.ChannelCount());
    ASSERT_EQ(plugin.ChannelCount(), in.ChannelCount());
    ASSERT_EQ(bay.FrameCount(), plugin.FrameCount());
    float most = 0.0f, loudest = 0.0f;
    for (size_t c = 0; c < in.ChannelCount(); ++c)
      for (size_t k = 0; k < bay.FrameCount(); ++k) {
        most = std::max(most, std::fabs(bay.channels[c][k] - plugin.channels[c][k]));
        loudest = std::max(loudest, std::fabs(plugin.channels[c][k]));
      }
    EXPECT_LE(most * 32768.0f, 1.0f);  // 16-bit samples, within rounding
    EXPECT_GT(loudest, 0.2f);           // and the voice came out
  }
}

}  // namespace

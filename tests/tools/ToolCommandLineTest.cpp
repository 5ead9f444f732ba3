// The tools' command lines as a user meets them: --help shows the usage and does nothing else, a
// missing argument shows it as an error.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AudioFile.h"
#include "SungVoice.h"
#include "ChildProcess.h"
#include "TempFolder.h"
#include "TestMounts.h"

using tarvo::host::AudioFile;
using tarvo::test::ChildProcess;
using tarvo::test::TempFolder;

namespace {

// --help used to be taken as a file name: tarvo-make-example-phrase wrote a WAV named "--help" and
// tarvo-verifyxml failed on a file of that name. Now every tool shows its usage and makes nothing.
TEST(ToolCommandLineTest, HelpShowsTheUsageAndAMissingArgumentShowsItAsAnError) {
  const struct {
    const char* program;
    const char* arguments;
    int status;
    bool usageOnOutput, usageOnError;
  } rows[] = {
      {VERIFYXML_PROGRAM, "--help", 0, true, false},
      {VERIFYXML_PROGRAM, "-h", 0, true, false},
      {VERIFYXML_PROGRAM, "some.xml --help", 0, true, false},
      {VERIFYXML_PROGRAM, "", 2, false, true},
      {VERIFYXML_PROGRAM, "missing.xml", 1, false, false},
      {MAKE_EXAMPLE_PHRASE_PROGRAM, "--help", 0, true, false},
      {MAKE_EXAMPLE_PHRASE_PROGRAM, "-h", 0, true, false},
      {MAKE_EXAMPLE_PHRASE_PROGRAM, "", 2, false, true},
      {MAKE_EXAMPLE_PHRASE_PROGRAM, "a.wav b.wav", 2, false, true},
      {MAKE_EXAMPLE_PHRASE_PROGRAM, "--stereo", 2, false, true},
      {MAKE_EXAMPLE_PHRASE_PROGRAM, "--mono a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "--help", 0, true, false},
      {SING_NOTE_PROGRAM, "16000 90 30 i", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 90 30 y a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 90.5 30 i a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "500 90 30 i a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 90 nan i a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 90 30 i a.wav 0", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 69,,64 0 a a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 69,64, 0 a a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 69,64.5 0 a a.wav", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 69 0 a a.wav 0.6 -15", 2, false, true},
      {SING_NOTE_PROGRAM, "16000 69 0 a a.wav 0.6 15 b.wav", 2, false, true},
      // tarvo-keygen used to take --help for its key folder and make a folder of that name.
      {KEYGEN_PROGRAM, "--help", 0, true, false},
      {KEYGEN_PROGRAM, "", 2, false, true},
      {ARTWORK_PROGRAM, "--help", 0, true, false},
      {ARTWORK_PROGRAM, "", 1, false, true},
      {SIGNXML_PROGRAM, "-h", 0, true, false},
      {SIGNXML_PROGRAM, "a.wav", 2, false, true},
  };
  for (const auto& row : rows) {
    const std::string program = row.program;
    SCOPED_TRACE(program.substr(program.rfind('/') + 1) + " " + row.arguments);
    TempFolder folder;
    const std::string command = "cd " + folder.Path() + " && " + program + " " + row.arguments + " >" +
                                (folder / "stdout") + " 2>" + (folder / "stderr");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), row.status);
    const std::string said = TempFolder::Read(folder / "stdout"), complained = TempFolder::Read(folder / "stderr");
    EXPECT_EQ(said.rfind("usage: ", 0) == 0, row.usageOnOutput) << said;
    EXPECT_EQ(complained.rfind("usage: ", 0) == 0, row.usageOnError) << complained;
    for (const char* made : {"--help", "-h", "a.wav", "b.wav"}) EXPECT_FALSE(TempFolder::Exists(folder / made)) << made;
  }
}

// The private signing key used to be made readable by others (the process's default mode) and
// narrowed by a chmod only once written, and a write that failed left it so: in a full key folder a
// world-readable resource_private.pem.tmp stayed. Now each file is made private from the start
// under a name of its own and removed when it cannot be written whole: a full key folder ends with
// status 1 and holds nothing new, and a key folder with room ends with the private key of mode 600
// and nothing else beside the keys.
TEST(ToolCommandLineTest, TheKeyGeneratorLeavesNoKeyThatOthersMayReadNotEvenInAFullFolder) {
  TempFolder folder;
  const std::string full = folder / "full", keys = folder / "keys";
  ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
  const auto generate = [&](const std::string& into) {
    const std::string command = std::string("umask 022 && ") + KEYGEN_PROGRAM + " " + into + " " +
                                (folder / "source.cpp") + " 2>" + (folder / "stderr");
    return std::system(command.c_str());
  };
  if (tarvo::test::MountFullFolder(full)) {
    const int status = generate(full);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(TempFolder::Entries(full), std::set<std::string>{"filler"});
    tarvo::test::Unmount(full);
  } else {
    std::printf("  (not run here: a full key folder)\n");
  }
  ASSERT_EQ(generate(keys), 0) << TempFolder::Read(folder / "stderr");
  EXPECT_EQ(TempFolder::Entries(keys), (std::set<std::string>{"resource_private.pem", "resource_public.pem"}));
  struct stat status;
  ASSERT_EQ(stat((keys + "/resource_private.pem").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((keys + "/resource_public.pem").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// The files beneath `folder`, by their paths from it.
std::set<std::string> FilesBeneath(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).string());
  return files;
}

// tarvo-keygen walked GENERATED_SOURCE's folder part alone, and it and tarvo-artwork took their
// folders as names with nothing after them: /proc/self/cwd, /dev/fd/N and the user's own link to
// either then ended the walk as one of /proc's links, no folder ("Not a directory", status 1). Now
// a folder is walked as a folder and GENERATED_SOURCE whole, so that such a link is the folder the
// process holds, as the walk takes a link with names after it.
TEST(ToolCommandLineTest, TheToolsWriteBeneathTheFoldersTheProcessHoldsAndTheUsersLinksToThem) {
  const std::set<std::string> keys = {"resource_private.pem", "resource_public.pem"};
  const std::set<std::string> pictures = TempFolder::Entries(TARVO_BINARY_DIR "/artwork");
  const auto beneath = [](const std::string& folder, const std::set<std::string>& names) {
    std::set<std::string> paths;
    for (const std::string& name : names) paths.insert(folder.empty() ? name : folder + "/" + name);
    return paths;
  };
  const struct {
    const char* program;
    std::vector<std::string> arguments;  // CWD: the current folder, FD: descriptor 7's folder, HERE and
                                         // THERE: the user's links to them
    std::set<std::string> inCurrent, inHeld;  // the files written beneath each folder
  } rows[] = {
      {KEYGEN_PROGRAM, {"/proc/self/cwd", "/dev/fd/7/source.cpp"}, keys, {"source.cpp"}},
      {KEYGEN_PROGRAM, {"/dev/fd/7/keys", "/proc/self/cwd/made/source.cpp"}, {"made/source.cpp"}, beneath("keys", keys)},
      {KEYGEN_PROGRAM, {"HERE/keys", "THERE/source.cpp"}, beneath("keys", keys), {"source.cpp"}},
      {KEYGEN_PROGRAM, {"THERE", "HERE/source.cpp"}, {"source.cpp"}, keys},
      {ARTWORK_PROGRAM, {"/proc/self/cwd", "/dev/fd/7/sheet.png"}, pictures, {"sheet.png"}},
      {ARTWORK_PROGRAM, {"THERE", "HERE/sheet.png"}, {"sheet.png"}, pictures},
      {ARTWORK_PROGRAM, {"/dev/fd/7/", "/proc/self/cwd/sheet.png"}, {"sheet.png"}, pictures},
  };
  for (const auto& row : rows) {
    const std::string program = row.program;
    SCOPED_TRACE(program.substr(program.rfind('/') + 1) + " " + row.arguments[0] + " " + row.arguments[1]);
    TempFolder folder;
    const std::string current = folder / "current", held = folder / "held";
    ASSERT_EQ(mkdir(current.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(held.c_str(), 0755), 0);
    ASSERT_EQ(symlink("/proc/self/cwd", (folder / "here").c_str()), 0);
    ASSERT_EQ(symlink("/dev/fd/7", (folder / "there").c_str()), 0);
    std::string command = "cd " + current + " && exec " + program;
    for (std::string argument : row.arguments) {
      for (const auto& link : {std::make_pair("HERE", "here"), std::make_pair("THERE", "there")})
        if (argument.compare(0, std::strlen(link.first), link.first) == 0)
          argument.replace(0, std::strlen(link.first), folder / link.second);
      command += " " + argument;
    }
    const int status = std::system((command + " 7<" + held + " 2>" + (folder / "stderr")).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TempFolder::Read(folder / "stderr"), "");
    EXPECT_EQ(FilesBeneath(current), row.inCurrent);
    EXPECT_EQ(FilesBeneath(held), row.inHeld);
  }
}

// Every file beneath `folder` (links followed) and what it holds, by its path from it.
std::map<std::string, std::string> HeldBeneath(const std::string& folder) {
  std::map<std::string, std::string> held;
  for (const std::string& file : FilesBeneath(folder)) held[file] = TempFolder::Read(folder + "/" + file);
  return held;
}

// tarvo-keygen wrote GENERATED_SOURCE over the private or public key it was, however it was named,
// with status 0, and the next run kept that "pair"; tarvo-artwork wrote the contact sheet over the
// picture it was, which the bundles then copied. Now each tool compares its output with the files
// it reads and writes by what each is: a clash is refused before anything is written, one line
// naming both, status 2, and every file is as it was; a key folder made for the command goes
// again.
TEST(ToolCommandLineTest, AToolsOutputThatIsOneOfItsOwnFilesIsRefusedHoweverItIsNamed) {
  TempFolder made;
  ASSERT_EQ(std::system((std::string(KEYGEN_PROGRAM) + " " + (made / "keys") + " " + (made / "k.cpp")).c_str()), 0);
  const std::string picture = *TempFolder::Entries(TARVO_BINARY_DIR "/artwork").begin();
  const std::string privateKey = "the key 'keys/resource_private.pem'";
  const struct {
    const char* program;
    std::vector<std::string> arguments;  // from the folder that holds keys/ and art/, 9 on the tool's folder
    std::string other;                   // the file it clashes with, as the line names it
  } rows[] = {
      {KEYGEN_PROGRAM, {"keys", "keys/resource_private.pem"}, privateKey},
      {KEYGEN_PROGRAM, {"keys", "./keys/../keys/resource_private.pem"}, privateKey},
      {KEYGEN_PROGRAM, {"keys", "/proc/self/cwd/keys/resource_private.pem"}, privateKey},
      {KEYGEN_PROGRAM, {"keys", "/dev/fd/9/resource_private.pem"}, privateKey},
      {KEYGEN_PROGRAM, {"keys", "link-to-the-key"}, privateKey},
      {KEYGEN_PROGRAM, {"keys", "hard-link-to-the-key"}, privateKey},
      {KEYGEN_PROGRAM, {"keys", "keys/resource_public.pem"}, "the key 'keys/resource_public.pem'"},
      {KEYGEN_PROGRAM, {"new", "new/resource_private.pem"}, "the key 'new/resource_private.pem'"},
      {ARTWORK_PROGRAM, {"art", "art/" + picture}, "the picture 'art/" + picture + "'"},
      {ARTWORK_PROGRAM, {"art", "art/../art/" + picture}, "the picture 'art/" + picture + "'"},
      {ARTWORK_PROGRAM, {"art", "/proc/self/cwd/art/" + picture}, "the picture 'art/" + picture + "'"},
      {ARTWORK_PROGRAM, {"art", "/dev/fd/9/" + picture}, "the picture 'art/" + picture + "'"},
      {ARTWORK_PROGRAM, {"art", "link-to-the-picture"}, "the picture 'art/" + picture + "'"},
      {ARTWORK_PROGRAM, {"empty", "empty/" + picture}, "the picture 'empty/" + picture + "'"},
  };
  for (const auto& row : rows) {
    const std::string program = row.program, name = program.substr(program.rfind('/') + 1);
    SCOPED_TRACE(name + " " + row.arguments[0] + " " + row.arguments[1]);
    TempFolder folder;
    for (const char* sub : {"keys", "art", "empty"}) ASSERT_EQ(mkdir((folder / sub).c_str(), 0755), 0);
    for (const char* key : {"resource_private.pem", "resource_public.pem"})
      folder.Write(std::string("keys/") + key, TempFolder::Read(made / ("keys/" + std::string(key))));
    folder.Write("art/" + picture, TempFolder::Read(TARVO_BINARY_DIR "/artwork/" + picture));
    ASSERT_EQ(symlink("keys/resource_private.pem", (folder / "link-to-the-key").c_str()), 0);
    ASSERT_EQ(link((folder / "keys/resource_private.pem").c_str(), (folder / "hard-link-to-the-key").c_str()), 0);
    ASSERT_EQ(symlink(("art/" + picture).c_str(), (folder / "link-to-the-picture").c_str()), 0);
    const std::map<std::string, std::string> before = HeldBeneath(folder.Path());
    const std::string command = "cd " + folder.Path() + " && exec " + program + " " + row.arguments[0] + " " +
                                row.arguments[1] + " 9<" + (name == "tarvo-keygen" ? "keys" : "art") + " 2>stderr";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    const std::string output = name == "tarvo-keygen" ? "GENERATED_SOURCE '" : "the contact sheet '";
    EXPECT_EQ(TempFolder::Read(folder / "stderr"),
              name + ": " + output + row.arguments[1] + "' and " + row.other + " are the same file\n");
    std::map<std::string, std::string> after = HeldBeneath(folder.Path());
    after.erase("stderr");
    EXPECT_EQ(after, before);
    EXPECT_EQ(TempFolder::Entries(folder.Path()),
              (std::set<std::string>{"keys", "art", "empty", "link-to-the-key", "hard-link-to-the-key",
                                     "link-to-the-picture", "stderr"}));
  }
}

// tarvo-keygen and tarvo-artwork printed the names in their lines raw: a folder named with an escape
// sequence or a line feed (one another user may have named) cleared the terminal or split the
// line. Now they print each line as the host programs do (PrintableText): every control byte as
// "\xNN".
TEST(ToolCommandLineTest, TheToolsPrintNamesAsTheHostProgramsDo) {
  TempFolder folder;
  const std::string missing = folder / "no\x1b[2J\nsuch", shown = folder / "no\\x1B[2J\\x0Asuch";
  const struct {
    const char* program;
    std::string folder, said;  // the folder named, and the line after "PROGRAM: "
  } rows[] = {
      {KEYGEN_PROGRAM, missing + "/keys", "could not write the keys to " + shown + "/keys: No such file or directory"},
      {ARTWORK_PROGRAM, missing + "/art", "cannot write " + shown + "/art: No such file or directory"},
  };
  for (const auto& row : rows) {
    const std::string program = row.program, name = program.substr(program.rfind('/') + 1);
    SCOPED_TRACE(name);
    const std::string errors = folder / "stderr";
    const int descriptor = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    ChildProcess child({program, row.folder, folder / "out"}, -1, -1, descriptor);
    close(descriptor);
    const int status = child.Wait().status;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(TempFolder::Read(errors), name + ": " + row.said + "\n");
  }
}

// The example's stereo form, for the stereo types: the mono phrase on the left (the bundled
// example, sample for sample), at half its level on the right.
TEST(ToolCommandLineTest, TheStereoPhraseIsTheExampleOnTheLeftAndHalfOfItOnTheRight) {
  TempFolder folder;
  const std::string command = std::string(MAKE_EXAMPLE_PHRASE_PROGRAM) + " --stereo " + (folder / "stereo.wav") +
                              " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const AudioFile stereo = AudioFile::Read(folder / "stereo.wav");
  const AudioFile mono = AudioFile::Read(TARVO_SOURCE_DIR "/examples/vocal-phrase.wav");
  ASSERT_EQ(stereo.ChannelCount(), 2u);
  EXPECT_EQ(stereo.channels[0], mono.channels[0]);
  for (size_t i = 0; i < stereo.FrameCount(); i += 997)
    EXPECT_NEAR(stereo.channels[1][i], 0.5f * mono.channels[0][i], 1.0f / 32768) << i;
}

// The measure tools sing their vowels with it: the singer of the engine's tests, holding one note,
// or a line of notes sung legato (no silence between them), after 0.15 s of silence and before
// 0.25 s more, at the rate asked, with the vibrato asked.
TEST(ToolCommandLineTest, ASungNoteOrLineIsTheSingersAtTheRateAsked) {
  const struct {
    const char* arguments;  // before OUT: RATE MIDI[,MIDI...] CENTS VOWEL; after it: SECONDS [VIBRATO]
    const char* after;
    std::vector<int> notes;
    double cents;
    const tarvo::tools::Vowel* vowel;
    double seconds, vibrato;
    size_t frames;  // the silence before and after, and the notes
  } rows[] = {
      {"16000 90 -30 i", "0.3", {90}, -30.0, &tarvo::tools::kVowelI, 0.3, 0.0, 11200},
      {"16000 69,64,69 20 a", "0.3 15", {69, 64, 69}, 20.0, &tarvo::tools::kVowelA, 0.3, 15.0, 20800},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments);
    TempFolder folder;
    const std::string command =
        std::string(SING_NOTE_PROGRAM) + " " + row.arguments + " " + (folder / "note.wav") + " " + row.after;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const AudioFile note = AudioFile::Read(folder / "note.wav");
    tarvo::tools::SungLine line;
    for (const int midi : row.notes)
      line.notes.push_back({"note", midi, row.cents, row.seconds, 0.0, row.vowel, 5.5, row.vibrato});
    const std::vector<float> sung = tarvo::tools::Sing(line, 16000);
    EXPECT_EQ(note.sampleRate, 16000);
    ASSERT_EQ(note.ChannelCount(), 1u);
    ASSERT_EQ(note.FrameCount(), sung.size());
    ASSERT_EQ(sung.size(), row.frames);
    for (size_t i = 0; i < sung.size(); ++i) ASSERT_NEAR(note.channels[0][i], sung[i], 1.0f / 32768) << i;
  }
}

// The line that names the phrase's file, and an error line, used to print the name as it was, so
// that an escape sequence in it coloured the terminal. Now a control character shows as "\xNN", as
// in the host programs' lines.
TEST(ToolCommandLineTest, TheExamplePhrasesLinesShowTheNameAsATerminalCanShowIt) {
  TempFolder folder;
  const struct {
    std::string name;
    std::string says;
  } rows[] = {
      {folder / "phrase\x1B[31m.wav", folder / "phrase\\x1B[31m.wav: "},
      {folder / "no\a/phrase.wav", "tarvo-make-example-phrase: cannot write '" + folder / "no\\x07/phrase.wav'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.says);
    const int out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildProcess({MAKE_EXAMPLE_PHRASE_PROGRAM, row.name}, -1, out, err).Wait();
    close(out);
    close(err);
    const std::string said = TempFolder::Read(folder / "stdout") + TempFolder::Read(folder / "stderr");
    EXPECT_EQ(said.find(row.says), 0u) << said;
    EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](char c) { return c != '\n' && uint8_t(c) < 0x20; })) << said;
  }
}

}  // namespace

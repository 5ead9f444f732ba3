#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "NamedFiles.h"
#include "OutputFile.h"
#include "TempFolder.h"

using tarvo::host::FileClash;
using tarvo::host::NamedFiles;
using tarvo::host::PictureNameWarning;
using tarvo::test::TempFolder;

namespace {

struct Named {
  const char* role;
  std::string name;
  bool output;
  bool picture = false;
};

// "no clash", or the line a clash raises.
std::string Said(const NamedFiles& files) {
  try {
    files.Check();
  } catch (const FileClash& clash) {
    return clash.what();
  }
  return "no clash";
}

// Hands `files` each name in its role.
void Name(NamedFiles& files, const std::vector<Named>& names) {
  for (const Named& named : names) {
    if (named.picture)
      files.Picture(named.role, named.name);
    else if (named.output)
      files.Output(named.role, named.name);
    else
      files.Input(named.role, named.name);
  }
}

std::string Checked(const std::vector<Named>& names) {
  NamedFiles files;
  Name(files, names);
  return Said(files);
}

// Names clash when they lead to one file: the same inode through links and other spellings of a
// path, or the same place for a file not made yet. Inputs may share a file; empty names clash with
// nothing. (Every case is refused before anything is read or written: the programs call the check
// first.) The standard streams are below.
TEST(NamedFilesTest, AnOutputClashesWithAnInputOrAnEarlierOutputThatLeadsToTheSameFile) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", "RIFF");
  const std::string other = folder.Write("other.wav", "RIFF");
  ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(in.c_str(), (folder / "link.wav").c_str()), 0);
  ASSERT_EQ(symlink("missing.wav", (folder / "dangling.wav").c_str()), 0);
  ASSERT_EQ(link(in.c_str(), (folder / "hard.wav").c_str()), 0);
  const std::string via = folder / "sub/../in.wav";
  struct Row {
    const char* what;
    std::vector<Named> names;
    std::string says;
  } rows[] = {
      {"OUT is IN", {{"IN", in, false}, {"OUT", in, true}}, "OUT '" + in + "' and IN '" + in + "' are the same file"},
      {"OUT is a link to IN",
       {{"IN", in, false}, {"OUT", folder / "link.wav", true}},
       "OUT '" + (folder / "link.wav") + "' and IN '" + in + "' are the same file"},
      {"OUT is a hard link to IN",
       {{"IN", in, false}, {"OUT", folder / "hard.wav", true}},
       "OUT '" + (folder / "hard.wav") + "' and IN '" + in + "' are the same file"},
      {"OUT names IN another way",
       {{"IN", in, false}, {"OUT", via, true}},
       "OUT '" + via + "' and IN '" + in + "' are the same file"},
      {"the chunk is OUT",
       {{"IN", in, false}, {"OUT", other, true}, {"--save-chunk", other, true}},
       "--save-chunk '" + other + "' and OUT '" + other + "' are the same file"},
      {"two new outputs at one place",
       {{"OUT", folder / "new.wav", true}, {"--pitch", folder / "sub/../new.wav", true}},
       "--pitch '" + (folder / "sub/../new.wav") + "' and OUT '" + (folder / "new.wav") + "' are the same file"},
      {"a dangling link and its target",
       {{"OUT", folder / "dangling.wav", true}, {"snapshot", folder / "missing.wav", true}},
       "snapshot '" + (folder / "missing.wav") + "' and OUT '" + (folder / "dangling.wav") + "' are the same file"},
      {"an input read twice", {{"IN", in, false}, {"--render", folder / "link.wav", false}}, "no clash"},
      {"distinct files", {{"IN", in, false}, {"OUT", other, true}, {"--save-chunk", folder / "c", true}}, "no clash"},
      {"names not given", {{"IN", in, false}, {"--save-chunk", "", true}, {"--preset", "", false}}, "no clash"},
      {"a folder that is not there", {{"IN", in, false}, {"OUT", folder / "none/x.wav", true}}, "no clash"},
  };
  for (const Row& row : rows) EXPECT_EQ(Checked(row.names), row.says) << row.what;
  EXPECT_EQ(TempFolder::Read(in), "RIFF");
}

// "-" used to clash with nothing, so `render - in.wav < in.wav` replaced its own input and
// `render in.wav - >> in.wav` appended to it. A standard stream that is an ordinary file is that
// file now. Pipes and devices, and two outputs on the standard output, clashed with nothing until
// the next round: a stream is what its descriptor refers to, whatever that is, as a file is.
// `render - - < x.wav > x.wav` was refused as two streams on one file, and the user was left to
// find x.wav empty: the shell's '>' empties it before the program starts, which the line now says.
TEST(NamedFilesTest, AStandardStreamThatIsAFileClashesAsThatFile) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", "RIFF");
  const std::string other = folder.Write("other.wav", "RIFF");
  const std::string emptied = folder.Write("emptied.wav", "RIFF");
  const int emptiedIn = open(emptied.c_str(), O_RDONLY);
  const int emptiedOut = open(emptied.c_str(), O_WRONLY | O_TRUNC);  // as a shell's '>' opens it
  const std::string empty = folder.Write("empty.wav", "");
  const int appended = open(empty.c_str(), O_WRONLY | O_APPEND);     // as a shell's '>>' opens it
  const std::string gone =
      ", which the shell emptied before the program started ('>' empties the file it names): what it held is gone; "
      "give the output another name";
  const int file = open(in.c_str(), O_RDWR);
  const int null = open("/dev/null", O_RDWR);
  const int zero = open("/dev/zero", O_RDWR);
  int pipeEnds[2], otherPipe[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(pipe(otherPipe), 0);
  struct Row {
    const char* what;
    int input, output;  // what "-" stands for
    std::vector<std::string> names;  // IN, OUT, then a second output
    std::string says;
  } rows[] = {
      {"IN from the file OUT names", file, null, {"-", in}, "OUT '" + in + "' and IN (the standard input) are the same file"},
      {"OUT appended to IN", null, file, {in, "-"}, "OUT (the standard output) and IN '" + in + "' are the same file"},
      {"both streams on one file", file, file, {"-", "-"},
       "OUT (the standard output) and IN (the standard input) are the same file"},
      {"the chunk on the standard output, which is OUT", null, file, {other, in, "-"},
       "--save-chunk (the standard output) and OUT '" + in + "' are the same file"},
      {"two outputs on the standard output", null, file, {other, "-", "-"},
       "--save-chunk (the standard output) and OUT (the standard output) are the same file"},
      {"two outputs on the standard output, a pipe", null, pipeEnds[1], {other, "-", "-"},
       "--save-chunk (the standard output) and OUT (the standard output) are the same pipe"},
      {"OUT into the pipe IN comes from", pipeEnds[0], pipeEnds[1], {"-", "-"},
       "OUT (the standard output) and IN (the standard input) are the same pipe"},
      {"streams that are two pipes", pipeEnds[0], otherPipe[1], {"-", "-"}, "no clash"},
      {"streams that are one device", zero, zero, {"-", "-"},
       "OUT (the standard output) and IN (the standard input) are the same device"},
      // The null device keeps nothing: OUT there destroys no input, nor another output.
      {"streams on the null device", null, null, {"-", "-"}, "no clash"},
      {"OUT and the chunk on the null device", null, null, {in, "/dev/null", "-"}, "no clash"},
      {"streams that are two devices", zero, null, {"-", "-"}, "no clash"},
      {"a file apart from the streams", file, file, {other, folder / "new.wav"}, "no clash"},
      {"both streams on a file the shell emptied for OUT", emptiedIn, emptiedOut, {"-", "-"},
       "OUT (the standard output) and IN (the standard input) are the same file" + gone},
      {"OUT into a file the shell emptied, IN by its name", null, emptiedOut, {emptied, "-"},
       "OUT (the standard output) and IN '" + emptied + "' are the same file" + gone},
      {"OUT appended to an empty IN", null, appended, {empty, "-"},
       "OUT (the standard output) and IN '" + empty + "' are the same file"},
  };
  for (const Row& row : rows) {
    NamedFiles files;
    files.SetStandardStreams(row.input, row.output);
    files.Input("IN", row.names[0]);
    files.Output("OUT", row.names[1]);
    if (row.names.size() > 2) files.Output("--save-chunk", row.names[2]);
    EXPECT_EQ(Said(files), row.says) << row.what;
  }
  for (int descriptor :
       {file, null, zero, pipeEnds[0], pipeEnds[1], otherPipe[0], otherPipe[1], emptiedIn, emptiedOut, appended})
    close(descriptor);
}

// Outputs into the bundle the command loads used to be written with status 0 and broke it: its
// library, a signed resource, a picture. No output may lie inside a folder read whole, however it
// is named: through a link, with "..", or as a file that is not there yet.
TEST(NamedFilesTest, AnOutputInsideAFolderReadWholeClashes) {
  TempFolder folder;
  const std::string bundle = folder / "Cantorel.bundle";
  std::filesystem::create_directories(bundle + "/Contents/Linux");
  folder.Write("Cantorel.bundle/Contents/Linux/library.so", "ELF");
  ASSERT_EQ(symlink((bundle + "/Contents/Linux/library.so").c_str(), (folder / "link.so").c_str()), 0);
  ASSERT_EQ(symlink(bundle.c_str(), (folder / "bundle-link").c_str()), 0);
  const std::string inside = " lies inside the bundle '" + bundle + "', which the command reads";
  const struct {
    std::string output;
    std::string says;
  } rows[] = {
      {bundle + "/Contents/Linux/library.so", "OUT '" + bundle + "/Contents/Linux/library.so'" + inside},
      {bundle + "/Contents/new.wav", "OUT '" + bundle + "/Contents/new.wav'" + inside},
      {folder / "link.so", "OUT '" + (folder / "link.so") + "'" + inside},
      {folder / "bundle-link/x.wav", "OUT '" + (folder / "bundle-link/x.wav") + "'" + inside},
      {bundle + "/../out.wav", "no clash"},
      {folder / "Cantorel.bundle.wav", "no clash"},
      {"-", "no clash"},
  };
  for (const auto& row : rows) {
    NamedFiles files;
    files.InputFolder("the bundle", bundle);
    files.Output("OUT", row.output);
    EXPECT_EQ(Said(files), row.says) << row.output;
  }
  EXPECT_EQ(TempFolder::Read(bundle + "/Contents/Linux/library.so"), "ELF");
}

// `editor x.wav` used to write a PNG under the name of a WAV without a word.
TEST(NamedFilesTest, APictureNamedAsAnotherKindOfFileIsWarnedOf) {
  const struct {
    const char* name;
    const char* warning;
  } rows[] = {
      {"x.wav", "'x.wav' is written as a PNG picture, though its name ends in '.wav'"},
      {"dir.d/x.Flac", "'dir.d/x.Flac' is written as a PNG picture, though its name ends in '.Flac'"},
      {"x.png", ""},
      {"X.PNG", ""},
      {"dir.d/picture", ""},
      {".hidden", ""},
      {"-", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(PictureNameWarning(row.name), row.warning) << row.name;
}

// `editor in.wav` used to turn the audio file into a PNG with status 0: a picture output now
// replaces only a PNG (or an empty file) or makes a new one.
TEST(NamedFilesTest, APictureReplacesOnlyAPictureOrNothing) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", "RIFF....WAVE");
  const std::string png = folder.Write("old.png", std::string("\x89PNG\r\n\x1A\n", 8) + "rest");
  const std::string empty = folder.Write("empty.png", "");
  const struct {
    std::string name;
    std::string says;
  } rows[] = {
      {in, "OUT '" + in + "' holds no PNG picture; a picture replaces only a PNG or makes a new file"},
      {png, "no clash"},
      {empty, "no clash"},
      {folder / "new.png", "no clash"},
      {"-", "no clash"},
  };
  for (const auto& row : rows) EXPECT_EQ(Checked({{"OUT", row.name, true, true}}), row.says) << row.name;
  EXPECT_EQ(TempFolder::Read(in), "RIFF....WAVE");
}

// A name of a descriptor used to be compared with nothing: `render in.wav - --save-chunk
// /dev/stdout | cat` wrote the WAV and the chunk into one pipe, `cat in.wav | render - /dev/stdin`
// never ended or wrote into its own input, and the editors wrote two PNGs into one pipe. Such a
// name is now what its descriptor refers to, a pipe, a file with or without a name or a memfd,
// and clashes as a file's name does.
TEST(NamedFilesTest, ANameOfADescriptorClashesAsWhatItRefersTo) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", "RIFF");
  int ends[2], apart[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(pipe(apart), 0);
  const int memory = int(syscall(SYS_memfd_create, "cantorel-test", 0u));
  const int memoryAgain = dup(memory);
  const int removed = open(folder.Write("removed.wav", "RIFF").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(unlink((folder / "removed.wav").c_str()), 0);
  const int removedAgain = open(("/proc/self/fd/" + std::to_string(removed)).c_str(), O_RDONLY | O_CLOEXEC);
  const int onIn = open(in.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const int closed = dup(onIn);
  close(closed);
  const auto fd = [](int descriptor) { return "/dev/fd/" + std::to_string(descriptor); };
  const auto proc = [](int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); };
  ASSERT_EQ(symlink(proc(ends[1]).c_str(), (folder / "shot.png").c_str()), 0);
  struct Row {
    const char* what;
    int input, output;  // what "-" stands for
    std::vector<Named> names;
    std::string says;
  } rows[] = {
      {"cat in.wav | render - /dev/stdin", ends[0], apart[1], {{"IN", "-", false}, {"OUT", fd(ends[0]), true}},
       "OUT '" + fd(ends[0]) + "' and IN (the standard input) are the same pipe"},
      {"render in.wav - --save-chunk /dev/stdout | cat", -1, ends[1],
       {{"IN", in, false}, {"OUT", "-", true}, {"--save-chunk", proc(ends[1]), true}},
       "--save-chunk '" + proc(ends[1]) + "' and OUT (the standard output) are the same pipe"},
      {"two PNGs into one pipe, one through a link", -1, ends[1],
       {{"OUT", "-", true, true}, {"snapshot", folder / "shot.png", true, true}},
       "snapshot '" + (folder / "shot.png") + "' and OUT (the standard output) are the same pipe"},
      {"a memfd twice", -1, -1, {{"OUT", fd(memory), true}, {"--save-chunk", proc(memoryAgain), true}},
       "--save-chunk '" + proc(memoryAgain) + "' and OUT '" + fd(memory) + "' are the same file"},
      {"a file without a name read and written", -1, -1, {{"IN", fd(removedAgain), false}, {"OUT", fd(removed), true}},
       "OUT '" + fd(removed) + "' and IN '" + fd(removedAgain) + "' are the same file"},
      {"a descriptor on IN's file", -1, -1, {{"IN", in, false}, {"OUT", proc(onIn), true}},
       "OUT '" + proc(onIn) + "' and IN '" + in + "' are the same file"},
      {"another pipe", ends[0], ends[1], {{"IN", "-", false}, {"OUT", fd(apart[1]), true}}, "no clash"},
      {"a descriptor not open", -1, -1, {{"IN", in, false}, {"OUT", fd(closed), true}}, "no clash"},
  };
  for (const Row& row : rows) {
    NamedFiles files;
    files.SetStandardStreams(row.input, row.output);
    Name(files, row.names);
    EXPECT_EQ(Said(files), row.says) << row.what;
  }
  for (int descriptor : {ends[0], ends[1], apart[0], apart[1], memory, memoryAgain, removed, removedAgain, onIn})
    close(descriptor);
  EXPECT_EQ(TempFolder::Read(in), "RIFF");
}

// What a command prints used to go to its standard output unless an output was "-" or a FIFO or
// device there; an output that was the standard output's file, or the error stream, took the
// program's lines among its bytes. They now go where no output is: with the standard output an
// output, the summary goes to the error stream; with the error stream an output, every line goes
// to the standard output; with both, the command is refused.
TEST(NamedFilesTest, TheProgramsLinesGoWhereNoOutputIs) {
  TempFolder folder;
  int standard[2], errors[2];
  ASSERT_EQ(pipe(standard), 0);
  ASSERT_EQ(pipe(errors), 0);
  const int errorsAgain = dup(errors[1]);
  const int file = open(folder.Write("out.wav", "").c_str(), O_WRONLY | O_CLOEXEC);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const auto fd = [](int descriptor) { return "/dev/fd/" + std::to_string(descriptor); };
  const struct {
    const char* what;
    std::vector<std::string> outputs;
    int output;  // the standard output
    const char* says;  // where the summary goes ("out", "err") and the lines that go to `err`, or the refusal
  } rows[] = {
      {"a file", {folder / "new.wav"}, standard[1], "out, err"},
      {"the standard output as -", {"-"}, standard[1], "err, err"},
      {"the standard output by its name", {folder / "new.wav", fd(standard[1])}, standard[1], "err, err"},
      {"the standard output's file by name", {folder / "out.wav"}, file, "err, err"},
      {"the error stream", {fd(errors[1])}, standard[1], "out, out"},
      {"the error stream's pipe by another descriptor", {fd(errorsAgain)}, standard[1], "out, out"},
      // What goes to the null device is gone: the lines stay where they were.
      {"the null device, the standard output too", {"/dev/null"}, null, "out, err"},
      {"both", {"-", fd(errors[1])}, standard[1],
       "the standard output and the error stream are both outputs, and the program's messages would go into one of "
       "them; leave one for the messages"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    NamedFiles files;
    files.SetStandardStreams(-1, row.output, errors[1]);
    for (const std::string& output : row.outputs) files.Output("OUT", output);
    std::ostringstream out, err;
    const tarvo::host::StreamKept kept(err);
    std::string said;
    try {
      std::ostream& summary = tarvo::host::RouteMessages(files, out, err);
      err << "line";
      said = std::string(&summary == &out ? "out" : "err") + ", " + (out.str() == "line" ? "out" : "err");
    } catch (const FileClash& clash) {
      said = clash.what();
    }
    EXPECT_EQ(said, row.says);
  }
  for (int descriptor : {standard[0], standard[1], errors[0], errors[1], errorsAgain, file, null}) close(descriptor);
}

// A picture output that was another user's link in a sticky folder anyone may write to used to be
// opened and read before the save refused it ("holds no PNG picture" for a text file the link led
// to). The check of what a picture replaces now asks the save first and opens nothing it refuses.
TEST(NamedFilesTest, APictureTheSaveRefusesIsNeverOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  TempFolder folder;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  const std::string shared = folder / "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string notes = folder.Write("notes.txt", "private notes");
  const std::string planted = shared + "/out.png";
  ASSERT_EQ(symlink(notes.c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), tarvo::test::kOtherUser, tarvo::test::kOtherGroup), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, notes.c_str(), IN_OPEN | IN_ACCESS), 0);
  EXPECT_EQ(Checked({{"OUT", planted, true, true}}), "no clash") << "the save's own refusal says why";
  EXPECT_NE(tarvo::host::Unwritable(planted).find("is another user's, in a sticky folder"), std::string::npos)
      << tarvo::host::Unwritable(planted);
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the file the link leads to was opened";
  close(watch);
  EXPECT_EQ(TempFolder::Read(notes), "private notes");
}

}  // namespace

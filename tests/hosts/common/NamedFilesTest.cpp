#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "NamedFiles.h"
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

std::string Checked(const std::vector<Named>& names) {
  NamedFiles files;
  for (const Named& named : names) {
    if (named.picture)
      files.Picture(named.role, named.name);
    else if (named.output)
      files.Output(named.role, named.name);
    else
      files.Input(named.role, named.name);
  }
  return Said(files);
}

// Names clash when they lead to one file: the same inode through links and other spellings of a
// path, or the same place for a file not made yet. Inputs may share a file; the standard streams
// and empty names clash with nothing. (Every case is refused before anything is read or written:
// the programs call the check first.)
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
      {"the standard streams", {{"IN", "-", false}, {"OUT", "-", true}, {"--pitch", "-", true}}, "no clash"},
      {"names not given", {{"IN", in, false}, {"--save-chunk", "", true}, {"--preset", "", false}}, "no clash"},
      {"a folder that is not there", {{"IN", in, false}, {"OUT", folder / "none/x.wav", true}}, "no clash"},
  };
  for (const Row& row : rows) EXPECT_EQ(Checked(row.names), row.says) << row.what;
  EXPECT_EQ(TempFolder::Read(in), "RIFF");
}

// "-" used to clash with nothing, so `render - in.wav < in.wav` replaced its own input and
// `render in.wav - >> in.wav` appended to it. A standard stream that is an ordinary file is that
// file now; a pipe or a device is still apart, and two outputs on the standard output are the
// program's to refuse.
TEST(NamedFilesTest, AStandardStreamThatIsAFileClashesAsThatFile) {
  TempFolder folder;
  const std::string in = folder.Write("in.wav", "RIFF");
  const std::string other = folder.Write("other.wav", "RIFF");
  const int file = open(in.c_str(), O_RDWR);
  const int null = open("/dev/null", O_RDWR);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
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
      {"two outputs on the standard output", null, file, {other, "-", "-"}, "no clash"},
      {"streams that are a pipe", pipeEnds[0], pipeEnds[1], {"-", "-"}, "no clash"},
      {"streams that are a device", null, null, {"-", "-"}, "no clash"},
      {"a file apart from the streams", file, file, {other, folder / "new.wav"}, "no clash"},
  };
  for (const Row& row : rows) {
    NamedFiles files;
    files.SetStandardStreams(row.input, row.output);
    files.Input("IN", row.names[0]);
    files.Output("OUT", row.names[1]);
    if (row.names.size() > 2) files.Output("--save-chunk", row.names[2]);
    EXPECT_EQ(Said(files), row.says) << row.what;
  }
  for (int descriptor : {file, null, pipeEnds[0], pipeEnds[1]}) close(descriptor);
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

}  // namespace

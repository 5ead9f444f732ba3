#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "NamedFiles.h"
#include "TempFolder.h"

using tarvo::host::FileClash;
using tarvo::host::NamedFiles;
using tarvo::test::TempFolder;

namespace {

struct Named {
  const char* role;
  std::string name;
  bool output;
  bool picture = false;
};

// "no clash", or the line a clash raises.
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
  try {
    files.Check();
  } catch (const FileClash& clash) {
    return clash.what();
  }
  return "no clash";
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

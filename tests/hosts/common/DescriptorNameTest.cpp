// The names of a program's own descriptors. OUT /dev/stdout, /dev/fd/N or /proc/self/fd/N used to
// be followed as a link: the text of /proc's link ("/x.wav (deleted)", "/memfd:take (deleted)")
// was taken for a file to make or replace. Such a name is now the descriptor it stands for,
// however it is reached, and every other name stands for none.
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DescriptorName.h"
#include "TempFolder.h"

using tarvo::host::DescriptorUnreadable;
using tarvo::host::DescriptorUnwritable;
using tarvo::host::NamedDescriptor;
using tarvo::test::TempFolder;

namespace {

TEST(DescriptorNameTest, ANameStandsForTheDescriptorItLeadsToAndNoOther) {
  TempFolder folder;
  const std::string pid = std::to_string(getpid());
  const std::string tid = std::to_string(syscall(SYS_gettid));
  ASSERT_EQ(symlink("/dev/stdout", (folder / "to-stdout").c_str()), 0);
  ASSERT_EQ(symlink("to-stdout", (folder / "to-link").c_str()), 0);
  std::string root;  // from the folder up to the root, as "../" for each folder on the way
  for (char c : folder.Path()) root += c == '/' ? "../" : "";
  ASSERT_EQ(symlink((root + "proc/self/fd/7").c_str(), (folder / "relative").c_str()), 0);
  ASSERT_EQ(symlink("/dev/fd", (folder / "fd-folder").c_str()), 0);
  ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);
  const struct {
    std::string name;
    int descriptor;
  } rows[] = {
      {"/dev/stdin", 0},
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/fd/7", 7},  // open or not
      {"/proc/self/fd/12", 12},
      {"/proc/thread-self/fd/5", 5},
      {"/proc/" + pid + "/fd/5", 5},
      {"/proc/" + pid + "/task/" + tid + "/fd/5", 5},
      {"//dev/./fd/../fd//3/", 3},
      {folder / "to-stdout", 1},
      {folder / "to-link", 1},
      {folder / "relative", 7},
      {folder / "fd-folder/4", 4},
      // Not a descriptor of this process.
      {"-", -1},
      {"", -1},
      {folder / "out.wav", -1},
      {folder / "missing/out.wav", -1},
      {folder / "loop", -1},
      {"/proc/1/fd/1", getpid() == 1 ? 1 : -1},
      {"/proc/self/fdinfo/1", -1},
      {"/proc/self/fd", -1},
      {"/dev/fd/x", -1},
      {"/dev/fd/1/x.wav", -1},
  };
  for (const auto& row : rows) EXPECT_EQ(NamedDescriptor(row.name), row.descriptor) << row.name;
  // A relative name, from the current folder.
  char current[4096];
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  EXPECT_EQ(NamedDescriptor("to-stdout"), 1);
  EXPECT_EQ(NamedDescriptor(root + "dev/fd/9"), 9);
  ASSERT_EQ(chdir(("/proc/" + pid).c_str()), 0);
  EXPECT_EQ(NamedDescriptor("fd/6"), 6);
  ASSERT_EQ(chdir(current), 0);
}

TEST(DescriptorNameTest, ADescriptorNotOpenOrOpenTheOtherWayIsSaidSo) {
  TempFolder folder;
  const std::string file = folder.Write("file", "bytes");
  const int reading = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const int writing = open(file.c_str(), O_WRONLY | O_CLOEXEC);
  const int both = open(file.c_str(), O_RDWR | O_CLOEXEC);
  const int path = open(file.c_str(), O_PATH | O_CLOEXEC);
  const int closed = dup(both);
  close(closed);
  const auto n = [](int descriptor) { return "descriptor " + std::to_string(descriptor); };
  EXPECT_EQ(DescriptorUnwritable(reading), n(reading) + " is not open for writing");
  EXPECT_EQ(DescriptorUnwritable(writing), "");
  EXPECT_EQ(DescriptorUnwritable(both), "");
  EXPECT_EQ(DescriptorUnwritable(path), n(path) + " is not open for writing");
  EXPECT_EQ(DescriptorUnwritable(closed), n(closed) + " is not open");
  EXPECT_EQ(DescriptorUnreadable(reading), "");
  EXPECT_EQ(DescriptorUnreadable(writing), n(writing) + " is not open for reading");
  EXPECT_EQ(DescriptorUnreadable(both), "");
  EXPECT_EQ(DescriptorUnreadable(closed), n(closed) + " is not open");
  for (int descriptor : {reading, writing, both, path}) close(descriptor);
}

}  // namespace

// The one walk of a name (posix/PathWalk.h): how it ends, for every kind of name the programs are
// given, so that the same-file check, the descriptor test and the save each take one answer.
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "TempFolder.h"
#include "posix/PathWalk.h"

using posix::PathEnd;
using posix::PathKind;
using posix::ReplaceError;
using tarvo::test::TempFolder;

namespace {
namespace walk {

// PathKind's names, in its order.
const char* const kKindNames[] = {"refused", "nothing",    "file",        "stream",
                                  "folder",  "other",      "descriptor",  "process link"};
const char* KindName(PathKind kind) { return kKindNames[int(kind)]; }

// How the walk of `name` ended: its kind, and the descriptor's number for a descriptor.
std::string Ended(const std::string& name) {
  const PathEnd end = posix::WalkPath(name);
  return std::string(KindName(end.kind)) + (end.kind == PathKind::kDescriptor ? " " + std::to_string(end.descriptor) : "");
}

// The names of a program's own descriptors used to be found by a resolver of their own
// (lstat/readlink), the same-file check by another (stat/realpath) and the save by the walk, each
// with its own bound on links, and they answered differently: a name longer than a path the system
// takes was no file to the check, /proc/self/cwd/x was a descriptor to the save. Now one walk says
// how every name ends: this process's descriptor N (open or not, however it is reached), another
// of /proc's links, a file, a stream, a folder, nothing yet, or refused; /proc's links with names
// after them are the folders the process holds. Names the system has no descriptor by
// ("/dev/fd/001", "/dev/fd/01") and a descriptor written as a folder ("/proc/self/fd/1/.") used to
// be descriptor 1 too, and a render went to the standard output; now they end as the system takes
// them: at nothing, and at the folder the descriptor holds, or none.
TEST(PathWalkTest, AWalkSaysHowEveryKindOfNameEnds) {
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
  const std::string file = folder.Write("file.wav", "RIFF");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  const int heldFolder = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(heldFolder, 0);
  const std::string held = std::to_string(heldFolder);
  const int otherProcessFolder = open("/proc/1/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool otherProcessSeen = otherProcessFolder >= 0;
  if (otherProcessSeen) close(otherProcessFolder);
  std::string longer = folder.Path() + "/";  // longer than a path the system takes
  for (int i = 0; i < 2100; ++i) longer += "./";
  const struct {
    std::string name;
    std::string ended;
  } rows[] = {
      {"/dev/stdin", "descriptor 0"},
      {"/dev/stdout", "descriptor 1"},
      {"/dev/stderr", "descriptor 2"},
      {"/dev/fd/7", "descriptor 7"},  // open or not
      {"/proc/self/fd/12", "descriptor 12"},
      {"/proc/thread-self/fd/5", "descriptor 5"},
      {"/proc/" + pid + "/fd/5", "descriptor 5"},
      {"/proc/" + pid + "/task/" + tid + "/fd/5", "descriptor 5"},
      {"//dev/./fd/../fd//3", "descriptor 3"},
      {folder / "to-stdout", "descriptor 1"},
      {folder / "to-link", "descriptor 1"},
      {folder / "relative", "descriptor 7"},
      {folder / "fd-folder/4", "descriptor 4"},
      // Not a descriptor of this process.
      {"", "refused"},
      {file, "file"},
      {longer + "file.wav", "file"},
      {folder / "fifo", "stream"},
      {"/dev/null", "stream"},
      {folder / "out.wav", "nothing"},
      {folder / "missing/out.wav", "refused"},
      {folder / "loop", "refused"},
      // Another process's link, as far as the system lets this one see it: a user's test may not
      // enter the descriptor folder of root's first process, and the walk refuses what it cannot.
      {"/proc/1/fd/1", getpid() == 1      ? "descriptor 1"
                       : otherProcessSeen ? "process link"
                                          : "refused"},
      {"/proc/self/exe", "process link"},
      {"/proc/self/fdinfo/1", "file"},
      {"/proc/self/fd", "folder"},
      {"/proc/self/cwd", "process link"},
      {"/proc/self/cwd/", "folder"},
      {"/dev/fd/x", "nothing"},
      {"/dev/fd/1/x.wav", "refused"},  // the standard output is no folder
      {"/dev/fd/001", "nothing"},
      {"/dev/fd/01", "nothing"},
      {"/proc/self/fd/0" + held, "nothing"},
      {"/proc/self/fd/1/.", "refused"},
      {"/dev/fd/1/", "refused"},
      {"/dev/fd/" + held + "/", "folder"},
      {"/proc/self/fd/" + held + "/.", "folder"},
      {"/dev/fd/" + held + "/file.wav", "file"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Ended(row.name), row.ended) << (row.name.size() > 100 ? row.name.substr(0, 100) : row.name);
  // A relative name, from the current folder.
  char current[4096];
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  EXPECT_EQ(Ended("to-stdout"), "descriptor 1");
  EXPECT_EQ(Ended(root + "dev/fd/9"), "descriptor 9");
  // The current folder through /proc's link to it: the file in it.
  const PathEnd inCurrent = posix::WalkPath("/proc/self/cwd/file.wav");
  EXPECT_EQ(KindName(inCurrent.kind), std::string("file"));
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(inCurrent.status.st_ino, status.st_ino);
  ASSERT_EQ(chdir(("/proc/" + pid).c_str()), 0);
  EXPECT_EQ(Ended("fd/6"), "descriptor 6");
  ASSERT_EQ(chdir("fd"), 0);
  EXPECT_EQ(Ended("6"), "descriptor 6");
  ASSERT_EQ(chdir(current), 0);
  close(heldFolder);
}

// A name that stands for a folder whatever follows it (a tool's folder of keys or pictures) is
// walked as a folder: /proc's links at its end, and the user's links to them, are the folders the
// process holds, as they are with names after them; anything else that is no folder is refused.
TEST(PathWalkTest, AFolderWalkTakesTheProcessLinksAtItsEndForTheFoldersTheyHold) {
  TempFolder folder;
  const int heldFolder = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(heldFolder, 0);
  const std::string held = "/dev/fd/" + std::to_string(heldFolder);
  ASSERT_EQ(symlink(held.c_str(), (folder / "to-held").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/cwd", (folder / "to-current").c_str()), 0);
  folder.Write("file.wav", "RIFF");
  struct stat own {}, current {};
  ASSERT_EQ(stat(folder.Path().c_str(), &own), 0);
  ASSERT_EQ(stat(".", &current), 0);
  const struct {
    std::string name;
    const char* ended;
    const struct stat* is;  // the folder it ends at
  } rows[] = {
      {folder.Path(), "folder", &own},
      {held, "folder", &own},
      {held + "/", "folder", &own},
      {folder / "to-held", "folder", &own},
      {"/proc/self/cwd", "folder", &current},
      {folder / "to-current", "folder", &current},
      {folder / "file.wav", "refused", nullptr},
      {folder / "missing", "refused", nullptr},
      {"/dev/fd/999", "refused", nullptr},
      {"", "refused", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const PathEnd end = posix::WalkFolder(row.name);
    EXPECT_EQ(KindName(end.kind), std::string(row.ended));
    if (row.is) {
      EXPECT_TRUE(posix::SameFile(end.status, *row.is));
    }
  }
  close(heldFolder);
}

// What a descriptor of this process holds is told by the walk that found it, through the
// descriptor folder it walked: the system's text for it, whose own walk leads to the very file the
// descriptor holds. The same-file check used to ask for it again by the descriptor's whole path.
TEST(PathWalkTest, ADescriptorsWalkReadsWhatItHoldsThroughTheDescriptorFolder) {
  TempFolder folder;
  const std::string file = folder.Write("held.wav", "RIFF");
  const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);

  const PathEnd ofFile = posix::WalkPath("/dev/fd/" + std::to_string(held));
  ASSERT_EQ(ofFile.kind, PathKind::kDescriptor);
  const PathEnd again = posix::WalkPath(ofFile.held);
  struct stat status {};
  ASSERT_EQ(fstat(held, &status), 0);
  EXPECT_EQ(again.kind, PathKind::kFile) << ofFile.held;
  EXPECT_EQ(again.status.st_ino, status.st_ino) << ofFile.held;
  EXPECT_EQ(posix::WalkPath("/proc/self/fd/" + std::to_string(ends[0])).held.rfind("pipe:[", 0), 0u);
  close(held);
  close(ends[0]);
  close(ends[1]);
  // Closed now: nothing is held, and no text is read for it.
  const PathEnd closed = posix::WalkPath("/dev/fd/" + std::to_string(held));
  EXPECT_EQ(closed.kind, PathKind::kDescriptor);
  EXPECT_EQ(closed.held, "");
}

// Another user's link in a sticky folder anyone may write to used to be followed to a descriptor
// by the programs' own resolver before the save's walk held it to the sticky-folder rule: a save to
// it wrote into the saver's standard output, error stream or descriptor 3. The walk holds every
// link to the rule first, wherever it leads: refused, naming the link; the saver's own link there
// still leads to its descriptor.
TEST(PathWalkTest, AnotherUsersLinkToADescriptorInAStickyFolderIsRefusedLikeAnyPlantedLink) {
  if (!tarvo::test::MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs root";
  TempFolder folder;
  const std::string shared = folder / "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const struct {
    const char* link;
    const char* to;
    uid_t owner;
    std::string ended;
  } rows[] = {
      {"out.wav", "/dev/stdout", tarvo::test::kOtherUser, "refused"},
      {"o3.wav", "/proc/self/fd/3", tarvo::test::kOtherUser, "refused"},
      {"c.chunk", "/dev/stderr", tarvo::test::kOtherUser, "refused"},
      {"f.wav", "/dev/null", tarvo::test::kOtherUser, "refused"},
      {"mine.wav", "/dev/stdout", geteuid(), "descriptor 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.link);
    const std::string link = shared + "/" + row.link;
    ASSERT_EQ(symlink(row.to, link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), row.owner, row.owner), 0);
    const PathEnd end = posix::WalkPath(link);
    EXPECT_EQ(Ended(link), row.ended);
    if (end.kind == PathKind::kRefused) {
      EXPECT_EQ(end.failure.error, ReplaceError::kPlantedLink);
      EXPECT_EQ(end.path, link);
    }
  }
}

}  // namespace walk
}  // namespace

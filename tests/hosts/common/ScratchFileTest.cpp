// The picture a host program draws through a scratch file (a snapshot, the editor's PNG). The
// scratch file used to be made in /tmp whatever TMPDIR said, and was left there when drawing
// raised. Now it is made under TMPDIR and is gone however the drawing ends, and the picture's
// output is written only from a drawing that succeeded.
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileAttributes.h"
#include "OutputFile.h"
#include "ScratchFile.h"
#include "TempFolder.h"

using tarvo::host::OutputFile;
using tarvo::host::ScratchFile;
using tarvo::host::WriteDrawnPicture;
using tarvo::test::MayLockFiles;
using tarvo::test::SetLockFlags;
using tarvo::test::StatusOfForkedTest;
using tarvo::test::TempFolder;

namespace {

const std::string kPNG = std::string("\x89PNG\r\n\x1A\n", 8) + "picture";

bool Drawn(const std::string& path) { return bool(std::ofstream(path, std::ios::binary) << kPNG); }

// Where the file a scratch path names lies: the path itself, or for the name of a descriptor, the
// system's account of its file ("FOLDER/#12 (deleted)" for one with no name).
std::string WhereItLies(const std::string& path) {
  if (path.rfind("/proc/self/fd/", 0) != 0) return path;
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, size_t(length)) : std::string();
}

TEST(ScratchFileTest, APictureIsDrawnUnderTMPDIRAndTheScratchFileIsGoneHoweverTheDrawingEnds) {
  const auto drawn = Drawn;
  const struct {
    const char* what;
    std::function<bool(const std::string&)> draw;
    std::string tmpdir;  // TMPDIR, a name inside the test's folder; empty: the folder itself
    std::string says;    // the failure, <OUT> and <TMPDIR> standing for their paths; empty: written
  } rows[] = {
      {"drawn", drawn, "", ""},
      // What the drawing itself raises passes on as it is.
      {"drawing raises", [](const std::string&) -> bool { throw std::runtime_error("the view failed"); }, "",
       "the view failed"},
      {"drawing fails", [](const std::string&) { return false; }, "",
       "cannot write '<OUT>': the window could not be drawn"},
      {"nothing drawn", [](const std::string&) { return true; }, "",
       "cannot write '<OUT>': the window could not be drawn"},
      {"TMPDIR names no folder", drawn, "gone",
       "cannot write '<OUT>': no temporary file in '<TMPDIR>': No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;  // TMPDIR while it exists
    const std::string tmpdir = row.tmpdir.empty() ? folder.Path() : folder / row.tmpdir;
    setenv("TMPDIR", tmpdir.c_str(), 1);
    const std::string out = folder / "shot.png";
    std::string scratch, said;
    std::ostringstream standardOutput;
    try {
      OutputFile output(out, standardOutput);
      WriteDrawnPicture(output, [&](const std::string& path) {
        scratch = WhereItLies(path);
        EXPECT_TRUE(TempFolder::Exists(path));
        return row.draw(path);
      });
    } catch (const std::runtime_error& e) {
      said = e.what();
    }
    if (row.says.empty()) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(TempFolder::Read(out), kPNG);
      EXPECT_EQ(scratch.rfind(folder.Path() + "/", 0), 0u) << scratch;
      EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{"shot.png"}) << "no scratch file left";
      continue;
    }
    std::string says = row.says;
    for (const auto& named : {std::make_pair(std::string("<OUT>"), out), std::make_pair(std::string("<TMPDIR>"), tmpdir)})
      if (says.find(named.first) != std::string::npos) says.replace(says.find(named.first), named.first.size(), named.second);
    EXPECT_EQ(said, says);
    EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{}) << "no scratch file and no picture";
  }
}

// An append-only TMPDIR (chattr +a) used to keep every scratch file made in it, none of which
// could go again: the room check before a script (tarvo-check-*, 4 MiB), each picture drawn
// (tarvo-picture-*) and each piped input copied to be read (cantorel-input-*). Scratch files have
// no name now, and nothing is left there. Where a file with no name cannot be drawn through (no
// /proc to name its descriptor by, here a copy of the test without one), a named scratch file is
// refused in such a folder, before anything is made there.
TEST(ScratchFileTest, AnAppendOnlyTemporaryFolderIsLeftWithNothing) {
  if (!MayLockFiles()) GTEST_SKIP() << "no file can be made append-only here (a file system without the flag, or no "
                                       "CAP_LINUX_IMMUTABLE)";
  TempFolder folder;  // TMPDIR as it was, again when it goes
  const std::string scratch = folder / "tmp";
  ASSERT_EQ(mkdir(scratch.c_str(), 0700), 0);
  ASSERT_TRUE(SetLockFlags(scratch, true, false));
  setenv("TMPDIR", scratch.c_str(), 1);
  std::ostringstream standardOutput;
  EXPECT_NO_THROW(ScratchFile::CheckFolder());
  OutputFile output(folder / "shot.png", standardOutput);
  WriteDrawnPicture(output, Drawn);
  const int copy = ScratchFile::Nameless("cantorel-input");
  ASSERT_GE(copy, 0);
  EXPECT_EQ(write(copy, "bytes", 5), 5);
  close(copy);
  EXPECT_EQ(TempFolder::Entries(scratch), std::set<std::string>{});
  EXPECT_EQ(TempFolder::Read(folder / "shot.png"), kPNG);

  const int status = StatusOfForkedTest([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tarvo-test", "/proc", "tmpfs", 0, nullptr) != 0)
      _exit(2);
    try {
      ScratchFile named("tarvo-picture");
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()) == "no temporary file in '" + scratch +
                                       "': the folder is append-only, and a file made there could not go again")
        return;
    }
    throw std::runtime_error("a named scratch file was made in an append-only folder");
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
    SetLockFlags(scratch, false, false);
    GTEST_SKIP() << "no mount namespace of its own for a copy of the test without /proc";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(TempFolder::Entries(scratch), std::set<std::string>{});
  SetLockFlags(scratch, false, false);
}

// TMPDIR through another user's link planted in a sticky folder used to be followed by the system:
// the pictures drawn and the piped inputs copied went into the folder of that user's choosing. Now
// the temporary folder is walked once, and scratch files are made through the walk's descriptor of
// it: such a link is refused in the walk's words, and nothing is made where it leads.
TEST(ScratchFileTest, ATemporaryFolderBehindAnotherUsersPlantedLinkIsRefused) {
  if (!tarvo::test::MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs root";
  TempFolder folder;  // TMPDIR as it was, again when it goes
  const std::string shared = folder / "tmp", theirs = folder / "theirs";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(mkdir(theirs.c_str(), 0777), 0);
  ASSERT_EQ(symlink(theirs.c_str(), (shared + "/scratch").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/scratch").c_str(), tarvo::test::kOtherUser, tarvo::test::kOtherGroup), 0);
  setenv("TMPDIR", (shared + "/scratch").c_str(), 1);
  const std::string refused = "no temporary file in '" + shared + "/scratch': the symbolic link '" + shared +
                              "/scratch' is another user's, in a sticky folder that anyone may write to; it is not "
                              "followed";
  const std::pair<const char*, std::function<void()>> makers[] = {
      {"a picture's", [] { ScratchFile picture("tarvo-picture"); }},
      {"a piped input's", [] { close(ScratchFile::Nameless("cantorel-input")); }},
      {"the room check's", [] { ScratchFile::CheckFolder(); }},
  };
  for (const auto& maker : makers) {
    SCOPED_TRACE(maker.first);
    try {
      maker.second();
      ADD_FAILURE() << "made";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), refused);
    }
  }
  EXPECT_EQ(TempFolder::Entries(theirs), std::set<std::string>{});
}

}  // namespace

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FifoReader.h"
#include "FileAttributes.h"
#include "NamedFiles.h"
#include "OutputFile.h"
#include "TempFolder.h"
#include "TestMounts.h"

using tarvo::host::OutputFile;
using namespace tarvo::test;

namespace {

std::set<std::string> Entries(const std::string& folder) { return TempFolder::Entries(folder); }

mode_t KindOf(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

std::string Committed(const std::string& name, const std::string& bytes, std::ostream& standardOutput) {
  OutputFile output(name, standardOutput);
  output.Write(bytes.data(), bytes.size());
  output.Commit();
  return name;
}

class OutputFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::ostringstream standardOutput;
};

TEST_F(OutputFileTest, AnOrdinaryFileIsReplacedWholeOnlyAtCommitAndKeepsItsPermissions) {
  const std::string path = folder.Write("out.wav", "old");
  chmod(path.c_str(), 0640);
  {
    OutputFile output(path, standardOutput);
    EXPECT_FALSE(output.IsStream());
    output.Write("new bytes", 9);
    EXPECT_EQ(TempFolder::Read(path), "old") << "nothing shows before Commit";
    output.Commit();
  }
  EXPECT_EQ(TempFolder::Read(path), "new bytes");
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"out.wav"});

  {
    OutputFile abandoned(path, standardOutput);
    abandoned.Write("half", 4);
  }
  EXPECT_EQ(TempFolder::Read(path), "new bytes") << "an output never committed leaves the file as it was";
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"out.wav"}) << "and no temporary file";

  Committed(folder / "fresh.wav", "made", standardOutput);
  EXPECT_EQ(TempFolder::Read(folder / "fresh.wav"), "made");
}

// A link at the output used to be replaced by an ordinary file, its target left as it was. Now
// the end of the link (through links, relative or not) is replaced in its own folder, and every
// link stays a link.
TEST_F(OutputFileTest, ALinkIsFollowedAndItsTargetReplacedInItsOwnFolder) {
  ASSERT_EQ(mkdir((folder / "real").c_str(), 0755), 0);
  folder.Write("real/take.wav", "old");
  ASSERT_EQ(symlink("real/take.wav", (folder / "relative").c_str()), 0);
  ASSERT_EQ(symlink((folder / "relative").c_str(), (folder / "absolute").c_str()), 0);
  ASSERT_EQ(symlink("real/new.wav", (folder / "dangling").c_str()), 0);

  Committed(folder / "absolute", "through two links", standardOutput);
  EXPECT_EQ(TempFolder::Read(folder / "real/take.wav"), "through two links");
  Committed(folder / "dangling", "a new target", standardOutput);
  EXPECT_EQ(TempFolder::Read(folder / "real/new.wav"), "a new target");
  for (const char* link : {"relative", "absolute", "dangling"}) EXPECT_EQ(KindOf(folder / link), S_IFLNK) << link;
  EXPECT_EQ(Entries(folder / "real"), (std::set<std::string>{"take.wav", "new.wav"}));
}

// A FIFO or a device at the output used to be replaced by an ordinary file (as root, the machine's
// /dev/null). Now it is opened where it is and written through as the bytes come.
TEST_F(OutputFileTest, AFifoOrACharacterDeviceIsWrittenThroughAndStaysWhatItWas) {
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string bytes(200000, '\0');  // more than a pipe holds: the reader must drain it as it comes
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  FifoReader reader(fifo);
  {
    OutputFile output(fifo, standardOutput);
    EXPECT_TRUE(output.IsStream());
    output.Write(bytes.data(), bytes.size());
    output.Commit();
  }
  EXPECT_EQ(reader.Finish(), bytes);
  EXPECT_EQ(KindOf(fifo), S_IFIFO);

  // A null device of the test's own: the machine's is left alone whatever happens here.
  const std::string device = folder / "null";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device nodes may be made here";
  Committed(device, "into nothing", standardOutput);
  EXPECT_EQ(KindOf(device), S_IFCHR);
  EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"fifo", "null"}));
}

// A FIFO output used to be found by the walk and then opened again by its path (so did the
// preferences), without O_NOFOLLOW: whatever had the name by then was written, a link followed.
// Now the output opens the FIFO through the folder its one walk found it in, never through a link:
// one put in its place after the walk (a link to a file, another FIFO) is refused, and the file
// gets nothing.
TEST_F(OutputFileTest, AFifoIsOpenedThroughTheFolderItsWalkFoundItInAndNeverThroughALink) {
  const std::string fifo = folder / "take.fifo";
  const std::string victim = folder.Write("victim.wav", "victim");
  int reader = -1;  // of the other FIFO: an output opened there is not waited on
  const struct {
    const char* what;
    std::function<void()> swap;
  } rows[] = {
      {"a link to a file", [&] { ASSERT_EQ(symlink(victim.c_str(), fifo.c_str()), 0); }},
      {"another FIFO",
       [&] {
         ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
         reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    tarvo::host::NamedFiles files;
    files.Output("OUT", fifo);
    files.Check();
    ASSERT_EQ(rename(fifo.c_str(), (folder / "walked.fifo").c_str()), 0);
    row.swap();
    try {
      OutputFile output(fifo, files.Walked(fifo), standardOutput);
      ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot write '" + fifo + "': another file has the name by now");
    }
    EXPECT_EQ(TempFolder::Read(victim), "victim");
    EXPECT_EQ(KindOf(folder / "walked.fifo"), S_IFIFO);
    std::remove(fifo.c_str());
    std::remove((folder / "walked.fifo").c_str());
  }
  close(reader);
}

// /proc/self/cwd/out2.wav used to be refused as "a name of a descriptor (the system's link
// '/proc/N/cwd')". One of /proc's links with names after it is now the folder the process holds,
// the current folder here, where the file is saved; such a link at the end of a name is no file's
// name, and is said to be what it is.
TEST_F(OutputFileTest, ALinkOfTheSystemsToAFolderTheProcessHoldsIsThatFolder) {
  char current[4096];
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  std::string refused;
  try {
    Committed("/proc/self/cwd/out2.wav", "RIFF", standardOutput);
    OutputFile output("/proc/self/exe", standardOutput);
  } catch (const std::runtime_error& e) {
    refused = e.what();
  }
  ASSERT_EQ(chdir(current), 0);
  EXPECT_EQ(TempFolder::Read(folder / "out2.wav"), "RIFF");
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"out2.wav"});
  EXPECT_EQ(refused, "cannot write '/proc/self/exe': '/proc/self/exe' leads to the system's link '/proc/" +
                         std::to_string(getpid()) + "/exe' to what a process holds, not to a file's name: a saved "
                         "file is written by its name");
}

// A stream used to be gathered whole in memory until Commit (228 MB for ten minutes of stereo);
// now its bytes go out as they come.
TEST_F(OutputFileTest, TheNameDashIsTheStandardOutputWrittenAsTheBytesCome) {
  OutputFile output("-", standardOutput);
  EXPECT_TRUE(output.IsStandardOutput());
  output.Write("RIFF", 4);
  EXPECT_EQ(standardOutput.str(), "RIFF");
  output.Write("WAVE", 4);
  output.Commit();
  EXPECT_EQ(standardOutput.str(), "RIFFWAVE");
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{});
}

// What cannot be written is refused when the output is opened, before any work for it is done.
TEST_F(OutputFileTest, WhatCannotBeWrittenIsRefusedWhenOpened) {
  const std::string fds = "/proc/" + std::to_string(getpid()) + "/fd", missing = std::strerror(ENOENT);
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  folder.Write("file", "x");
  ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);
  const struct {
    std::string name;
    std::string says;
  } cases[] = {
      {folder / "folder", "cannot write '" + folder / "folder" + "': a folder has that name"},
      {folder / "missing/out.wav", "cannot write '" + folder / "missing/out.wav" + "': there is no folder '" +
                                       folder / "missing" + "'"},
      {folder / "file/out.wav", "cannot write '" + folder / "file/out.wav" + "': there is no folder '" +
                                    folder / "file" + "'"},
      {folder / "loop", "cannot write '" + folder / "loop" + "': the file's symbolic links lead round in a loop"},
      {"", "cannot write '': no file is named"},
      // Names the system has no descriptor by, which used to write the standard output: no
      // descriptor "001" (nor a file made in a descriptor folder), no folder that descriptor 1 holds.
      {"/dev/fd/001", "cannot write '/dev/fd/001': the folder '" + fds + "' takes no new file (" + missing + ")"},
      {"/dev/fd/01", "cannot write '/dev/fd/01': the folder '" + fds + "' takes no new file (" + missing + ")"},
      {"/proc/self/fd/1/.", "cannot write '/proc/self/fd/1/.': there is no folder '" + fds + "/1'"},
  };
  const std::set<std::string> before = Entries(folder.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      OutputFile output(c.name, standardOutput);
      ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.says);
    }
    EXPECT_EQ(Entries(folder.Path()), before);
  }
}

// A writable OUT in a folder that takes no new file used to be refused with the bare "Permission
// denied", as if the file itself were the reason. The message now names the folder. Permissions
// do not bind root, whom a folder of the kernel's refuses a new file all the same.
TEST_F(OutputFileTest, AWritableFileInAFolderThatTakesNoNewFileIsRefusedForItsFolder) {
  std::string folderPath = folder / "locked";
  std::string target = folderPath + "/out.wav";
  if (geteuid() == 0) {
    folderPath = "/sys/kernel";
    target = "/sys/kernel/profiling";
    if (access(target.c_str(), W_OK) != 0) GTEST_SKIP() << target << " is not writable here";
  } else {
    ASSERT_EQ(mkdir(folderPath.c_str(), 0755), 0);
    folder.Write("locked/out.wav", "old");
    ASSERT_EQ(chmod(folderPath.c_str(), 0555), 0);
  }
  std::string said;
  try {
    OutputFile output(target, standardOutput);
  } catch (const std::runtime_error& e) {
    said = e.what();
  }
  EXPECT_EQ(said, "cannot write '" + target + "': the folder '" + folderPath +
                      "' takes no new file (permission denied), and a file is replaced through a new one made "
                      "beside it");
  if (geteuid() != 0) {
    EXPECT_EQ(TempFolder::Read(target), "old");
    chmod(folderPath.c_str(), 0755);
  }
}

// An output named in Latin-1 ("caf\xe9.wav") used to be refused with "the file has no place to be
// saved in": the save's new file took its name through UTF-16. A name is bytes now.
TEST_F(OutputFileTest, ANameThatIsNotUtf8IsWrittenNewAndOverItself) {
  const std::string name = folder / "caf\xe9.wav";
  for (const std::string bytes : {"RIFF", "RIFF again"}) {
    EXPECT_EQ(TempFolder::Read(Committed(name, bytes, standardOutput)), bytes);
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"caf\xe9.wav"});
  }
}

// A file that is a mount point, another user's file in a sticky folder and an append-only file
// used to pass every check: a render ran to its end and then failed with "file move operation
// failed"; another user's link in a sticky folder anyone may write to used to choose the file
// replaced. Each is now refused when the output is opened, saying why, and stays as it was.
TEST_F(OutputFileTest, WhatTheSaveWouldRefuseAtItsEndIsRefusedWhenOpened) {
  const std::string target = folder / "out.wav";
  const std::string planted = folder / "shared/out.wav";
  const struct {
    const char* what;
    std::function<bool()> make;  // false: not here (no mount, no other user, no flags)
    bool asAnotherUser;
    std::string name;  // the output's name: the target when empty
    std::string says;
  } cases[] = {
      {"a mount point",
       [&] { return tarvo::test::MountFileOver(folder.Write("mounted.wav", "mounted"), target); }, false, "",
       "the file is a mount point: nothing can take its place"},
      {"another user's file in a sticky folder",
       [&] { return chmod(folder.Path().c_str(), 01777) == 0 && chmod(target.c_str(), 0666) == 0; }, true, "",
       "the file is another user's, in a folder that lets only a file's owner replace it"},
      {"another user's link in a sticky folder anyone may write to",
       [&] {
         return mkdir((folder / "shared").c_str(), 01777) == 0 && chmod((folder / "shared").c_str(), 01777) == 0 &&
                symlink(target.c_str(), planted.c_str()) == 0 && lchown(planted.c_str(), 4321, 4321) == 0;
       },
       false, planted,
       "the symbolic link '" + planted + "' is another user's, in a sticky folder that anyone may write to; it is "
       "not followed"},
      {"an append-only file", [&] { return tarvo::test::SetLockFlags(target, true, false); }, false, "",
       "the file is append-only (chattr +a): nothing can take its place"},
      {"a file in an append-only folder", [&] { return tarvo::test::SetLockFlags(folder.Path(), true, false); }, false,
       "",
       "the folder '" + folder.Path() + "' is append-only (chattr +a): a file is saved through a new one made beside "
       "it, which could then neither take its name nor go again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("out.wav", "old");
    if ((c.asAnotherUser && !tarvo::test::MayActAsAnotherUser()) || !c.make()) {
      std::printf("  (not run here: %s)\n", c.what);
      std::remove(planted.c_str());
      continue;
    }
    const std::string name = c.name.empty() ? target : c.name;
    const std::set<std::string> before = Entries(folder.Path());
    std::string said;
    const auto open = [&] {
      try {
        OutputFile output(name, standardOutput);
      } catch (const std::runtime_error& e) {
        said = e.what();
      }
      if (said != "cannot write '" + name + "': " + c.says) throw std::runtime_error(said);
    };
    if (c.asAnotherUser) {
      const int status = tarvo::test::StatusAsAnotherUser(open);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_NO_THROW(open()) << said;
    }
    EXPECT_EQ(Entries(folder.Path()), before);
    tarvo::test::Unmount(target);
    tarvo::test::SetLockFlags(target, false, false);
    tarvo::test::SetLockFlags(folder.Path(), false, false);
    EXPECT_EQ(TempFolder::Read(target), "old");
    chmod(folder.Path().c_str(), 0700);
    for (const std::string& left : {folder / "mounted.wav", planted, folder / "shared"}) std::remove(left.c_str());
  }
}

// An output with other names (hard links) used to be refused, where a save replaces the name. Now
// the name gets the new file and the other name keeps the earlier bytes.
TEST_F(OutputFileTest, AFileWithOtherNamesIsWrittenUnderTheNameGivenAndTheOtherKeepsItsBytes) {
  const std::string target = folder.Write("out.wav", "old");
  ASSERT_EQ(link(target.c_str(), (folder / "other name.wav").c_str()), 0);
  Committed(target, "new", standardOutput);
  EXPECT_EQ(TempFolder::Read(target), "new");
  EXPECT_EQ(TempFolder::Read(folder / "other name.wav"), "old");
  EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"out.wav", "other name.wav"}));
}

// The process's standard output on `descriptor` for the object's life, then back on its own.
class StandardOutputOn {
 public:
  explicit StandardOutputOn(int descriptor) : saved(dup(STDOUT_FILENO)) {
    moved = saved >= 0 && dup2(descriptor, STDOUT_FILENO) == STDOUT_FILENO;
  }
  ~StandardOutputOn() {
    if (saved < 0) return;
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  StandardOutputOn(const StandardOutputOn&) = delete;
  StandardOutputOn& operator=(const StandardOutputOn&) = delete;
  bool moved = false;

 private:
  int saved;
};

// /dev/stdout, /dev/fd/N and a shell's >(...) (/proc/self/fd/N) of a pipe used to be refused ("the
// folder '/proc/self/fd' takes no new file"): the link's text, "pipe:[N]", names no file. Now a
// name that leads to a pipe or a device is written through it as the bytes come, as "-" is, and the
// output knows when that is the standard output itself.
TEST_F(OutputFileTest, ALinkOfTheSystemsToAPipeTheProgramHoldsIsWrittenThroughIt) {
  tarvo::test::Pipe pipe;
  for (const std::string& name :
       {"/proc/self/fd/" + std::to_string(pipe.write), "/dev/fd/" + std::to_string(pipe.write)}) {
    SCOPED_TRACE(name);
    {
      OutputFile output(name, standardOutput);
      EXPECT_TRUE(output.IsStream());
      EXPECT_FALSE(output.IsStandardOutput());
      EXPECT_FALSE(output.IsOnStandardOutput());
      output.Write("RIFF", 4);
      output.Commit();
    }
    char bytes[4] = {};
    ASSERT_EQ(::read(pipe.read, bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
  }
  // The standard output itself, whatever it is here: the test's own.
  bool onStandardOutput = false;
  {
    StandardOutputOn redirected(pipe.write);
    ASSERT_TRUE(redirected.moved);
    OutputFile output("/dev/stdout", standardOutput);
    onStandardOutput = output.IsOnStandardOutput();
    output.Write("WAVE", 4);
    output.Commit();
  }
  EXPECT_TRUE(onStandardOutput);
  char bytes[4] = {};
  ASSERT_EQ(::read(pipe.read, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "WAVE");
  EXPECT_EQ(standardOutput.str(), "");
}

// The bytes a descriptor's file holds, read through a descriptor of its own.
std::string HeldBy(int descriptor) {
  const int reading = open(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  char block[4096];
  for (ssize_t n; (n = pread(reading, block, sizeof block, off_t(bytes.size()))) > 0;) bytes.append(block, size_t(n));
  if (reading >= 0) close(reading);
  return bytes;
}

// A name of a descriptor used to be followed as a link: with the standard output a file
// (`render in.wav /dev/stdout > x.wav`) the file was replaced by name, and the program's lines went
// into the old one; with a file that has no name any more (removed after opening, O_TMPFILE, a
// memfd) a new file was made from /proc's link text ("x.wav (deleted)", as root "/memfd:take
// (deleted)" at the top of the file system) and the descriptor's file got nothing. Now every such
// name is written through its descriptor, whatever it refers to, and no file is made or replaced.
TEST_F(OutputFileTest, ANameOfADescriptorIsWrittenThroughItWhateverItRefersTo) {
  const std::string named = folder.Write("named.wav", "");
  const std::string removed = folder.Write("removed.wav", "");
  const std::string memfdName = "cantorel-test-" + std::to_string(getpid());
  struct Row {
    const char* what;
    int descriptor;
  } rows[] = {
      {"a file with a name", open(named.c_str(), O_WRONLY | O_CLOEXEC)},
      {"a file removed after it was opened", open(removed.c_str(), O_RDWR | O_CLOEXEC)},
      {"a file made without a name", open(folder.Path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)},
      {"a memfd", int(syscall(SYS_memfd_create, memfdName.c_str(), 0u))},
  };
  ASSERT_EQ(unlink(removed.c_str()), 0);
  ASSERT_EQ(symlink("/dev/stdout", (folder / "to-stdout").c_str()), 0);
  const std::set<std::string> entries = Entries(folder.Path());
  for (const Row& row : rows) {
    if (row.descriptor < 0) {
      std::printf("  (not run here: %s)\n", row.what);
      continue;
    }
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(row.descriptor)).c_str(), (folder / "link").c_str()), 0);
    std::string expected;
    for (const std::string& name : {"/dev/fd/" + std::to_string(row.descriptor),
                                    "/proc/self/fd/" + std::to_string(row.descriptor), folder / "link"}) {
      SCOPED_TRACE(std::string(row.what) + ", " + name);
      OutputFile output(name, standardOutput);
      EXPECT_TRUE(output.IsStream());
      EXPECT_FALSE(output.IsStandardOutput());
      EXPECT_FALSE(output.IsOnStandardOutput());
      output.Write("RIFF", 4);
      output.Commit();
      expected += "RIFF";
      EXPECT_EQ(HeldBy(row.descriptor), expected);
    }
    std::remove((folder / "link").c_str());
    close(row.descriptor);
  }
  EXPECT_EQ(TempFolder::Read(named), "RIFFRIFFRIFF");
  EXPECT_EQ(Entries(folder.Path()), entries) << "nothing made, nothing replaced";
  EXPECT_FALSE(TempFolder::Exists("/memfd:" + memfdName + " (deleted)"));

  // The standard output, a file here: written through as it is, and the output knows it is there.
  const struct stat before = [&] {
    struct stat status {};
    stat(named.c_str(), &status);
    return status;
  }();
  const int file = open(named.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool onStandardOutput = false;
  {
    StandardOutputOn redirected(file);
    ASSERT_TRUE(redirected.moved);
    for (const std::string& name : {std::string("/dev/stdout"), folder / "to-stdout"}) {
      OutputFile output(name, standardOutput);
      onStandardOutput = output.IsOnStandardOutput();
      output.Write("WAVE", 4);
      output.Commit();
    }
  }
  close(file);
  EXPECT_TRUE(onStandardOutput);
  EXPECT_EQ(TempFolder::Read(named), "WAVEWAVE");
  struct stat after {};
  ASSERT_EQ(stat(named.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not one made in its place";
  EXPECT_EQ(standardOutput.str(), "");
}

// A descriptor that is not open, or not for writing, is refused when the output is opened, and
// its check says the same before.
TEST_F(OutputFileTest, ADescriptorNotOpenForWritingIsRefused) {
  const int reading = open(folder.Write("in.wav", "RIFF").c_str(), O_RDONLY | O_CLOEXEC);
  const int closed = dup(reading);
  close(closed);
  const struct {
    std::string name;
    std::string says;
  } rows[] = {
      {"/dev/fd/" + std::to_string(closed), "descriptor " + std::to_string(closed) + " is not open"},
      {"/proc/self/fd/" + std::to_string(reading),
       "descriptor " + std::to_string(reading) + " is not open for writing"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tarvo::host::Unwritable(row.name), row.says);
    try {
      OutputFile output(row.name, standardOutput);
      ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot write '" + row.name + "': " + row.says);
    }
  }
  close(reading);
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"in.wav"});
}

}  // namespace

// The system's replacement of a file (posix/FileReplacement.h): what it refuses before it makes
// anything, what the new file keeps from the earlier one, who may read it on the way, and what
// becomes of the new files of replacements that never ended.
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/posix_acl.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "TestMounts.h"
#include "carbon/FileFaults.h"
#include "posix/FileReplacement.h"

using posix::FileReplacement;
using posix::ReplaceError;
using namespace tarvo::test;

namespace {

// Replaces `path` with `bytes`; the failure, if any.
posix::ReplaceFailure Replace(const std::string& path, const std::string& bytes) {
  FileReplacement replacement;
  if (replacement.Begin(path) && (replacement.InPlace() || WriteAll(replacement.Descriptor(), bytes)))
    replacement.Commit();
  return replacement.Failure();
}

// The new files of replacements in a folder: its hidden names that end in ".saving-XXXXXX".
std::set<std::string> NewFilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const std::string& name : TempFolder::Entries(folder))
    if (name[0] == '.' && name.size() > 15 && name.compare(name.size() - 14, 8, ".saving-") == 0) names.insert(name);
  return names;
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status;
}

// A replacement of a name under way in a process of its own: begun and written, it waits for the
// word to commit, or is killed.
class Saver {
 public:
  Saver(const std::string& path, const std::string& bytes) {
    fPid = StartForkedTest([&] {
      fReady.CloseRead();
      fGo.CloseWrite();
      FileReplacement replacement;
      if (!replacement.Begin(path) || !WriteAll(replacement.Descriptor(), bytes)) throw std::runtime_error("begin");
      if (::write(fReady.write, "r", 1) != 1) throw std::runtime_error("ready");
      char word = 0;
      if (::read(fGo.read, &word, 1) != 1 || word != 'c' || !replacement.Commit()) throw std::runtime_error("commit");
    });
    fReady.CloseWrite();
    fGo.CloseRead();
    char word = 0;
    fBegun = ::read(fReady.read, &word, 1) == 1;
  }
  bool Begun() const { return fBegun; }
  int Kill() {
    ::kill(fPid, SIGKILL);
    return WaitForForkedTest(fPid);
  }
  int Commit() {
    if (::write(fGo.write, "c", 1) != 1) return -1;
    return WaitForForkedTest(fPid);
  }

 private:
  Pipe fReady, fGo;
  pid_t fPid = -1;
  bool fBegun = false;
};

// The new file of a replacement killed part way used to stay beside its target for good: its name
// was random and nothing looked for it (a 4.29 GB one after a crashed render). Now each new file is
// held by a lock while its replacement lives: the next replacement of the name removes those whose
// lock it can take, the killed ones, and never a live one's, which then commits as it would have.
// Another name's are left to that name's replacements.
TEST(FileReplacementTest, AKilledReplacementsNewFileGoesAtTheNextReplacementOfItsNameAndALiveOnesNever) {
  TempFolder folder;
  const std::string take = folder.Write("take.xml", "earlier"), other = folder.Write("other.xml", "other");
  {
    Saver killed(take, "killed"), killedOther(other, "killed other");
    ASSERT_TRUE(killed.Begun() && killedOther.Begun());
    EXPECT_TRUE(WIFSIGNALED(killed.Kill()));
    EXPECT_TRUE(WIFSIGNALED(killedOther.Kill()));
  }
  const std::set<std::string> leftovers = NewFilesIn(folder.Path());
  ASSERT_EQ(leftovers.size(), 2u) << "what a kill leaves";
  Saver live(take, "live");
  ASSERT_TRUE(live.Begun());
  const std::set<std::string> withLive = NewFilesIn(folder.Path());

  EXPECT_FALSE(Replace(take, "this one"));
  EXPECT_EQ(TempFolder::Read(take), "this one");
  std::set<std::string> left = NewFilesIn(folder.Path());
  EXPECT_EQ(left.size(), 2u);
  for (const std::string& name : left) {
    EXPECT_TRUE(withLive.count(name)) << name;
    EXPECT_TRUE(name.compare(0, 11, ".take.xml.s") != 0 || !leftovers.count(name)) << "the killed one's goes: " << name;
  }
  const int status = live.Commit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(TempFolder::Read(take), "live");
  left = NewFilesIn(folder.Path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->compare(0, 12, ".other.xml.s"), 0) << *left.begin();

  EXPECT_FALSE(Replace(other, "other again"));
  EXPECT_EQ(TempFolder::Entries(folder.Path()), (std::set<std::string>{"take.xml", "other.xml"}));
}

// Refused before anything is made, so that a check before the work says what the replacement
// would say at its end: a render used to run to its end and then fail with "File move operation
// failed" over a mount point or another user's file in a sticky folder, and replacing a file with
// other names used to leave them the earlier bytes. The earlier file stays as it was, and nothing
// is left beside it. The rows that need another user or a mount are run where the process may.
TEST(FileReplacementTest, WhatCannotBeReplacedIsRefusedBeforeAnythingIsMade) {
  struct Row {
    const char* what;
    std::function<bool(const TempFolder&)> make;  // makes the target "t" (false: cannot here)
    bool asAnotherUser;                           // the replacement runs as another user
    ReplaceError error;                           // kNone: allowed
  };
  const Row rows[] = {
      {"a folder", [](const TempFolder& f) { return mkdir((f / "t").c_str(), 0755) == 0; }, false,
       ReplaceError::kFolder},
      {"a socket",
       [](const TempFolder& f) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, (f / "t").c_str(), sizeof address.sun_path - 1);
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(s);
         return bound;
       },
       false, ReplaceError::kNotAFile},
      {"a file with another name",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         return link((f / "t").c_str(), (f / "second name").c_str()) == 0;
       },
       false, ReplaceError::kOtherNames},
      {"a file a file is mounted on",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         f.Write("mounted", "mounted");
         return MountFileOver(f / "mounted", f / "t");
       },
       false, ReplaceError::kMountPoint},
      {"another user's file in a sticky folder",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         return chmod(f.Path().c_str(), 01777) == 0 && chmod((f / "t").c_str(), 0666) == 0 &&
                chown((f / "t").c_str(), 4321, 4321) == 0;
       },
       true, ReplaceError::kStickyFolder},
      {"a file another user may not write",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         return chmod(f.Path().c_str(), 0777) == 0 && chmod((f / "t").c_str(), 0644) == 0;
       },
       true, ReplaceError::kNotWritable},
      {"a folder that takes no new file",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         return chmod(f.Path().c_str(), 0755) == 0 && chmod((f / "t").c_str(), 0666) == 0;
       },
       true, ReplaceError::kFolderTakesNoFile},
      {"a link into a folder that is not there",
       [](const TempFolder& f) { return symlink((f / "gone/t").c_str(), (f / "t").c_str()) == 0; }, false,
       ReplaceError::kNoFolder},
      // What the sticky folder allows: its owner's replacement of its own file.
      {"one's own file in a sticky folder",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         return chmod(f.Path().c_str(), 01777) == 0;
       },
       false, ReplaceError::kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.asAnotherUser && !MayActAsAnotherUser()) continue;
    TempFolder folder;
    if (!row.make(folder)) {
      std::printf("  (not run here: %s)\n", row.what);
      continue;
    }
    const std::set<std::string> before = TempFolder::Entries(folder.Path());
    const std::string earlier = TempFolder::Read(folder / "t");
    const auto attempt = [&] {
      FileReplacement replacement;
      const bool begun = replacement.Begin(folder / "t");
      if (begun != (row.error == ReplaceError::kNone) || replacement.Failure().error != row.error)
        throw std::runtime_error("answered " + std::to_string(int(replacement.Failure().error)));
    };
    if (row.asAnotherUser) {
      const int status = StatusAsAnotherUser(attempt);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_NO_THROW(attempt());
    }
    EXPECT_EQ(TempFolder::Entries(folder.Path()), before);
    EXPECT_EQ(TempFolder::Read(folder / "t"), earlier);
    Unmount(folder / "t");
    chmod(folder.Path().c_str(), 0700);
  }
}

// A watcher, another user who may list the folder, tries every name in it at each step of a
// replacement; the steps are reached with a signal whose handler waits for the watcher's answer.
class Watcher {
 public:
  explicit Watcher(const std::string& folder, const std::string& secret) {
    fPid = StartForkedTest([&, folder, secret] {
      fAsk.CloseWrite();
      fAnswer.CloseRead();
      const gid_t groups[] = {kOtherGroup};
      if (setgroups(1, groups) != 0 || setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0) _exit(2);
      char word;
      while (::read(fAsk.read, &word, 1) == 1) {
        char read = 'n';
        for (const std::string& name : TempFolder::Entries(folder))
          if (TempFolder::Read(folder + "/" + name).find(secret) != std::string::npos) read = 'y';
        if (::write(fAnswer.write, &read, 1) != 1) _exit(3);
      }
    });
    fAsk.CloseRead();
    fAnswer.CloseWrite();
    gWatcher = this;
  }
  ~Watcher() {
    gWatcher = nullptr;
    fAsk.CloseWrite();
    WaitForForkedTest(fPid);
  }
  // From a signal handler: only read and write.
  static void Look(int) {
    char read = '?';
    if (gWatcher && ::write(gWatcher->fAsk.write, "?", 1) == 1 && ::read(gWatcher->fAnswer.read, &read, 1) == 1)
      gWatcher->fAnswers[gWatcher->fLooks++ % kMostLooks] = read;
  }
  std::string Answers() const { return std::string(fAnswers, size_t(std::min(fLooks, kMostLooks))); }

 private:
  static constexpr int kMostLooks = 16;
  static Watcher* gWatcher;
  Pipe fAsk, fAnswer;
  pid_t fPid = -1;
  char fAnswers[kMostLooks] = {};
  int fLooks = 0;
};
Watcher* Watcher::gWatcher = nullptr;

// A private file used to be exposed by its replacement: the new file was made readable by others
// (644) and narrowed only once written, and another user watching the folder read the private
// bytes in 29 of 60 renders. Now the new file is its writer's alone until it takes the earlier
// file's mode (or a new name's) just before its rename: a watcher that looks before every step
// never reads the bytes of a file of mode 600, nor of a new name under a umask of 077.
TEST(FileReplacementTest, AWatcherNeverReadsThePrivateBytesAtAnyStep) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "a watcher needs another user";
  using carbon::FileCall;
  const FileCall steps[] = {FileCall::kReplacementCreate, FileCall::kReplacementFlush, FileCall::kReplacementAttributes,
                            FileCall::kReplacementRename};
  const std::string secret = "the private bytes";
  struct sigaction look {
  }, saved;
  look.sa_handler = Watcher::Look;
  ASSERT_EQ(sigaction(SIGUSR1, &look, &saved), 0);
  for (const bool newName : {false, true}) {
    SCOPED_TRACE(newName ? "a new name, umask 077" : "over a file of mode 600, umask 022");
    TempFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    if (!newName) {
      ASSERT_EQ(chmod(folder.Write("take.xml", "earlier").c_str(), 0600), 0);
    }
    const mode_t mask = umask(newName ? 077 : 022);
    {
      Watcher watcher(folder.Path(), secret);
      for (const FileCall step : steps) carbon::FileFaults::Interrupt(step, SIGUSR1);
      FileReplacement replacement;
      ASSERT_TRUE(replacement.Begin(folder / "take.xml"));
      Watcher::Look(0);  // once written, before the commit
      ASSERT_TRUE(WriteAll(replacement.Descriptor(), secret));
      Watcher::Look(0);
      ASSERT_TRUE(replacement.Commit());
      Watcher::Look(0);  // and the file in place
      carbon::FileFaults::Clear();
      EXPECT_EQ(watcher.Answers(), "nnnnnnn") << "y: the watcher read the bytes";
    }
    umask(mask);
    EXPECT_EQ(StatusOf(folder / "take.xml").st_mode & 07777, 0600u);
    EXPECT_EQ(TempFolder::Read(folder / "take.xml"), secret);
  }
  sigaction(SIGUSR1, &saved, nullptr);
}

// A replacement used to drop the earlier file's ACL and extended attributes, and with them what
// the ACL kept from the owning group: the mode's group bits, copied alone, then gave the group the
// ACL's mask, and named users lost their access. Now the new file has the earlier file's
// attributes, ACL and mode exactly, and no ACL the earlier file lacked (the folder's default ACL,
// which the new file takes when it is made, goes); a new name gets what a file made there gets.
TEST(FileReplacementTest, AReplacedFileKeepsItsAclAndAttributesAndANewNameGetsTheFoldersDefault) {
  struct Row {
    const char* what;
    mode_t mode;
    std::vector<AclEntry> acl;  // empty: none
    std::map<std::string, std::string> attributes;
    bool folderDefault;  // the folder gives new files an ACL of its own
  };
  // Named user 1234 may read; the owning group may not, though the mask lets a named entry read.
  const std::vector<AclEntry> acl = {{ACL_USER_OBJ, 6, 0}, {ACL_USER, 4, 1234}, {ACL_GROUP_OBJ, 0, 0},
                                     {ACL_GROUP, 4, 5678}, {ACL_MASK, 4, 0},    {ACL_OTHER, 0, 0}};
  const std::vector<AclEntry> folderAcl = {
      {ACL_USER_OBJ, 7, 0}, {ACL_USER, 7, 4321}, {ACL_GROUP_OBJ, 5, 0}, {ACL_MASK, 7, 0}, {ACL_OTHER, 5, 0}};
  const Row rows[] = {
      {"an ACL", 0640, acl, {}, false},
      {"extended attributes", 0604, {}, {{"user.origin", "take 3"}, {"user.empty", ""}}, false},
      {"both, in a folder with a default ACL", 0640, acl, {{"user.origin", std::string("\0\xff", 2)}}, true},
      {"neither, in a folder with a default ACL", 0600, {}, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const std::string take = folder.Write("take.xml", "earlier");
    if (row.folderDefault && !SetAcl(folder.Path(), folderAcl, true)) GTEST_SKIP() << "no ACLs here";
    ASSERT_EQ(chmod(take.c_str(), row.mode), 0);
    if (!row.acl.empty() && !SetAcl(take, row.acl)) GTEST_SKIP() << "no ACLs here";
    for (const auto& attribute : row.attributes)
      ASSERT_EQ(setxattr(take.c_str(), attribute.first.c_str(), attribute.second.data(), attribute.second.size(), 0),
                0);
    const std::map<std::string, std::string> before = AttributesOf(take);
    EXPECT_EQ(before.count("system.posix_acl_access"), row.acl.empty() ? 0u : 1u);
    EXPECT_FALSE(Replace(take, "new"));
    EXPECT_EQ(TempFolder::Read(take), "new");
    EXPECT_EQ(AttributesOf(take), before);
    EXPECT_EQ(StatusOf(take).st_mode & 07777, row.mode);
  }
  // A new name: as a file the process makes there itself.
  for (const bool folderDefault : {false, true}) {
    SCOPED_TRACE(folderDefault ? "a new name in a folder with a default ACL" : "a new name");
    TempFolder folder;
    if (folderDefault && !SetAcl(folder.Path(), folderAcl, true)) GTEST_SKIP() << "no ACLs here";
    const mode_t mask = umask(027);
    close(open((folder / "made.xml").c_str(), O_CREAT | O_WRONLY, 0666));
    EXPECT_FALSE(Replace(folder / "take.xml", "new"));
    umask(mask);
    EXPECT_EQ(AttributesOf(folder / "take.xml"), AttributesOf(folder / "made.xml"));
    EXPECT_EQ(StatusOf(folder / "take.xml").st_mode, StatusOf(folder / "made.xml").st_mode);
  }
}

// A name that was not UTF-8 (an output named "caf\xe9.wav" in Latin-1) used to be refused with "The
// file has no place to be saved in": the new file's name went through UTF-16. Names are bytes now:
// any the system takes is made and replaced, the longest with its new file's name cut to fit.
TEST(FileReplacementTest, AnyNameTheSystemTakesIsMadeAndReplaced) {
  const std::string names[] = {"caf\xe9.wav", "line\nbreak", std::string("\x01\x7f\xff", 3), std::string(255, '\xe9'),
                               std::string(254, 'n') + "\xc3"};
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name.substr(0, 12)) + ", " + std::to_string(name.size()) + " bytes");
    TempFolder folder;
    for (const char* bytes : {"new", "again"}) {
      EXPECT_FALSE(Replace(folder / name, bytes));
      EXPECT_EQ(TempFolder::Read(folder / name), bytes);
      EXPECT_EQ(TempFolder::Entries(folder.Path()), std::set<std::string>{name});
    }
  }
}

}  // namespace

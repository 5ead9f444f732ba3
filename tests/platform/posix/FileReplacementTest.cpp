// The system's replacement of a file (posix/FileReplacement.h): what it refuses before it makes
// anything, what the new file keeps from the earlier one, who may read it on the way, and what
// becomes of the new files of replacements that never ended.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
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
// failed" over a mount point or another user's file in a sticky folder. The earlier file stays as
// it was, and nothing is left beside it. The rows that need another user or a mount are run where
// the process may.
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
      {"a file a file is mounted on",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         f.Write("mounted", "mounted");
         return MountFileOver(f / "mounted", f / "t");
       },
       false, ReplaceError::kMountPoint},
      {"the folder owner's file in a sticky folder",
       [](const TempFolder& f) {
         f.Write("t", "earlier");
         return chmod(f.Path().c_str(), 01777) == 0 && chmod((f / "t").c_str(), 0666) == 0;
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
    const bool aclsHere = !row.folderDefault || SetAcl(folder.Path(), folderAcl, true);
    ASSERT_EQ(chmod(take.c_str(), row.mode), 0);
    if (!aclsHere || (!row.acl.empty() && !SetAcl(take, row.acl))) {
      std::printf("  (not run here: %s: no ACLs)\n", row.what);
      continue;
    }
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
    if (folderDefault && !SetAcl(folder.Path(), folderAcl, true)) {
      std::printf("  (not run here: a new name in a folder with a default ACL: no ACLs)\n");
      continue;
    }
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

// A file with other names (hard links) used to be refused, and a preferences file so linked was
// never saved again. Now the name is replaced as a save replaces a name: it gets the new file, with
// the earlier file's mode, and the other names keep the earlier bytes; nothing is lost.
TEST(FileReplacementTest, AFileWithOtherNamesIsReplacedUnderItsNameAndTheOthersKeepTheEarlierBytes) {
  TempFolder folder;
  const std::string take = folder.Write("take.xml", "earlier");
  ASSERT_EQ(chmod(take.c_str(), 0640), 0);
  ASSERT_EQ(link(take.c_str(), (folder / "second name.xml").c_str()), 0);
  ASSERT_EQ(symlink("take.xml", (folder / "link.xml").c_str()), 0);
  EXPECT_FALSE(Replace(take, "new"));
  EXPECT_EQ(TempFolder::Read(take), "new");
  EXPECT_EQ(TempFolder::Read(folder / "second name.xml"), "earlier");
  EXPECT_EQ(StatusOf(take).st_mode & 07777, 0640u);
  EXPECT_EQ(StatusOf(take).st_nlink, 1u);
  // Through a link too: the name the link leads to is the one replaced.
  ASSERT_EQ(link(take.c_str(), (folder / "third name.xml").c_str()), 0);
  EXPECT_FALSE(Replace(folder / "link.xml", "again"));
  EXPECT_EQ(TempFolder::Read(take), "again");
  EXPECT_EQ(TempFolder::Read(folder / "third name.xml"), "new");
  EXPECT_EQ(TempFolder::Entries(folder.Path()),
            (std::set<std::string>{"take.xml", "second name.xml", "third name.xml", "link.xml"}));
}

// A sticky folder that anyone may write to, as the system's temporary folder, with a private
// folder beside it that holds the saver's private file.
struct StickyScene {
  StickyScene() {
    chmod(root.Path().c_str(), 0755);
    mkdir(shared.c_str(), 01777);
    chmod(shared.c_str(), 01777);
    mkdir(privateFolder.c_str(), 0700);
    secret = root.Write("private/secret", "private bytes");
    chmod(secret.c_str(), 0600);
  }
  // Makes `path` and gives it to `owner`, a link without following it.
  static bool Own(const std::string& path, uid_t owner) { return lchown(path.c_str(), owner, owner) == 0; }
  TempFolder root;
  const std::string shared = root / "shared";
  const std::string privateFolder = root / "private";
  std::string secret;
};

// A user planter who is neither the saver nor the folder's owner.
const uid_t kPlanter = 4321;

// A link or FIFO that another user planted in a sticky folder anyone may write to (/tmp) used to
// choose what a save replaced: the replacement followed links itself, so the system's rule for such
// folders never applied, and a user's private file took another user's render, a root-only file
// root's chunk, and another user's FIFO a render made under umask 077. Now the strict rules hold
// whatever the system's settings: such a folder's links are followed, anywhere on the way, only
// when they are the saver's or the folder owner's, and its FIFOs and files are written only when
// they are the saver's or the folder owner's. Root is held to them too. A refused save makes
// nothing and changes nothing; what the rules allow is saved as before.
// A folder others may write to is one by the trust rule's answer (posix/Trust.h), the same for
// every mode: a link planted in a folder anyone may write to that is not sticky, or one its group
// may write to with another user in the group, used to be followed (the links' rule asked for a
// sticky folder anyone may write to, the files' for a sticky folder its group or anyone may write
// to, whoever was in the group). Now both are refused there, and followed where the group has no
// one else in it, sticky or not.
TEST(FileReplacementTest, WhatAnotherUserPlantedInAFolderOthersMayWriteToLeadsNoSaveAnywhere) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "planting needs another user";
  struct Row {
    const char* what;
    // Plants what the save meets and answers the name saved to (empty: cannot here).
    std::function<std::string(StickyScene&)> plant;
    bool asAnotherUser;  // the saver is kOtherUser, whose the private file then is; else root
    ReplaceError error;  // kNone: allowed, and the private file takes the bytes
  };
  const auto plantedLink = [](const std::string& to, const std::string& at, uid_t owner) {
    return symlink(to.c_str(), at.c_str()) == 0 && StickyScene::Own(at, owner) ? at : std::string();
  };
  // Another user's link to the private file, or their file, in the shared folder once it is root's
  // of `mode` and `group`.
  const auto inFolderOf = [&](mode_t mode, gid_t group, bool link) {
    return [=](StickyScene& s) {
      if (chmod(s.shared.c_str(), mode) != 0 || chown(s.shared.c_str(), 0, group) != 0) return std::string();
      if (link) return plantedLink(s.secret, s.shared + "/out.wav", kPlanter);
      const std::string file = s.root.Write("shared/out.wav", "planted");
      return StickyScene::Own(file, kPlanter) ? file : std::string();
    };
  };
  const Row rows[] = {
      {"another user's link to the saver's private file",
       [&](StickyScene& s) { return plantedLink(s.secret, s.shared + "/out.wav", kPlanter); }, false,
       ReplaceError::kPlantedLink},
      {"the same, the saver another user than root",
       [&](StickyScene& s) { return plantedLink(s.secret, s.shared + "/out.wav", kPlanter); }, true,
       ReplaceError::kPlantedLink},
      {"another user's link to a private folder, on the way",
       [&](StickyScene& s) {
         return plantedLink(s.privateFolder, s.shared + "/folder", kPlanter).empty() ? "" : s.shared + "/folder/secret";
       },
       false, ReplaceError::kPlantedLink},
      {"the saver's own link to another user's link",
       [&](StickyScene& s) {
         const bool planted = !plantedLink(s.secret, s.shared + "/theirs", kPlanter).empty();
         return planted ? plantedLink("theirs", s.shared + "/mine", geteuid()) : std::string();
       },
       false, ReplaceError::kPlantedLink},
      {"another user's FIFO",
       [&](StickyScene& s) {
         const std::string fifo = s.shared + "/take.wav";
         return mkfifo(fifo.c_str(), 0666) == 0 && StickyScene::Own(fifo, kPlanter) ? fifo : "";
       },
       false, ReplaceError::kPlantedFifo},
      {"another user's file",
       [&](StickyScene& s) {
         const std::string file = s.root.Write("shared/out.wav", "planted");
         return chmod(file.c_str(), 0666) == 0 && StickyScene::Own(file, kPlanter) ? file : "";
       },
       false, ReplaceError::kPlantedFile},
      {"another user's file in a sticky folder its group may write to, another user in the group",
       inFolderOf(01770, GroupOfAnotherUser(0), false), false, ReplaceError::kPlantedFile},
      {"another user's file in a folder anyone may write to that is not sticky", inFolderOf(0777, 0, false), false,
       ReplaceError::kPlantedFile},
      {"another user's link in a folder anyone may write to that is not sticky",
       [&](StickyScene& s) {
         return chmod(s.shared.c_str(), 0777) == 0 ? plantedLink(s.secret, s.shared + "/out.wav", kPlanter) : "";
       },
       false, ReplaceError::kPlantedLink},
      {"another user's link in a folder its group may write to, another user in the group",
       inFolderOf(0775, GroupOfAnotherUser(0), true), false, ReplaceError::kPlantedLink},
      // A group the database does not list may have anyone in it (it was taken for no one else).
      {"another user's link in a folder its group may write to, a group the database does not list",
       inFolderOf(0775, UnlistedGroup(), true), false, ReplaceError::kPlantedLink},
      // What the rules allow.
      {"the saver's own link",
       [&](StickyScene& s) { return plantedLink(s.secret, s.shared + "/out.wav", geteuid()); }, false,
       ReplaceError::kNone},
      {"a link of the folder's owner",
       [&](StickyScene& s) {
         return StickyScene::Own(s.shared, kPlanter) ? plantedLink(s.secret, s.shared + "/out.wav", kPlanter) : "";
       },
       false, ReplaceError::kNone},
      {"another user's link in a sticky folder only its owner may write to",
       [&](StickyScene& s) {
         return chmod(s.shared.c_str(), 01755) == 0 ? plantedLink(s.secret, s.shared + "/out.wav", kPlanter) : "";
       },
       false, ReplaceError::kNone},
      {"another user's link in a sticky folder its group may write to, no one else in the group",
       inFolderOf(01775, GroupNoOneElseIsIn(geteuid()), true), false, ReplaceError::kNone},
      {"another user's link in a folder its group may write to, no one else in the group",
       inFolderOf(0775, GroupNoOneElseIsIn(geteuid()), true), false, ReplaceError::kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StickyScene scene;
    if (row.asAnotherUser) {
      ASSERT_EQ(chown(scene.privateFolder.c_str(), kOtherUser, kOtherGroup), 0);
      ASSERT_EQ(chown(scene.secret.c_str(), kOtherUser, kOtherGroup), 0);
    }
    const std::string saved = row.plant(scene);
    ASSERT_FALSE(saved.empty());
    const std::set<std::string> before = TempFolder::Entries(scene.shared);
    const std::string plantedBytes = S_ISREG(StatusOf(saved).st_mode) ? TempFolder::Read(saved) : "";
    const auto attempt = [&] {
      FileReplacement replacement;
      const bool begun = replacement.Begin(saved);
      if (begun != (row.error == ReplaceError::kNone) || replacement.Failure().error != row.error)
        throw std::runtime_error("answered " + std::to_string(int(replacement.Failure().error)));
      if (begun && !(WriteAll(replacement.Descriptor(), "new") && replacement.Commit()))
        throw std::runtime_error("not saved");
    };
    if (row.asAnotherUser) {
      const int status = StatusAsAnotherUser(attempt);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_NO_THROW(attempt());
    }
    EXPECT_EQ(TempFolder::Read(scene.secret), row.error == ReplaceError::kNone ? "new" : "private bytes");
    EXPECT_EQ(TempFolder::Entries(scene.shared), before);
    EXPECT_EQ(TempFolder::Entries(scene.privateFolder), std::set<std::string>{"secret"});
    if (!plantedBytes.empty()) {
      EXPECT_EQ(TempFolder::Read(saved), plantedBytes);
    }
  }
}

// Saving over a file of group 3000, mode 640, by a user who is not in that group used to give the
// new file the user's own group with the earlier group bits: that group's members could then read
// it. Now a group the saver cannot keep gets nothing: the group bits go (and with an ACL, its entry
// for the owning group, while named users and groups keep theirs). A group the saver is in is kept
// with its bits.
TEST(FileReplacementTest, AGroupTheSaverCannotKeepGetsNoAccessToTheNewFile) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "the saver is another user";
  const gid_t kEarlierGroup = 3000;
  struct Row {
    const char* what;
    mode_t mode;
    std::vector<AclEntry> acl;  // empty: none
    std::vector<gid_t> saversGroups;
    gid_t group;                  // the new file's
    mode_t after;
    std::vector<AclEntry> aclAfter;
  };
  const Row rows[] = {
      {"mode 640", 0640, {}, {}, kOtherGroup, 0600, {}},
      {"mode 2664", 02664, {}, {}, kOtherGroup, 0604, {}},
      {"mode 640, the saver in the group", 0640, {}, {kEarlierGroup}, kEarlierGroup, 0640, {}},
      {"an ACL",
       0640,
       {{ACL_USER_OBJ, 6, 0}, {ACL_USER, 4, 1234}, {ACL_GROUP_OBJ, 4, 0}, {ACL_MASK, 4, 0}, {ACL_OTHER, 0, 0}},
       {},
       kOtherGroup,
       0640,
       {{ACL_USER_OBJ, 6, 0}, {ACL_USER, 4, 1234}, {ACL_GROUP_OBJ, 0, 0}, {ACL_MASK, 4, 0}, {ACL_OTHER, 0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
    const std::string take = folder.Write("take.xml", "earlier");
    ASSERT_EQ(chown(take.c_str(), kOtherUser, kEarlierGroup), 0);
    ASSERT_EQ(chmod(take.c_str(), row.mode), 0);
    if (!row.acl.empty() && !SetAcl(take, row.acl)) {
      std::printf("  (not run here: %s: no ACLs)\n", row.what);
      continue;
    }
    const int status = StatusAsAnotherUser(
        [&] {
          if (Replace(take, "new")) throw std::runtime_error("not saved");
        },
        row.saversGroups);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TempFolder::Read(take), "new");
    EXPECT_EQ(StatusOf(take).st_gid, row.group);
    EXPECT_EQ(StatusOf(take).st_mode & 07777, row.after);
    const std::map<std::string, std::string> attributes = AttributesOf(take);
    if (row.aclAfter.empty()) {
      EXPECT_EQ(attributes.count("system.posix_acl_access"), 0u);
    } else {
      EXPECT_EQ(attributes.at("system.posix_acl_access"), AclValue(row.aclAfter));
    }
  }
}

// An append-only file (chattr +a) used to pass every check and fail only at the rename, after the
// whole render ("file move operation failed: permission denied"); in an append-only folder the new
// file, which could then neither take the name nor be removed, stayed for good, one per attempt.
// Now an append-only or immutable file or folder is refused before anything is made, and nothing is
// left.
TEST(FileReplacementTest, AnAppendOnlyOrImmutableFileOrFolderIsRefusedBeforeAnythingIsMade) {
  if (!MayLockFiles()) GTEST_SKIP() << "the file system or the process sets no append-only flag here";
  struct Row {
    const char* what;
    bool earlier;                // a file is there
    bool onFolder;               // the flag is the folder's, else the file's
    bool appendOnly, immutable;  // which
    ReplaceError error;
  };
  const Row rows[] = {
      {"an append-only file", true, false, true, false, ReplaceError::kAppendOnly},
      {"an immutable file", true, false, false, true, ReplaceError::kImmutable},
      {"a file in an append-only folder", true, true, true, false, ReplaceError::kFolderAppendOnly},
      {"a new name in an append-only folder", false, true, true, false, ReplaceError::kFolderAppendOnly},
      {"a new name in an immutable folder", false, true, false, true, ReplaceError::kFolderImmutable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder root;
    ASSERT_EQ(mkdir((root / "folder").c_str(), 0755), 0);
    const std::string folder = root / "folder", take = folder + "/take.xml";
    if (row.earlier) root.Write("folder/take.xml", "earlier");
    const std::string flagged = row.onFolder ? folder : take;
    ASSERT_TRUE(SetLockFlags(flagged, row.appendOnly, row.immutable));
    const std::set<std::string> before = TempFolder::Entries(folder);
    FileReplacement replacement;
    EXPECT_FALSE(replacement.Begin(take));
    EXPECT_EQ(replacement.Failure().error, row.error);
    replacement.Abandon();
    EXPECT_EQ(Replace(take, "new").error, row.error);
    EXPECT_EQ(TempFolder::Entries(folder), before);
    if (row.earlier) {
      EXPECT_EQ(TempFolder::Read(take), "earlier");
    }
    SetLockFlags(flagged, false, false);
  }
}

// The commit puts in place only the new file this replacement made. One removed, or replaced at its
// name by another file or a link, before the commit is not the replacement's own: without the check
// at the commit the rename would put whatever had its name in the target's place (another user's
// bytes, or a link chosen by whoever could write to the folder). The commit is refused, the target
// keeps the earlier bytes, and what has the new file's name stays: it is not this replacement's to
// remove.
TEST(FileReplacementTest, ANewFileRemovedOrReplacedBeforeTheCommitNeverTakesTheTargetsPlace) {
  struct Row {
    const char* what;
    std::function<void(const std::string& newFile, const TempFolder& folder)> change;
    const char* left;  // what reading the new file's name gives afterwards; empty: nothing there
  };
  const Row rows[] = {
      {"removed", [](const std::string& newFile, const TempFolder&) { unlink(newFile.c_str()); }, ""},
      {"replaced by another file",
       [](const std::string& newFile, const TempFolder&) {
         unlink(newFile.c_str());
         std::ofstream(newFile) << "impostor";
       },
       "impostor"},
      {"replaced by a link to another file",
       [](const std::string& newFile, const TempFolder& folder) {
         unlink(newFile.c_str());
         ASSERT_EQ(symlink((folder / "other").c_str(), newFile.c_str()), 0);
       },
       "other"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const std::string take = folder.Write("take.xml", "earlier");
    folder.Write("other", "other");
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(take));
    ASSERT_TRUE(WriteAll(replacement.Descriptor(), "new"));
    const std::string newFile = replacement.WritePath();
    row.change(newFile, folder);
    EXPECT_FALSE(replacement.Commit());
    EXPECT_EQ(replacement.Failure().error, ReplaceError::kChanged);
    replacement.Abandon();
    EXPECT_EQ(TempFolder::Read(take), "earlier");
    EXPECT_EQ(TempFolder::Read(folder / "other"), "other");
    EXPECT_EQ(TempFolder::Read(newFile), row.left);
    EXPECT_EQ(TempFolder::Entries(folder.Path()).size(), *row.left ? 3u : 2u);
  }
}

}  // namespace


// The system's replacement of a file (posix/FileReplacement.h) where others may put things in its
// way: links planted in a sticky folder that anyone may write to, reached through the saver's own
// links however deep; hard links to a shared file planted there; links that never end. Each case
// runs with the saver root (a second user plants) and with the saver another user (a third
// plants), at each level of the kernel's own protections for sticky folders that the test can set.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/posix_acl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileAttributes.h"
#include "TempFolder.h"
#include "posix/FileReplacement.h"

using posix::FileReplacement;
using posix::ReplaceError;
using namespace tarvo::test;

namespace {

// Who saves, and who may have planted something in the saver's way.
struct Cast {
  const char* what;
  uid_t saver;
  gid_t saversGroup;
  uid_t other;
  gid_t othersGroup;
};
const Cast kCasts[] = {
    {"root saves, a second user plants", 0, 0, kOtherUser, kOtherGroup},
    {"a second user saves, a third plants", kOtherUser, kOtherGroup, kThirdUser, kThirdGroup},
};

// Runs `body` for each cast at each level of the kernel's protections; a level that cannot be set
// here is left out, saying why.
void ForEachCastAndLevel(const std::function<void(const Cast&)>& body) {
  for (const int level : {0, 1, 2}) {
    KernelProtections protections(level);
    if (!protections.WhyNot().empty()) {
      std::printf("  (not run at kernel protection level %d: %s)\n", level, protections.WhyNot().c_str());
      continue;
    }
    for (const Cast& cast : kCasts) {
      SCOPED_TRACE(std::string(cast.what) + ", kernel protection level " + std::to_string(level));
      body(cast);
    }
  }
}

// What the saver's replacement of `path` answered: "saved", or the error's number and the target.
std::string SaveAs(const Cast& cast, const std::string& path, const std::string& bytes) {
  return AnswerAsUser(cast.saver, cast.saversGroup, [&] {
    umask(077);
    FileReplacement replacement;
    if (replacement.Begin(path) && WriteAll(replacement.Descriptor(), bytes) && replacement.Commit())
      return std::string("saved");
    return std::to_string(int(replacement.Failure().error)) + " " + replacement.Target();
  });
}

// Whether `user` may open `path` for reading or for writing.
bool Opens(uid_t user, gid_t group, const std::string& path) {
  return AnswerAsUser(user, group, [&] {
           const int read = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
           const int written = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
           const bool opened = read >= 0 || written >= 0;
           if (read >= 0) close(read);
           if (written >= 0) close(written);
           return std::string(opened ? "opened" : "refused");
         }) == "opened";
}

std::string Refused(ReplaceError error, const std::string& target) { return std::to_string(int(error)) + " " + target; }

// A file as a test compares it before and after: bytes, mode, owner, names, attributes.
struct Kept {
  std::string bytes;
  mode_t mode;
  uid_t owner;
  nlink_t names;
  std::map<std::string, std::string> attributes;
  bool operator==(const Kept& o) const {
    return bytes == o.bytes && mode == o.mode && owner == o.owner && names == o.names && attributes == o.attributes;
  }
};
Kept KeptOf(const std::string& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return {TempFolder::Read(path), status.st_mode, status.st_uid, status.st_nlink, AttributesOf(path)};
}
std::ostream& operator<<(std::ostream& out, const Kept& k) {
  return out << "'" << k.bytes << "' mode " << std::oct << k.mode << std::dec << " owner " << k.owner << ", " << k.names
             << " names, " << k.attributes.size() << " attributes";
}

// A machine's sticky temporary folder and a user's own folders beside it: `tmp` (mode 1777, root's),
// the saver's `home` (700) and `private` (700) with the saver's private file `private/victim.wav`
// (600).
struct SharedScene {
  explicit SharedScene(const Cast& cast) : cast(cast) {
    chmod(root.Path().c_str(), 0755);
    MakeFolder(tmp, 01777, 0);
    MakeFolder(home, 0700, cast.saver);
    MakeFolder(privateFolder, 0700, cast.saver);
    victim = root.Write("private/victim.wav", "private bytes");
    chmod(victim.c_str(), 0600);
    chown(victim.c_str(), cast.saver, cast.saversGroup);
  }
  void MakeFolder(const std::string& path, mode_t mode, uid_t owner) const {
    mkdir(path.c_str(), mode);
    chmod(path.c_str(), mode);
    chown(path.c_str(), owner, owner == cast.saver ? cast.saversGroup : owner);
  }
  // A link at `at` (in the scene) to `to`, of `owner`.
  void Link(const std::string& to, const std::string& at, uid_t owner) const {
    ASSERT_EQ(symlink(to.c_str(), (root / at).c_str()), 0) << at;
    ASSERT_EQ(lchown((root / at).c_str(), owner, owner), 0) << at;
  }
  std::map<std::string, std::set<std::string>> Entries() const {
    std::map<std::string, std::set<std::string>> entries;
    for (const std::string& folder : {tmp, home, privateFolder}) entries[folder] = TempFolder::Entries(folder);
    return entries;
  }
  const Cast& cast;
  TempFolder root;
  const std::string tmp = root / "tmp";
  const std::string home = root / "home";
  const std::string privateFolder = root / "private";
  std::string victim;
};

// A user's scratch space in the shared temporary folder, "~/scratch -> /tmp/scratch", used to lead
// a save to whatever another user had planted at /tmp/scratch: the save checked the links of the
// name it was given and the link at its end, but the system followed the link inside the target
// of the saver's own link, so that "~/scratch/victim.wav" replaced the saver's private file when
// another user's /tmp/scratch led to its folder (at fs.protected_symlinks=1 the system refused
// instead, and the message said "there is no folder"). Now the path is walked one name at a time
// and every link met, however it was reached, is held to the sticky-folder rule: the save is
// refused naming the planted link, every private file is as it was and nothing is made; links of
// the saver's own and of the folder's owner still lead where they point.
TEST(FileReplacementSharedFolderTest, APlantedLinkReachedThroughTheSaversOwnLinksIsRefusedAndNamed) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  struct Row {
    const char* what;
    // Plants and links what the row needs; answers the name saved to, in the scene.
    std::function<std::string(const SharedScene&)> make;
    std::string refused;  // the planted link named, in the scene; empty: saved
  };
  const Row rows[] = {
      {"a planted folder link inside the target of the saver's folder link (~/scratch -> /tmp/scratch)",
       [](const SharedScene& s) {
         s.Link(s.tmp + "/scratch", "home/scratch", s.cast.saver);
         s.Link(s.privateFolder, "tmp/scratch", s.cast.other);
         return s.home + "/scratch/victim.wav";
       },
       "tmp/scratch"},
      {"the saver's own link in the sticky folder to a planted folder link",
       [](const SharedScene& s) {
         s.Link("scratch", "tmp/mine", s.cast.saver);
         s.Link(s.privateFolder, "tmp/scratch", s.cast.other);
         return s.tmp + "/mine/victim.wav";
       },
       "tmp/scratch"},
      {"a planted link three of the saver's links deep",
       [](const SharedScene& s) {
         s.Link("b", "home/a", s.cast.saver);
         s.Link(s.tmp + "/mine", "home/b", s.cast.saver);
         s.Link("./scratch", "tmp/mine", s.cast.saver);
         s.Link("../private", "tmp/scratch", s.cast.other);
         return s.home + "/a/victim.wav";
       },
       "tmp/scratch"},
      {"a planted link named inside the text of the saver's link",
       [](const SharedScene& s) {
         s.Link(s.tmp + "/scratch/victim.wav", "home/out.wav", s.cast.saver);
         s.Link(s.privateFolder, "tmp/scratch", s.cast.other);
         return s.home + "/out.wav";
       },
       "tmp/scratch"},
      {"a planted link reached back through '..' of the saver's link",
       [](const SharedScene& s) {
         s.Link(s.tmp + "/scratch/../scratch/victim.wav", "home/out.wav", s.cast.saver);
         s.Link(s.privateFolder, "tmp/scratch", s.cast.other);
         return s.home + "/out.wav";
       },
       "tmp/scratch"},
      {"a planted link at the end, reached through the saver's folder link",
       [](const SharedScene& s) {
         s.Link(s.tmp, "home/scratch", s.cast.saver);
         s.Link(s.victim, "tmp/out.wav", s.cast.other);
         return s.home + "/scratch/out.wav";
       },
       "tmp/out.wav"},
      // What the rule allows.
      {"the saver's own links all the way",
       [](const SharedScene& s) {
         s.Link(s.tmp + "/scratch", "home/scratch", s.cast.saver);
         s.Link(s.privateFolder, "tmp/scratch", s.cast.saver);
         return s.home + "/scratch/victim.wav";
       },
       ""},
      {"the sticky folder's owner's link inside the target of the saver's link",
       [](const SharedScene& s) {
         s.Link(s.tmp + "/scratch", "home/scratch", s.cast.saver);
         s.Link(s.privateFolder, "tmp/scratch", 0);
         return s.home + "/scratch/victim.wav";
       },
       ""},
  };
  ForEachCastAndLevel([&](const Cast& cast) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      SharedScene scene(cast);
      const std::string saved = row.make(scene);
      if (testing::Test::HasFatalFailure()) return;
      const Kept victim = KeptOf(scene.victim);
      const auto entries = scene.Entries();

      const std::string answer = SaveAs(cast, saved, "new");
      if (row.refused.empty()) {
        EXPECT_EQ(answer, "saved");
        EXPECT_EQ(TempFolder::Read(scene.victim), "new");
        EXPECT_EQ(KeptOf(scene.victim).mode, victim.mode);
      } else {
        EXPECT_EQ(answer, Refused(ReplaceError::kPlantedLink, scene.root / row.refused));
        EXPECT_EQ(KeptOf(scene.victim), victim);
      }
      EXPECT_EQ(scene.Entries(), entries);
      EXPECT_FALSE(Opens(cast.other, cast.othersGroup, scene.victim)) << "the other user reaches the private file";
    }
  });
}

// A loop of links, or a chain longer than the system follows, used to be followed to the system's
// bound by the system itself on the way through a folder link. Now at most 40 links are followed,
// wherever they are met, and more are refused as a loop: a chain of 40 still saves.
TEST(FileReplacementSharedFolderTest, LinksBeyondTheSystemsBoundAreRefusedAsALoop) {
  struct Row {
    const char* what;
    int chain;      // links from "l0" to the file "end.wav" in a folder of its own; 0: a loop of two
    bool inTheWay;  // the chain leads to the folder, and the name saved is beyond it
    bool saved;
  };
  const Row rows[] = {
      {"two links that lead to each other", 0, false, false},
      {"a chain of 40 links to the file", 40, false, true},
      {"a chain of 41 links to the file", 41, false, false},
      {"a chain of 40 links to the folder on the way", 40, true, true},
      {"a chain of 41 links to the folder on the way", 41, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "files").c_str(), 0700), 0);
    const std::string end = folder.Write("files/end.wav", "earlier");
    if (row.chain == 0) {
      ASSERT_EQ(symlink("l1", (folder / "l0").c_str()), 0);
      ASSERT_EQ(symlink("l0", (folder / "l1").c_str()), 0);
    }
    for (int i = 0; i < row.chain; ++i) {
      const std::string to = i + 1 < row.chain ? "l" + std::to_string(i + 1) : row.inTheWay ? "files" : "files/end.wav";
      ASSERT_EQ(symlink(to.c_str(), (folder / ("l" + std::to_string(i))).c_str()), 0);
    }
    const std::set<std::string> before = TempFolder::Entries(folder.Path());
    FileReplacement replacement;
    const bool begun = replacement.Begin(folder / (row.inTheWay ? "l0/end.wav" : "l0"));
    EXPECT_EQ(begun, row.saved) << int(replacement.Failure().error);
    if (begun) {
      EXPECT_TRUE(WriteAll(replacement.Descriptor(), "new") && replacement.Commit());
      EXPECT_EQ(TempFolder::Read(end), "new");
    } else {
      EXPECT_EQ(replacement.Failure().error, ReplaceError::kLinkLoop);
      EXPECT_EQ(TempFolder::Read(end), "earlier");
    }
    EXPECT_EQ(TempFolder::Entries(folder.Path()), before);
    EXPECT_EQ(TempFolder::Entries(folder / "files"), std::set<std::string>{"end.wav"});
  }
}

// A user shares "pub/shared.wav" (mode 600) with another through an ACL entry (user:OTHER:rw-); the
// other links it into the sticky temporary folder as "tmp/out.wav", which the system allows them
// since they may read and write it. A save to "tmp/out.wav" used to keep the file's mode and ACL,
// so the other user read and wrote what the saver put there under umask 077. Now a file with other
// names in a sticky folder that others may write to is replaced as a new name is made: the mode
// from the umask, no ACL of the earlier file; the shared file keeps its bytes, mode and ACL. A file
// with other names elsewhere is replaced as before, keeping its mode and ACL.
TEST(FileReplacementSharedFolderTest, AHardLinkInAStickyFolderGivesTheSaveOnlyWhatANewFileGets) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: linking needs the test to act as another user";
  ForEachCastAndLevel([&](const Cast& cast) {
    for (const bool sticky : {true, false}) {
      SCOPED_TRACE(sticky ? "the other user's hard link in the sticky folder"
                          : "the saver's hard link beside the file");
      SharedScene scene(cast);
      scene.MakeFolder(scene.root / "pub", 0755, cast.saver);
      const std::string shared = scene.root.Write("pub/shared.wav", "shared bytes");
      ASSERT_EQ(chown(shared.c_str(), cast.saver, cast.saversGroup), 0);
      ASSERT_EQ(chmod(shared.c_str(), 0600), 0);
      if (!SetAcl(shared, {{ACL_USER_OBJ, 6, 0},
                           {ACL_USER, 6, cast.other},
                           {ACL_GROUP_OBJ, 0, 0},
                           {ACL_MASK, 6, 0},
                           {ACL_OTHER, 0, 0}}))
        GTEST_SKIP() << "no ACLs here";
      const std::string out = sticky ? scene.tmp + "/out.wav" : scene.root / "pub/second name.wav";
      const uid_t linker = sticky ? cast.other : cast.saver;
      const std::string linked = AnswerAsUser(linker, linker == cast.saver ? cast.saversGroup : cast.othersGroup, [&] {
        return link(shared.c_str(), out.c_str()) == 0 ? std::string("linked") : std::string(std::strerror(errno));
      });
      ASSERT_EQ(linked, "linked");
      const Kept before = KeptOf(shared);

      EXPECT_EQ(SaveAs(cast, out, "new"), "saved");
      EXPECT_EQ(TempFolder::Read(out), "new");
      EXPECT_EQ(KeptOf(shared).bytes, "shared bytes");
      EXPECT_EQ(KeptOf(shared).attributes, before.attributes);
      EXPECT_EQ(KeptOf(shared).mode, before.mode);
      struct stat status {};
      ASSERT_EQ(lstat(out.c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, cast.saver);
      EXPECT_EQ(status.st_nlink, 1u);
      if (sticky) {
        EXPECT_EQ(status.st_mode & 07777, 0600u) << "what umask 077 gives a new file";
        EXPECT_EQ(AttributesOf(out).count("system.posix_acl_access"), 0u);
        EXPECT_FALSE(Opens(cast.other, cast.othersGroup, out)) << "the other user reaches the save";
      } else {
        EXPECT_EQ(AttributesOf(out), before.attributes);
        EXPECT_TRUE(Opens(cast.other, cast.othersGroup, out)) << "the file's own ACL is kept where none plants";
      }
    }
  });
}

// A private file with a second name in a sticky folder that others may write to used to be
// replaced by a file of the mode a new name gets (666 less the umask): under umask 022 a file of
// mode 600 became 644, readable by everyone, and one that kept another user out through its ACL
// lost the ACL for 644. The new file may keep nothing of the earlier file, but it is now never
// readable or writable by more users than the file it replaces: the group's bits only where the
// group is the earlier file's and had them (an ACL's entry for the owning group, as its mask
// limits it), the others' only where others had them, and no ACL.
TEST(FileReplacementSharedFolderTest, AFileWithASecondNameInAStickyFolderIsSavedNoWiderThanItWas) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: the check of who reads needs another user";
  const struct {
    const char* what;
    mode_t mode;
    bool aclForTheOther;  // an ACL entry that lets the other user read and write it
    mode_t umask;
    mode_t saved;
  } rows[] = {
      {"600 under umask 022", 0600, false, 022, 0600},
      {"640 under umask 022", 0640, false, 022, 0640},
      {"604 under umask 022", 0604, false, 022, 0604},
      {"644 under umask 077", 0644, false, 077, 0600},
      {"600 with an ACL entry for the other user, under umask 022", 0600, true, 022, 0600},
  };
  for (const Cast& cast : kCasts) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      SharedScene scene(cast);
      const std::string out = scene.tmp + "/out.wav";
      const std::string written = scene.root.Write("tmp/out.wav", "private bytes");
      ASSERT_EQ(chown(written.c_str(), cast.saver, cast.saversGroup), 0);
      ASSERT_EQ(chmod(written.c_str(), row.mode), 0);
      if (row.aclForTheOther && !SetAcl(out, {{ACL_USER_OBJ, 6, 0},
                                             {ACL_USER, 6, cast.other},
                                             {ACL_GROUP_OBJ, 0, 0},
                                             {ACL_MASK, 6, 0},
                                             {ACL_OTHER, 0, 0}})) {
        std::printf("  (not run here: no ACLs)\n");
        continue;
      }
      ASSERT_EQ(link(out.c_str(), (scene.home + "/second name.wav").c_str()), 0);
      const std::string answer = AnswerAsUser(cast.saver, cast.saversGroup, [&] {
        umask(row.umask);
        FileReplacement replacement;
        if (replacement.Begin(out) && WriteAll(replacement.Descriptor(), "new") && replacement.Commit())
          return std::string("saved");
        return std::to_string(int(replacement.Failure().error));
      });
      EXPECT_EQ(answer, "saved");
      struct stat status {};
      ASSERT_EQ(lstat(out.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, row.saved);
      EXPECT_EQ(AttributesOf(out).count("system.posix_acl_access"), 0u);
      EXPECT_EQ(Opens(cast.other, cast.othersGroup, out), (row.saved & S_IRWXO) != 0) << "the other user";
      EXPECT_EQ(TempFolder::Read(scene.home + "/second name.wav"), "private bytes");
    }
  }
}

}  // namespace

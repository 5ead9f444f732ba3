// The build's tools where another user planted a link in the sticky temporary folder that the
// user's own scratch link leads into (SharedFolderScene.h): the key generator's folder and source,
// the artwork's folder and contact sheet. Each tool as a user starts it, as root and as another
// user.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/posix_acl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "SharedFolderScene.h"
#include "TempFolder.h"
#include "UserDatabase.h"

namespace {

using namespace tarvo::test;

// Runs tarvo-keygen as `arguments` start it, its error stream in `errorsPath`: with `refused`
// empty, it took the keys in KEYDIR `keys` (status 0, the source written); else it refused them,
// status 1, in one line with `refused` as the reason, and wrote no source.
void ExpectKeysTakenOrRefused(const std::vector<std::string>& arguments, const std::string& errorsPath,
                              const std::string& source, const std::string& keys, const std::string& refused) {
  const int status = StatusWithErrorsIn(arguments, errorsPath);
  if (refused.empty()) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << TempFolder::Read(errorsPath);
    EXPECT_TRUE(TempFolder::Exists(source));
    return;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(TempFolder::Read(errorsPath),
            "tarvo-keygen: cannot use the keys in " + keys + ": " + refused + "; no key is taken from there\n");
  EXPECT_FALSE(TempFolder::Exists(source));
}

// The tools used to write where the system's links led them: through the planted link, the key
// pair, the generated source, the pictures and the contact sheet landed in the user's private
// folder, with status 0. Now each name is walked once by the programs' own rules and written
// through the walk's descriptors: the planted link is refused in the walk's words, status 1, and
// the private folder is as it was.
TEST(ToolSharedFolderTest, ABuildToolWritesNothingThroughAnotherUsersPlantedLink) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const struct {
    const char* what;
    std::vector<std::string> arguments;  // SCRATCH stands for "~/scratch", HOME for "~", WORK for "work"
    std::string says;                    // after "PROGRAM: ", before the walk's words
  } rows[] = {
      {"the key folder", {KEYGEN_PROGRAM, "SCRATCH/keys", "WORK/source.cpp"}, "could not write the keys to SCRATCH/keys"},
      {"the key source", {KEYGEN_PROGRAM, "HOME/keys", "SCRATCH/source.cpp"}, "could not write SCRATCH/source.cpp"},
      {"the picture folder", {ARTWORK_PROGRAM, "SCRATCH", "WORK/sheet.png"}, "cannot write SCRATCH"},
      {"the contact sheet", {ARTWORK_PROGRAM, "WORK", "SCRATCH/sheet.png"}, "cannot write SCRATCH/sheet.png"},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const auto place = [&](const std::string& text) {
        return Replaced(text, {{"SCRATCH", scene.root / "home/scratch"}, {"HOME", scene.root / "home"},
                               {"WORK", scene.root / "work"}});
      };
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& argument : row.arguments) arguments.push_back(place(argument));
      const std::string errorsPath = scene.root / "stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      const std::string program = row.arguments.front().substr(row.arguments.front().rfind('/') + 1);
      EXPECT_EQ(TempFolder::Read(errorsPath), program + ": " + place(row.says) + ": the symbolic link '" +
                                                  (scene.root / "tmp/scratch") +
                                                  "' is another user's, in a sticky folder that anyone may write "
                                                  "to; it is not followed\n");
      EXPECT_EQ(TempFolder::Entries(scene.root / "private"), std::set<std::string>{"victim.wav"});
      EXPECT_EQ(TempFolder::Read(scene.victim), "private bytes");
    }
  });
}

// A key pair decides what a build trusts, as a library decides what runs. tarvo-keygen used to take
// the pair in a key folder another user made (in the sticky temporary folder, or in a folder
// anyone may write to), and wrote that user's public key into the user's source with status 0: the
// user's build then trusted what they signed. Now the key folder and its keys are held to the trust
// rule before any key is read or made, however the folder is named: status 1, one line saying which
// folder and whose, and the source is not written; nothing is made in a folder others may write to.
// The user's own key folder in the sticky folder, and in the user's home, is used as before.
TEST(ToolSharedFolderTest, TheKeyGeneratorTakesNoKeyFromAFolderOthersMayHaveFilled) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const struct {
    const char* what;
    std::string folder;          // the key folder made for the row, in the scene; empty: none
    uid_t Cast::*owner;          // whose it and its keys are
    std::string current, named;  // where the tool is started, and KEYDIR as named there
    std::string refused;         // the folder or file named in the refusal, "OWNER" its owner's uid
  } rows[] = {
      {"another user's key folder", "tmp/keys", &Cast::planter, "work", "ROOT/tmp/keys", "the folder 'ROOT/tmp/keys' "
       "belongs to another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"the same from inside it", "tmp/keys", &Cast::planter, "tmp/keys", ".", "the folder 'ROOT/tmp/keys' belongs to "
       "another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"the same as the current folder", "tmp/keys", &Cast::planter, "tmp/keys", "/proc/self/cwd",
       "the folder 'ROOT/tmp/keys' belongs to another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"the same through a descriptor", "tmp/keys", &Cast::planter, "work", "/dev/fd/9",
       "the folder 'ROOT/tmp/keys' belongs to another user (uid OWNER), in a sticky folder that anyone may write to"},
      {"another user's key in the user's own folder", "home/keys", &Cast::saver, "work", "ROOT/home/keys",
       "the file 'ROOT/home/keys/resource_private.pem' belongs to another user (uid PLANTER)"},
      {"the user's key folder in a folder anyone may write to", "work/keys", &Cast::saver, "home", "ROOT/work/keys",
       "the folder 'ROOT/work' of uid OWNER may be written by other users: anyone may write to it"},
      {"a key folder yet to be made there", "", &Cast::saver, "home", "ROOT/work/keys",
       "the folder 'ROOT/work' of uid OWNER may be written by other users: anyone may write to it"},
      {"the user's own key folder in the sticky folder", "tmp/keys", &Cast::saver, "work", "ROOT/tmp/keys", ""},
      {"the user's own key folder, made in the home", "", &Cast::saver, "work", "ROOT/home/keys", ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const uid_t owner = cast.*row.owner;
      const auto place = [&](const std::string& text) {
        return Replaced(text, {{"ROOT", scene.root.Path()},
                               {"PLANTER", std::to_string(cast.planter)},
                               {"OWNER", std::to_string(owner)}});
      };
      const std::string keys = scene.root / row.folder;
      if (!row.folder.empty()) {
        ASSERT_EQ(mkdir(keys.c_str(), 0755), 0);
        ASSERT_EQ(chown(keys.c_str(), owner, owner), 0);
        for (const char* key : {"resource_private.pem", "resource_public.pem"}) {
          const std::string file = scene.root.Write(row.folder + "/" + key, "their key\n");
          const uid_t keyOwner = row.folder == "home/keys" ? cast.planter : owner;
          ASSERT_EQ(chown(file.c_str(), keyOwner, keyOwner), 0);
        }
      }
      const std::string source = scene.root / "home/source.cpp";
      const std::vector<std::string> arguments =
          AsSaverIn(cast.saver, scene.root / row.current, row.folder.empty() ? scene.root.Path() : keys,
                    {KEYGEN_PROGRAM, place(row.named), source});
      ExpectKeysTakenOrRefused(arguments, scene.root / "stderr", source, place(row.named),
                               row.refused.empty() ? "" : place(row.refused));
      EXPECT_FALSE(TempFolder::Exists(scene.root / "work/keys") && row.folder.empty()) << "a key folder was made";
    }
  });
}

// In a folder others may write to that is not sticky, any of them may give any link there the name
// GENERATED_SOURCE names: root's link to the user's "home/take.txt", moved to "proj/k.cpp" in the
// user's folder of mode 0777, led tarvo-keygen to replace the take with the key's source, status
// 0. Now no link is followed there, whoever's it is: status 1, one line naming the link, the take
// as it was. In a sticky folder no third user may move it, and root's link is followed as before.
TEST(ToolSharedFolderTest, TheKeyGeneratorWritesNoSourceThroughALinkAnyoneThereMayHaveNamed) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  for (const mode_t mode : {mode_t(0777), mode_t(01777)}) {
    ForEachCast([&](const Cast& cast) {
      const bool sticky = mode & S_ISVTX;
      SCOPED_TRACE(std::string(sticky ? "a sticky folder, " : "a folder that is not sticky, ") + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string proj = scene.root / "proj", link = proj + "/k.cpp";
      const std::string take = scene.root.Write("home/take.txt", "the user's take\n");
      ASSERT_EQ(chown(take.c_str(), cast.saver, cast.saver), 0);
      ASSERT_EQ(mkdir(proj.c_str(), 0700), 0);
      ASSERT_EQ(chown(proj.c_str(), cast.saver, GroupNoOneElseIsIn(cast.saver)), 0);
      ASSERT_EQ(chmod(proj.c_str(), mode), 0);
      ASSERT_EQ(symlink(take.c_str(), link.c_str()), 0);  // root's
      std::vector<std::string> arguments = AsSaver(cast.saver);
      for (const std::string& word : {std::string(KEYGEN_PROGRAM), scene.root / "home/keys", link})
        arguments.push_back(word);
      const std::string errorsPath = scene.root / "work/stderr";
      const int status = StatusWithErrorsIn(arguments, errorsPath);
      if (sticky) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << TempFolder::Read(errorsPath);
        EXPECT_EQ(TempFolder::Read(take).compare(0, 12, "// Generated"), 0) << "the source is not where the link leads";
        return;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_EQ(TempFolder::Read(errorsPath),
                "tarvo-keygen: could not write " + link + ": the symbolic link '" + link +
                    "' is in a folder that others may write to and that is not sticky, where any of them may have "
                    "given it that name; it is not followed\n");
      EXPECT_EQ(TempFolder::Read(take), "the user's take\n");
    });
  }
}

// tarvo-keygen took the keys where the rule answered "nobody else" without knowing: in a folder
// root:G of mode 2775 or 0775 whose group G the database does not list, or lists with no member
// (status 0, though every process holding G may have put its key there), and, with /proc gone (a
// mount namespace with an empty folder over it, as a chroot or a container may be), in a folder
// whose ACL lets another user write, whose ACL it then never read. Now a group the database does
// not list, or lists with no member, may have anyone in it, and the ACL is read through the
// folder's own descriptor: status 1, one line naming the folder and why. The user's own key folder
// in root's folder of a private group the database lists is taken, with /proc or without.
TEST(ToolSharedFolderTest, TheKeyGeneratorTakesNoKeyWhereItCannotShowNobodyElseMayWrite) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const std::string unshare = "/usr/bin/unshare";
  if (access(unshare.c_str(), X_OK) != 0 || system((unshare + " -m true 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no mount namespace here (" << unshare << " -m is missing or not permitted)";
  const gid_t unlisted = UnlistedGroup(), memberless = MemberlessGroup();
  // The saver's private group is one the database gives it (CastGroups).
  const UserDatabase database({}, CastGroups());
  if (!database.Here()) return;
  enum class Group { kPrivate, kUnlisted, kMemberless };  // the shared folder's
  const struct {
    const char* what;
    mode_t mode;
    Group group;
    bool acl;         // an ACL lets kThirdUser write to it
    bool withoutProc;  // an empty folder over /proc
    std::string refused;  // after "the folder 'ROOT/shared' of uid 0 may be written by other users: "; empty: taken
  } rows[] = {
      {"a group the database does not list", 02775, Group::kUnlisted, false, false,
       "its group (gid {G}), which the group database does not list, may write to it"},
      {"the same, not taken on by its folders", 0775, Group::kUnlisted, false, false,
       "its group (gid {G}), which the group database does not list, may write to it"},
      {"the same without /proc", 0775, Group::kUnlisted, false, true,
       "its group (gid {G}), which the group database does not list, may write to it"},
      {"a group the database lists with no member", 02775, Group::kMemberless, false, false,
       "its group (gid {M}), which the group database lists with no member, may write to it"},
      {"the same, with no member, not taken on by its folders", 0775, Group::kMemberless, false, false,
       "its group (gid {M}), which the group database lists with no member, may write to it"},
      {"an ACL letting another user write", 0775, Group::kPrivate, true, false, "its ACL lets uid {T} write to it"},
      {"the same without /proc", 0775, Group::kPrivate, true, true, "its ACL lets uid {T} write to it"},
      {"a private group the database lists", 0775, Group::kPrivate, false, false, ""},
      {"the same without /proc", 0775, Group::kPrivate, false, true, ""},
  };
  ForEachCast([&](const Cast& cast) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", " + cast.what);
      Scene scene(cast.saver, cast.planter);
      const std::string shared = scene.root / "shared", keys = shared + "/keys";
      ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
      const gid_t group = row.group == Group::kUnlisted     ? unlisted
                          : row.group == Group::kMemberless ? memberless
                                                            : CastPrivateGroup(cast.saver);
      ASSERT_EQ(chown(shared.c_str(), 0, group), 0);
      ASSERT_EQ(chmod(shared.c_str(), row.mode), 0);
      if (row.acl && !SetAcl(shared, {{ACL_USER_OBJ, 7, 0}, {ACL_USER, 7, kThirdUser}, {ACL_GROUP_OBJ, 5, 0},
                                      {ACL_MASK, 7, 0}, {ACL_OTHER, 5, 0}})) {
        std::printf("  (not run here: %s, %s: no ACLs)\n", row.what, cast.what);
        continue;
      }
      ASSERT_EQ(mkdir(keys.c_str(), 0755), 0);
      ASSERT_EQ(chown(keys.c_str(), cast.saver, cast.saver), 0);
      const std::string source = scene.root / "home/source.cpp";
      std::vector<std::string> arguments;
      // /proc covered by an empty folder but for what the checked build's sanitizer reads of its own
      // (its options, to leave the leak check out: it stops the program's threads through /proc;
      // the program's name), which the programs never read.
      if (row.withoutProc)
        arguments = {unshare, "-m", "/bin/sh", "-c",
                     "mount -t tmpfs none /proc && mkdir /proc/self && ln -s \"$1\" /proc/self/exe && "
                     "printf 'ASAN_OPTIONS=detect_leaks=0\\0' >/proc/self/environ && shift && exec \"$@\"",
                     "sh", KEYGEN_PROGRAM};
      for (const std::string& word : AsSaver(cast.saver)) arguments.push_back(word);
      for (const std::string& word : {std::string(KEYGEN_PROGRAM), keys, source}) arguments.push_back(word);
      // Without /proc the system gives no folder's path: the folder is named from the keys' up.
      const std::string words =
          "the folder '" + (row.withoutProc ? keys + "/.." : shared) + "' of uid 0 may be written by other users: " +
          Replaced(row.refused, {{"{G}", std::to_string(unlisted)},
                                 {"{M}", std::to_string(memberless)},
                                 {"{T}", std::to_string(kThirdUser)}});
      ExpectKeysTakenOrRefused(database.Around(arguments), scene.root / "stderr", source, keys,
                               row.refused.empty() ? "" : words);
    }
  });
}

// A key folder in a folder of a group the database gives root alone (gid 0, NAME:x:G:root), or
// of a gid whose second entry names another user, counted as one of the user's private group: the
// key generator took the keys another user holding that group may have put there (status 0). Now
// it takes none, in one line naming the folder and the group, status 1. A gid whose every entry
// names the user alone is still the user's. As user 2001 of a database of the test's own.
TEST(ToolSharedFolderTest, TheKeyGeneratorTakesNoKeyFromAFolderOfAGroupNotTheUsersAlone) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: planting needs the test to act as another user";
  const UserDatabase database(kSharingUsers, kSharingGroups);
  if (!database.Here()) return;
  const std::string rootListed = "which the group database lists with root as a member";
  const struct {
    gid_t group;
    std::string refused;  // after "may be written by other users: "; empty: taken
  } rows[] = {
      {0, "its group (gid 0), " + rootListed + ", may write to it"},
      {kRootAloneGroup, "its group (gid 3105), " + rootListed + ", may write to it"},
      {kTwoEntriesGroup, "its group (gid 3106) has other members and may write to it"},
      {kTwoPrivateEntriesGroup, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("gid " + std::to_string(row.group));
    Scene scene(kSharingUser, kSharingOther);
    const std::string shared = scene.root / "shared", keys = shared + "/keys", source = scene.root / "home/source.cpp";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chown(shared.c_str(), 0, row.group), 0);
    ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
    ASSERT_EQ(mkdir(keys.c_str(), 0755), 0);
    ASSERT_EQ(chown(keys.c_str(), kSharingUser, kSharingUser), 0);
    std::vector<std::string> command = AsSaver(kSharingUser);
    for (const std::string& word : {std::string(KEYGEN_PROGRAM), keys, source}) command.push_back(word);
    ExpectKeysTakenOrRefused(
        database.Around(command), scene.root / "stderr", source, keys,
        row.refused.empty() ? ""
                            : "the folder '" + shared + "' of uid 0 may be written by other users: " + row.refused);
  }
}

}  // namespace

// The trust rule (posix/Trust.h): who besides the process user may write to a folder, by its mode,
// its group's members and its ACL; and what a walk reached judged by the folders that hold it,
// whatever folder the walk started in and however the name was written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <linux/posix_acl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "TempFolder.h"
#include "UserDatabase.h"
#include "posix/PathWalk.h"
#include "posix/Trust.h"

namespace {
namespace trust {

using namespace tarvo::test;

// Makes "asked" in `folder`, a file or a folder, of `owner` and `group`, of `mode`, with the ACL
// `acl` (none when empty), or, `inherited`, with what `acl` as `folder`'s default ACL gives what is
// made in it: its path; empty where the file system keeps no ACLs.
std::string MadeAsked(const TempFolder& folder, bool file, uid_t owner, gid_t group, mode_t mode,
                      const std::vector<AclEntry>& acl, bool inherited = false) {
  if (inherited && !SetAcl(folder.Path(), acl, true)) return std::string();
  const std::string path = file ? folder.Write("asked", "") : folder / "asked";
  if (!file) {
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
  }
  EXPECT_EQ(chown(path.c_str(), owner, group), 0);
  EXPECT_EQ(chmod(path.c_str(), mode), 0);
  return inherited || acl.empty() || SetAcl(path, acl) ? path : std::string();
}

// Says that a row of a table was not run here, and why, and goes on with the next: a row the
// system cannot set up (no ACLs, no mount namespace) leaves the others to be asked.
void NotRunHere(const char* row, const std::string& why) { std::printf("  (not run here: %s: %s)\n", row, why.c_str()); }

// Who may write to a folder or a file, as the process user (root) asks: anyone, by the others' bit;
// the group, only when someone other than root, the process user and the owner is in it; a user or
// group of its ACL, as its mask lets them. Before, a group-writable folder counted as shared only
// when it was sticky, whoever was in its group, and one that anyone may write to only when sticky
// too; ACLs were never asked.
TEST(TrustTest, OthersMayWriteByModeGroupAndAcl) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  const gid_t shared = GroupOfAnotherUser(geteuid()), privateGroup = GroupNoOneElseIsIn(geteuid());
  const std::string group = std::to_string(shared), third = std::to_string(kThirdUser);
  struct Row {
    const char* what;
    mode_t mode;
    uid_t owner;
    gid_t group;
    std::vector<AclEntry> acl;  // none when empty
    bool file;
    std::string who;  // empty: nobody else may write
  };
  const auto acl = [](int user, int namedUser, int namedGroup, gid_t id, int mask) {
    std::vector<AclEntry> entries = {
        {ACL_USER_OBJ, 7, 0}, {ACL_GROUP_OBJ, 5, 0}, {ACL_MASK, mask, 0}, {ACL_OTHER, 5, 0}};
    if (namedUser) entries.insert(entries.begin() + 1, {ACL_USER, namedUser, unsigned(user)});
    if (namedGroup) entries.insert(entries.end() - 2, {ACL_GROUP, namedGroup, id});
    return entries;
  };
  const Row rows[] = {
      {"only its owner may write", 0755, 0, 0, {}, false, ""},
      {"anyone may write", 0777, 0, 0, {}, false, "anyone may write to it"},
      {"anyone may write, sticky", 01777, 0, 0, {}, false, "anyone may write to it"},
      {"its group may write, another user in it", 0775, 0, shared, {}, false,
       "its group (gid " + group + ") has other members and may write to it"},
      {"the same, sticky", 01775, 0, shared, {}, false,
       "its group (gid " + group + ") has other members and may write to it"},
      {"its group may write, no one else in it", 0775, 0, privateGroup, {}, false, ""},
      {"the same, sticky", 01775, 0, privateGroup, {}, false, ""},
      {"its ACL lets another user write", 0775, 0, privateGroup, acl(kThirdUser, 7, 0, 0, 7), false,
       "its ACL lets uid " + third + " write to it"},
      {"its ACL lets another user write, but its mask does not", 0755, 0, privateGroup, acl(kThirdUser, 7, 0, 0, 5),
       false, ""},
      {"its ACL lets its owner write by name", 0775, kOtherUser, privateGroup, acl(kOtherUser, 7, 0, 0, 7), false, ""},
      {"its ACL lets a group with another user in it write", 0775, 0, privateGroup, acl(0, 0, 7, shared, 7), false,
       "its ACL lets gid " + group + ", which has other members, write to it"},
      {"a file anyone may write", 0666, 0, 0, {}, true, "anyone may write to it"},
      {"a file its group may write, another user in it", 0664, 0, shared, {}, true,
       "its group (gid " + group + ") has other members and may write to it"},
      {"a file only its owner may write", 0644, 0, shared, {}, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const std::string path = MadeAsked(folder, row.file, row.owner, row.group, row.mode, row.acl);
    if (path.empty()) {
      NotRunHere(row.what, "no ACLs here");
      continue;
    }
    const posix::PathEnd end = posix::WalkPath(path);
    std::string who;
    EXPECT_EQ(posix::OthersMayWrite(end.file.Get(), end.status, &who), !row.who.empty());
    EXPECT_EQ(who, row.who);
  }
}

// A name walked from a folder the walk starts in (the current folder for a relative name, the one
// /proc/self/cwd or a descriptor /dev/fd/N holds) used to be judged by the names the walk took
// alone: in another user's folder, "x.so" had nothing of theirs on the way. Now what a walk reached
// is judged by the folders that hold it, found from it through "..": every way of naming the same
// file gets the same answer, which names the first folder from the top that breaks the rule. The
// names the walk took count too: another user's link, or their folder left through "..".
TEST(TrustTest, TheFolderAWalkStartsInIsJudgedHoweverTheNameIsWritten) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  TempFolder top;
  ASSERT_EQ(chmod(top.Path().c_str(), 0755), 0);
  const std::string theirs = top / "theirs", mine = top / "mine", anyones = top / "anyones";
  for (const std::string& made : {theirs, mine, anyones, theirs + "/inner"}) ASSERT_EQ(mkdir(made.c_str(), 0755), 0);
  ASSERT_EQ(chmod(anyones.c_str(), 0777), 0);
  for (const char* name : {"theirs/x.so", "mine/x.so", "anyones/x.so"}) top.Write(name, "ELF");
  for (const std::string& given : {theirs, theirs + "/x.so", theirs + "/inner"})
    ASSERT_EQ(chown(given.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(symlink((mine + "/x.so").c_str(), (mine + "/their-link").c_str()), 0);
  ASSERT_EQ(lchown((mine + "/their-link").c_str(), kOtherUser, kOtherGroup), 0);
  const std::string uid = std::to_string(kOtherUser);
  const std::string theirFolder = "the folder '" + theirs + "' belongs to another user (uid " + uid + ")";
  const std::string anyonesFolder =
      "the folder '" + anyones + "' of uid 0 may be written by other users: anyone may write to it";
  const struct {
    std::string current;  // the folder the walk is made from, and the one descriptor N holds
    std::string name;
    std::string untrusted;
  } rows[] = {
      {top.Path(), theirs + "/x.so", theirFolder},
      {theirs, "x.so", theirFolder},
      {theirs, "./x.so", theirFolder},
      {theirs, "/proc/self/cwd/x.so", theirFolder},
      {theirs, "/dev/fd/N/x.so", theirFolder},
      {theirs, "../theirs/x.so", theirFolder},
      {theirs + "/inner", "../x.so", theirFolder},
      {theirs, "new.so", theirFolder},  // a name nothing has yet: its folder
      {anyones, "x.so", anyonesFolder},
      {anyones, "/dev/fd/N/x.so", anyonesFolder},
      {mine, "x.so", ""},
      {mine, "/proc/self/cwd/x.so", ""},
      {theirs, "../mine/x.so", ""},  // from their folder, to the user's own
      {theirs, "/dev/fd/N/../mine/x.so", ""},
      {top.Path(), "theirs/../mine/x.so", theirFolder},  // their folder on the way
      {mine, "their-link", "the symbolic link '" + mine + "/their-link' belongs to another user (uid " + uid + ")"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.current + ": " + row.name);
    const std::string answer = AnswerAsUser(geteuid(), getegid(), [&] {
      const int held = open(row.current.c_str(), O_PATH | O_DIRECTORY);
      if (held < 0 || chdir(row.current.c_str()) != 0) return std::string("(cannot go there)");
      std::string name = row.name;
      if (name.compare(0, 10, "/dev/fd/N/") == 0) name.replace(8, 1, std::to_string(held));
      return posix::Untrusted(posix::WalkPath(name));
    });
    EXPECT_EQ(answer, row.untrusted);
  }
}

// The rule used to answer "nobody else" where it could not know: a group the user database has no
// entry for counted as a private group of one, though every process holding it may write; and
// where the ACL could not be read through /proc (a chroot or a container without it), the mode
// bits alone were asked. Now a group the database does not list may have anyone in it, and the ACL
// is read through the descriptor itself (a folder opened again for reading through itself, a file
// open for reading); where it cannot be, the answer says so and counts as others. A group the
// database lists with no member at all (Debian's users, staff) still counted as a private group of
// one, by the folder, the file, an ACL entry and a default ACL, though whoever a login or a
// service gave it may write: it is others now too.
TEST(TrustTest, WhatCannotBeShownToBeTheUsersAloneIsOthers) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  const gid_t unlisted = UnlistedGroup(), quiet = GroupNoOneElseIsIn(geteuid()), memberless = MemberlessGroup();
  const std::string gid = std::to_string(unlisted), noMember = std::to_string(memberless);
  const std::vector<AclEntry> theirAcl = {
      {ACL_USER_OBJ, 7, 0}, {ACL_USER, 7, kThirdUser}, {ACL_GROUP_OBJ, 5, 0}, {ACL_MASK, 7, 0}, {ACL_OTHER, 5, 0}};
  const auto groupAcl = [](gid_t group) {
    return std::vector<AclEntry>{
        {ACL_USER_OBJ, 7, 0}, {ACL_GROUP_OBJ, 5, 0}, {ACL_GROUP, 7, group}, {ACL_MASK, 7, 0}, {ACL_OTHER, 5, 0}};
  };
  const struct {
    const char* what;
    mode_t mode;
    gid_t group;
    std::vector<AclEntry> acl;  // none when empty
    bool file, withoutProc;     // asked of a file through its walk's O_PATH descriptor; /proc gone
    std::string who;
    bool inherited = false;  // `acl` is its folder's default ACL, which the file made in it takes on
  } rows[] = {
      {"a group the database does not list", 0775, unlisted, {}, false, false,
       "its group (gid " + gid + "), which the group database does not list, may write to it"},
      {"the same, its folders taking its group", 02775, unlisted, {}, false, false,
       "its group (gid " + gid + "), which the group database does not list, may write to it"},
      {"a file of it", 0664, unlisted, {}, true, false,
       "its group (gid " + gid + "), which the group database does not list, may write to it"},
      {"an ACL naming it", 0775, quiet, groupAcl(unlisted), false, false,
       "its ACL lets gid " + gid + ", which the group database does not list, write to it"},
      {"a group the database lists with no member", 0775, memberless, {}, false, false,
       "its group (gid " + noMember + "), which the group database lists with no member, may write to it"},
      {"the same, its folders taking the group with no member", 02775, memberless, {}, false, false,
       "its group (gid " + noMember + "), which the group database lists with no member, may write to it"},
      {"a file of the group with no member", 0664, memberless, {}, true, false,
       "its group (gid " + noMember + "), which the group database lists with no member, may write to it"},
      {"an ACL naming the group with no member", 0775, quiet, groupAcl(memberless), false, false,
       "its ACL lets gid " + noMember + ", which the group database lists with no member, write to it"},
      {"a file made where a default ACL names it", 0664, quiet, groupAcl(memberless), true, false,
       "its ACL lets gid " + noMember + ", which the group database lists with no member, write to it", true},
      {"a private group of one the database lists", 0775, quiet, {}, false, false, ""},
      {"a file of it made where the default ACL names it", 0664, quiet, groupAcl(quiet), true, false, "", true},
      {"an ACL read without /proc", 0775, quiet, theirAcl, false, true,
       "its ACL lets uid " + std::to_string(kThirdUser) + " write to it"},
      {"a file's ACL, which only /proc could read through its path alone", 0664, quiet, theirAcl, true, true,
       "its ACL cannot be read: it is not open to read and the system shows no link to a descriptor (/proc) to read "
       "it through"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const std::string path = MadeAsked(folder, row.file, 0, row.group, row.mode, row.acl, row.inherited);
    if (path.empty()) {
      NotRunHere(row.what, "no ACLs here");
      continue;
    }
    const std::string answer = AnswerAsUser(geteuid(), getegid(), [&] {
      // A mount namespace of its own, /proc covered by an empty folder, for this copy alone.
      if (row.withoutProc && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                              mount("none", "/proc", "tmpfs", 0, nullptr) != 0))
        return std::string("(no mount namespace here: ") + std::strerror(errno) + ")";
      const posix::PathEnd end = posix::WalkPath(path);
      std::string who;
      const bool others = posix::OthersMayWrite(end.file.Get(), end.status, &who);
      return others == !who.empty() ? who : "(answered " + std::to_string(others) + " with '" + who + "')";
    });
    if (answer.compare(0, 23, "(no mount namespace her") == 0) {
      NotRunHere(row.what, answer);
      continue;
    }
    EXPECT_EQ(answer, row.who);
  }
}

// A group counted as the user's private group when the first entry the database gave for its
// number named no one but the user or root: a group whose one member is root (gid 0 as a container
// gives it to an arbitrary user, NAME:x:G:root), or whose second line of the same number names
// another user, let whoever held it write where the user took folders for their own. Now every
// entry for the number and every user whose primary group it is must name the process user alone;
// root only for a process of root's. Each row as user 2001 of a database of the test's own, a
// folder of mode 2775 of the group (or one the ACL names).
TEST(TrustTest, AGroupIsTheUsersAloneOnlyWhenEveryEntryOfItsNumberNamesTheUserAlone) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  const UserDatabase database(kSharingUsers, kSharingGroups);
  if (!database.Here()) return;
  const auto groupAcl = [](gid_t group) {
    return std::vector<AclEntry>{
        {ACL_USER_OBJ, 7, 0}, {ACL_GROUP_OBJ, 5, 0}, {ACL_GROUP, 7, group}, {ACL_MASK, 7, 0}, {ACL_OTHER, 5, 0}};
  };
  const std::string rootListed = "which the group database lists with root as a member";
  const struct {
    const char* what;
    uid_t asker;  // the process user
    gid_t group;
    std::vector<AclEntry> acl;  // none when empty
    std::string who;
  } rows[] = {
      {"gid 0, root alone in it", 2001, 0, {}, "its group (gid 0), " + rootListed + ", may write to it"},
      {"a group whose entry names root alone",
       2001,
       3105,
       {},
       "its group (gid 3105), " + rootListed + ", may write to it"},
      {"a gid whose second entry names another user",
       2001,
       3106,
       {},
       "its group (gid 3106) has other members and may write to it"},
      {"the same, the entries the other way round",
       2001,
       3107,
       {},
       "its group (gid 3107) has other members and may write to it"},
      {"an ACL entry of gid 0", 2001, 2001, groupAcl(0), "its ACL lets gid 0, " + rootListed + ", write to it"},
      {"an ACL entry of the gid with two entries", 2001, 2001, groupAcl(3106),
       "its ACL lets gid 3106, which has other members, write to it"},
      {"the user's private group", 2001, 2001, {}, ""},
      {"a gid whose two entries each name the user alone", 2001, 3108, {}, ""},
      {"gid 0 for root", 0, 0, {}, ""},
      {"a group whose entry names root alone, for root", 0, 3105, {}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const std::string path = MadeAsked(folder, false, row.asker, row.group, 02775, row.acl);
    if (path.empty()) {
      NotRunHere(row.what, "no ACLs here");
      continue;
    }
    EXPECT_EQ(database.AnswerAs(row.asker, row.asker,
                                [&] {
                                  const posix::PathEnd end = posix::WalkPath(path);
                                  std::string who;
                                  const bool others = posix::OthersMayWrite(end.file.Get(), end.status, &who);
                                  return others == !who.empty()
                                             ? who
                                             : "(answered " + std::to_string(others) + " with '" + who + "')";
                                }),
              row.who);
  }
}

// The folders above one a descriptor holds are reached through ".." as the process user; one it may
// not search leaves the rest unjudged, which is no trust.
TEST(TrustTest, AFolderAboveThatCannotBeReachedIsNoTrust) {
  if (!MayActAsAnotherUser()) GTEST_SKIP() << "no second user here: giving files away needs root";
  TempFolder top;
  ASSERT_EQ(chmod(top.Path().c_str(), 0755), 0);
  const std::string closed = top / "closed", inner = closed + "/inner";
  ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
  ASSERT_EQ(chown(inner.c_str(), kOtherUser, kOtherGroup), 0);
  const int held = open(inner.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string answer =
      AnswerAsUser(kOtherUser, kOtherGroup, [&] { return posix::Untrusted(posix::WalkPath("x.so", held, inner)); });
  close(held);
  EXPECT_EQ(answer, "the folder above '" + closed + "' cannot be reached: Permission denied");
}

}  // namespace trust
}  // namespace

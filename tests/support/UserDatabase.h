// A user and group database of a test's own: the system's /etc/passwd and /etc/group with the
// test's lines after theirs, seen in their place by a process the test starts, and by that process
// alone (a mount namespace of its own), so that a test may give a group the entries a container or a
// second line of the group file gives it without changing the machine's. Only where the process may
// make mount namespaces (root, MayActAsAnotherUser): elsewhere Why() says why not.
#pragma once

#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace tarvo {
namespace test {

// The users and groups of the scenes of groups a container or a second line of the group file
// gives (kSharingUsers, kSharingGroups): user 2001 with the private group 2001, user 2003 with
// 2003; gid 3105 whose entry names root alone ("r15:x:3105:root"), gid 3106 of two entries, the
// first naming 2001 and the second 2003, gid 3107 the same the other way round, and gid 3108 of two
// entries that each name 2001 alone. gid 0 keeps the system's entry, root alone.
const uid_t kSharingUser = 2001, kSharingOther = 2003;
const gid_t kRootAloneGroup = 3105, kTwoEntriesGroup = 3106, kTwoEntriesReversedGroup = 3107,
            kTwoPrivateEntriesGroup = 3108;
extern const std::vector<std::string> kSharingUsers, kSharingGroups;

// The casts of the tests of whole programs (SharedFolderScene.h) each need a private group of the
// saver's: root has gid 0, root alone; the second user (kOtherUser) may have none, its primary group
// shared with other accounts (nobody's nogroup, with sync and _apt). CastGroups gives it one,
// kOwnGroupOfOther, whose one entry names it alone; empty where the system has no account of that
// user. CastPrivateGroup is the saver's private group in a database with those lines.
const gid_t kOwnGroupOfOther = 4400;
std::vector<std::string> CastGroups();
gid_t CastPrivateGroup(uid_t saver);

class UserDatabase {
 public:
  // `users` are lines of the passwd file ("u2001:x:2001:2001::/:/bin/sh"), `groups` of the group
  // file ("r15:x:3105:root"), each after the system's own.
  UserDatabase(const std::vector<std::string>& users, const std::vector<std::string>& groups);
  UserDatabase(const UserDatabase&) = delete;
  UserDatabase& operator=(const UserDatabase&) = delete;

  // Empty where the database can be put in place here, else why not (no unshare, no mount
  // namespace): the rows that need it then say they were not run, and why.
  const std::string& Why() const { return fWhy; }
  // Whether it can be put in place here; where it cannot, says so ("  (not run here: WHY)") for a
  // test to leave the rows that need it.
  bool Here() const;
  // The words that start `command` (a program and its words, as AsSaver starts it) in a mount
  // namespace of its own, with this database in place of the system's.
  std::vector<std::string> Around(const std::vector<std::string>& command) const;
  // Answers what `body` answers in a copy of the test process (AnswerAsUser) that has put this
  // database in place and then become `user` of `group`.
  std::string AnswerAs(uid_t user, gid_t group, const std::function<std::string()>& body) const;

 private:
  TempFolder fFolder;
  std::string fUsers, fGroups;  // the files
  std::string fWhy;
};

}  // namespace test
}  // namespace tarvo

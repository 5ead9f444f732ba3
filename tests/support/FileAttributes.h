// What a file keeps beside its bytes, as the system holds it, for the tests of saves: its extended
// attributes (its ACL among them, as the attribute "system.posix_acl_access"), and the ACLs and
// other users the tests need to set them up.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvo {
namespace test {

// Every extended attribute of a file (links not followed), by name; empty when it has none or the
// system keeps none.
std::map<std::string, std::string> AttributesOf(const std::string& path);

// An ACL entry: a tag of <linux/posix_acl.h> (ACL_USER_OBJ, ACL_USER, ...), read/write/execute
// bits, and the user or group of ACL_USER and ACL_GROUP.
struct AclEntry {
  int tag;
  int permissions;
  unsigned id;
};
// The attribute value of an ACL, its entries in the order the system keeps them.
std::string AclValue(std::vector<AclEntry> entries);
// Sets an ACL on a file or, as `defaultAcl`, the one a folder gives what is made in it; false where
// the file system keeps no ACLs.
bool SetAcl(const std::string& path, const std::vector<AclEntry>& entries, bool defaultAcl = false);

// A user and a group that are not this process's, for the tests that need another user: nobody's.
const uid_t kOtherUser = 65534;
const gid_t kOtherGroup = 65534;
// A third user and group, for the tests that need one more: a number no account has (the system
// takes any number for a process's user).
const uid_t kThirdUser = 4321;
const gid_t kThirdGroup = 4321;
// A group someone other than root and `user` is in, as the system's user database says: the primary
// group of the first account that is neither (a folder of that group that its group may write to is
// one that others may write to). kOtherGroup where there is no such account.
gid_t GroupOfAnotherUser(uid_t user);
// A group whose members, as the system's user database lists them (named in any of its entries,
// or an account whose primary group it is), are `user` and no one else: a private group of one, as
// a umask of 002 makes folders of, for which the trust rule counts no one else in it. `user`'s own
// primary group where it is one (root's gid 0 has root alone on most systems). kOtherGroup where
// there is none (the rows that need one then fail, naming it).
gid_t GroupNoOneElseIsIn(uid_t user);
// A group the database lists with no member at all, neither in its entry nor as an account's
// primary group (Debian's "users" and "staff"): no one's private group, for the trust rule. kOtherGroup
// where there is none (the rows that need one then fail, naming it).
gid_t MemberlessGroup();
// A group number the database has no entry for, as a container or a service manager may give one:
// the first from 4322 up that getgrgid does not find.
gid_t UnlistedGroup();
// Whether the process may act as another user (root).
bool MayActAsAnotherUser();
// Runs `body` in a copy of the test process (StatusOfForkedTest) that has become kOtherUser of
// kOtherGroup and `moreGroups`; its end as waitpid gives it. Only where MayActAsAnotherUser.
int StatusAsAnotherUser(const std::function<void()>& body, const std::vector<gid_t>& moreGroups = {});
// Runs `body` in a copy of the test process that has become `user` of `group` (none changed when
// `user` is the process's own) and answers what `body` answered; "(ended: STATUS)" or "(threw:
// WHAT)" when it gave no answer. Only where MayActAsAnotherUser, for another user.
std::string AnswerAsUser(uid_t user, gid_t group, const std::function<std::string()>& body);

// The kernel's protections for what is planted in sticky folders, all at one level while the
// object lives, and as they were when it goes: fs.protected_symlinks and protected_hardlinks at
// the level or 1 (their highest), protected_fifos and protected_regular at the level (0, 1 or 2).
class KernelProtections {
 public:
  explicit KernelProtections(int level);
  ~KernelProtections();
  KernelProtections(const KernelProtections&) = delete;
  KernelProtections& operator=(const KernelProtections&) = delete;
  // Empty when the level holds, else why not (the settings cannot be written here).
  const std::string& WhyNot() const { return fWhyNot; }

 private:
  std::vector<std::pair<std::string, std::string>> fSaved;  // file, its earlier text
  std::string fWhyNot;
};

// Sets or clears a file's or folder's append-only and immutable flags (chattr +a, +i); false where
// the file system keeps none or the process may not set them (root may, on most file systems).
bool SetLockFlags(const std::string& path, bool appendOnly, bool immutable);
// Whether SetLockFlags works here: tried on a file of the test's own in the temporary folder.
bool MayLockFiles();

}  // namespace test
}  // namespace tarvo

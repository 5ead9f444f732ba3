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
// Whether the process may act as another user (root).
bool MayActAsAnotherUser();
// Runs `body` in a copy of the test process (StatusOfForkedTest) that has become kOtherUser of
// kOtherGroup and `moreGroups`; its end as waitpid gives it. Only where MayActAsAnotherUser.
int StatusAsAnotherUser(const std::function<void()>& body, const std::vector<gid_t>& moreGroups = {});

// Sets or clears a file's or folder's append-only and immutable flags (chattr +a, +i); false where
// the file system keeps none or the process may not set them (root may, on most file systems).
bool SetLockFlags(const std::string& path, bool appendOnly, bool immutable);
// Whether SetLockFlags works here: tried on a file of the test's own in the temporary folder.
bool MayLockFiles();

}  // namespace test
}  // namespace tarvo

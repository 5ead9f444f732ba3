// The entries of a POSIX ACL as the system keeps it in an extended attribute
// ("system.posix_acl_access", "system.posix_acl_default"): read for the platform's file service, the
// save (FileReplacement.cpp) and the trust rule (posix/Trust.h).
//
// Thread rule: any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace posix {

extern const char kAccessAcl[];
extern const char kDefaultAcl[];

struct AclEntry {
  int tag;          // ACL_USER_OBJ, ACL_USER, ACL_GROUP_OBJ, ACL_GROUP, ACL_MASK, ACL_OTHER
  int permissions;  // 4 read, 2 write, 1 search
  uint32_t id;      // the user or group of ACL_USER and ACL_GROUP
};

// The entries of the attribute `attribute` of what `path` names, its last name followed or not
// (`follow`). False with errno set when they cannot be read: ENODATA when it has none, ENOTSUP or
// EOPNOTSUPP where the file system keeps none.
bool ReadAcl(const std::string& path, bool follow, const char* attribute, std::vector<AclEntry>* entries);
// The same of what `descriptor` stands for, through it: a descriptor open for reading or writing (one
// open as a path alone, O_PATH, gives EBADF).
bool ReadAcl(int descriptor, const char* attribute, std::vector<AclEntry>* entries);

}  // namespace posix

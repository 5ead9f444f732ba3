#include "posix/AccessControl.h"

#include <cerrno>
#include <cstring>
#include <endian.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>

namespace posix {

const char kAccessAcl[] = "system.posix_acl_access";
const char kDefaultAcl[] = "system.posix_acl_default";

namespace {

// The entries of an ACL attribute as `get` (the attribute's value into a buffer of a size, or its
// size for none, as getxattr answers) reads it.
template <typename Get>
bool ReadAclWith(Get get, std::vector<AclEntry>* entries) {
  entries->clear();
  std::vector<char> acl;
  ssize_t size;
  do {
    size = get(nullptr, 0);
    if (size < 0) return false;
    acl.resize(size_t(size));
    size = size ? get(acl.data(), acl.size()) : 0;
  } while (size < 0 && errno == ERANGE);  // it grew meanwhile: again
  if (size < 0) return false;
  if (size < ssize_t(sizeof(posix_acl_xattr_header))) {
    errno = ENODATA;
    return false;
  }
  for (size_t at = sizeof(posix_acl_xattr_header); at + sizeof(posix_acl_xattr_entry) <= size_t(size);
       at += sizeof(posix_acl_xattr_entry)) {
    posix_acl_xattr_entry entry;
    std::memcpy(&entry, acl.data() + at, sizeof entry);
    entries->push_back({le16toh(entry.e_tag), le16toh(entry.e_perm) & 7, le32toh(entry.e_id)});
  }
  return true;
}

}  // namespace

bool ReadAcl(const std::string& path, bool follow, const char* attribute, std::vector<AclEntry>* entries) {
  const auto get = follow ? getxattr : lgetxattr;
  return ReadAclWith([&](void* value, size_t size) { return get(path.c_str(), attribute, value, size); }, entries);
}

bool ReadAcl(int descriptor, const char* attribute, std::vector<AclEntry>* entries) {
  return ReadAclWith([&](void* value, size_t size) { return fgetxattr(descriptor, attribute, value, size); }, entries);
}

}  // namespace posix

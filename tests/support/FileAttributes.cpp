#include "FileAttributes.h"

#include <algorithm>
#include <cstring>
#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace tarvo {
namespace test {

std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::vector<char> names(65536);
  const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
  for (ssize_t at = 0; size > 0 && at < size; at += ssize_t(std::strlen(&names[size_t(at)])) + 1) {
    const char* name = &names[size_t(at)];
    std::vector<char> value(65536);
    const ssize_t length = lgetxattr(path.c_str(), name, value.data(), value.size());
    attributes[name] = length < 0 ? "(unreadable)" : std::string(value.data(), size_t(length));
  }
  return attributes;
}

std::string AclValue(std::vector<AclEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AclEntry& a, const AclEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
  posix_acl_xattr_header header{htole32(POSIX_ACL_XATTR_VERSION)};
  std::string value(reinterpret_cast<const char*>(&header), sizeof header);
  for (const AclEntry& entry : entries) {
    const bool named = entry.tag == ACL_USER || entry.tag == ACL_GROUP;
    posix_acl_xattr_entry raw{htole16(uint16_t(entry.tag)), htole16(uint16_t(entry.permissions)),
                              htole32(named ? entry.id : uint32_t(ACL_UNDEFINED_ID))};
    value.append(reinterpret_cast<const char*>(&raw), sizeof raw);
  }
  return value;
}

bool SetAcl(const std::string& path, const std::vector<AclEntry>& entries, bool defaultAcl) {
  const std::string value = AclValue(entries);
  return setxattr(path.c_str(), defaultAcl ? "system.posix_acl_default" : "system.posix_acl_access", value.data(),
                  value.size(), 0) == 0;
}

bool MayActAsAnotherUser() { return geteuid() == 0; }

int StatusAsAnotherUser(const std::function<void()>& body, const std::vector<gid_t>& moreGroups) {
  return StatusOfForkedTest([&] {
    std::vector<gid_t> groups = {kOtherGroup};
    groups.insert(groups.end(), moreGroups.begin(), moreGroups.end());
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0)
      throw std::runtime_error("cannot become another user");
    body();
  });
}

bool SetLockFlags(const std::string& path, bool appendOnly, bool immutable) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  int flags = 0;
  bool set = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  flags = (flags & ~(FS_APPEND_FL | FS_IMMUTABLE_FL)) | (appendOnly ? FS_APPEND_FL : 0) |
          (immutable ? FS_IMMUTABLE_FL : 0);
  set = set && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  close(descriptor);
  return set;
}

bool MayLockFiles() {
  TempFolder folder;
  const std::string probe = folder.Write("probe", "");
  const bool may = SetLockFlags(probe, true, false);
  SetLockFlags(probe, false, false);
  return may;
}

}  // namespace test
}  // namespace tarvo

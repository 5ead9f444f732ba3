/*
 * Reads and sets what the system keeps about a file (extended attributes, ACLs, lock flags),
 * searches the user and group database, and runs test code under another identity. Identities
 * change only in a forked child, because a process that has given up root cannot take it back; the
 * parent learns the outcome from the end status or from text sent through a pipe.
 * KernelProtections changes settings of the whole machine, so they affect other processes too
 * until its destructor restores them. The database searches use the C library's shared position
 * and records, so they must not run on several threads at once.
 */
#include "FileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <pwd.h>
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
  // Linux limits both the list of names and a single value to 64 KiB, so one call with a buffer of
  // that size is enough and no size query is needed.
  std::vector<char> names(65536);
  const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
  // The names lie one after another, each ended by a zero byte. For "user.a" and "user.bc" the
  // size is 15 and the loop stands at 0 and 7, then stops at 15. A failed listing gives -1 and
  // leaves the map empty.
  for (ssize_t at = 0; size > 0 && at < size; at += ssize_t(std::strlen(&names[size_t(at)])) + 1) {
    const char* name = &names[size_t(at)];
    std::vector<char> value(65536);
    const ssize_t length = lgetxattr(path.c_str(), name, value.data(), value.size());
    // A value that cannot be read keeps its name in the map. The string is built from the length
    // because values may contain zero bytes.
    attributes[name] = length < 0 ? "(unreadable)" : std::string(value.data(), size_t(length));
  }
  return attributes;
}

std::string AclValue(std::vector<AclEntry> entries) {
  // The kernel refuses an ACL whose tags are out of order. The numbers of the tags rise in the
  // order it wants: owner 1, named users 2, owning group 4, named groups 8, mask 16, others 32.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AclEntry& a, const AclEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
  // The attribute is little-endian on every machine: a header of 4 bytes, then 8 for each entry,
  // so an ACL of three entries takes 28 bytes.
  posix_acl_xattr_header header{htole32(POSIX_ACL_XATTR_VERSION)};
  std::string value(reinterpret_cast<const char*>(&header), sizeof header);
  for (const AclEntry& entry : entries) {
    const bool named = entry.tag == ACL_USER || entry.tag == ACL_GROUP;
    // The id counts only for named users and groups; for the other tags whatever the caller put
    // there is replaced by the undefined id, as the kernel itself answers it.
    posix_acl_xattr_entry raw{htole16(uint16_t(entry.tag)), htole16(uint16_t(entry.permissions)),
                              htole32(named ? entry.id : uint32_t(ACL_UNDEFINED_ID))};
    value.append(reinterpret_cast<const char*>(&raw), sizeof raw);
  }
  return value;
}

bool SetAcl(const std::string& path, const std::vector<AclEntry>& entries, bool defaultAcl) {
  const std::string value = AclValue(entries);
  // Flags of 0 create the attribute or replace the one there. Unlike AttributesOf, this call
  // follows a symbolic link.
  return setxattr(path.c_str(), defaultAcl ? "system.posix_acl_default" : "system.posix_acl_access", value.data(),
                  value.size(), 0) == 0;
}

gid_t GroupOfAnotherUser(uid_t user) {
  gid_t group = kOtherGroup;
  // Starts the walk at the first account, wherever an earlier one stopped.
  setpwent();
  while (const passwd* account = getpwent())
    if (account->pw_uid != 0 && account->pw_uid != user) {
      group = account->pw_gid;
      break;
    }
  endpwent();
  return group;
}

namespace {

// Every group the database lists, with the users it lists in it: those its entry names, and the
// accounts whose primary group it is.
std::map<gid_t, std::vector<uid_t>> ListedMembers() {
  std::map<gid_t, std::vector<uid_t>> members;
  setgrent();
  while (const group* entry = getgrent()) {
    // Looking the group up creates its entry even when it names nobody; MemberlessGroup depends on
    // finding such empty lists. Entries that share a gid are merged.
    std::vector<uid_t>& in = members[entry->gr_gid];
    for (char** name = entry->gr_mem; name && *name; ++name) {
      const passwd* account = getpwnam(*name);
      in.push_back(account ? account->pw_uid : uid_t(-1));  // one it cannot find is someone else
    }
  }
  endgrent();
  setpwent();
  while (const passwd* account = getpwent())
    if (members.count(account->pw_gid)) members[account->pw_gid].push_back(account->pw_uid);
  endpwent();
  return members;
}

}  // namespace

gid_t GroupNoOneElseIsIn(uid_t user) {
  // This must come before getpwuid below, whose record may lie in storage that the account lookups
  // in ListedMembers reuse.
  const std::map<gid_t, std::vector<uid_t>> members = ListedMembers();
  const auto alone = [&](gid_t group) {
    const auto found = members.find(group);
    // all_of answers true for an empty list, so a group without members is ruled out first. A user
    // listed twice, by name and by primary group, still counts as alone.
    return found != members.end() && !found->second.empty() &&
           std::all_of(found->second.begin(), found->second.end(), [&](uid_t in) { return in == user; });
  };
  const passwd* account = getpwuid(user);
  return account && alone(account->pw_gid) ? account->pw_gid : kOtherGroup;
}

gid_t MemberlessGroup() {
  for (const auto& group : ListedMembers())
    if (group.second.empty()) return group.first;
  return kOtherGroup;
}

gid_t UnlistedGroup() {
  gid_t group = 4322;
  while (getgrgid(group)) ++group;
  return group;
}

bool MayActAsAnotherUser() { return geteuid() == 0; }

int StatusAsAnotherUser(const std::function<void()>& body, const std::vector<gid_t>& moreGroups) {
  return StatusOfForkedTest([&] {
    std::vector<gid_t> groups = {kOtherGroup};
    groups.insert(groups.end(), moreGroups.begin(), moreGroups.end());
    // The user changes last, since after setuid the process may no longer change its groups.
    // setgroups also drops the supplementary groups inherited from root.
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0)
      throw std::runtime_error("cannot become another user");
    body();
  });
}

std::string AnswerAsUser(uid_t user, gid_t group, const std::function<std::string()>& body) {
  Pipe answer;
  const pid_t child = StartForkedTest([&] {
    answer.CloseRead();
    std::string said;
    try {
      if (user != geteuid() && (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(user) != 0))
        throw std::runtime_error("cannot become user " + std::to_string(user));
      said = body();
    } catch (const std::exception& e) {
      // The exception's text travels through the pipe like an ordinary answer.
      said = std::string("(threw: ") + e.what() + ")";
    }
    if (!WriteAll(answer.write, said)) _exit(2);
  });
  // The parent's own copy of the write end would keep the pipe open, and the loop below would
  // never see its end.
  answer.CloseWrite();
  std::string said;
  char bytes[512];
  for (ssize_t n; (n = ::read(answer.read, bytes, sizeof bytes)) != 0;) {
    if (n > 0)
      said.append(bytes, size_t(n));
    else if (errno != EINTR)
      break;
  }
  // Waiting comes after reading: a child whose answer is larger than the pipe holds would block in
  // its write while the parent waited for it.
  const int status = WaitForForkedTest(child);
  return status == 0 ? said : "(ended: " + std::to_string(status) + ") " + said;
}

KernelProtections::KernelProtections(int level) {
  const std::pair<const char*, int> settings[] = {{"protected_symlinks", std::min(level, 1)},
                                                  {"protected_hardlinks", std::min(level, 1)},
                                                  {"protected_fifos", level},
                                                  {"protected_regular", level}};
  for (const auto& setting : settings) {
    const std::string file = std::string("/proc/sys/fs/") + setting.first;
    std::string earlier;
    if (!std::getline(std::ifstream(file), earlier)) {
      fWhyNot = file + " cannot be read here";
      return;
    }
    // A setting already at its level is neither written nor saved, so no right to write is needed
    // for it.
    if (earlier == std::to_string(setting.second)) continue;
    std::ofstream written(file);
    // The flush makes the kernel's refusal show in the stream's state here; otherwise the text
    // would still sit in the buffer.
    if (!(written << setting.second << std::flush)) {
      fWhyNot = file + " cannot be written here: " + std::strerror(errno);
      return;
    }
    // Saved only once written, so the destructor restores just what changed, even when a later
    // setting made the constructor give up.
    fSaved.emplace_back(file, earlier);
  }
}

// Objects that overlap must end in reverse order, since each restores the text it found: a level 0
// made inside a level 2 has to put the 2 back first.
KernelProtections::~KernelProtections() {
  for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) std::ofstream(it->first) << it->second << std::flush;
}

bool SetLockFlags(const std::string& path, bool appendOnly, bool immutable) {
  // Reading access is enough for the flags, and an immutable file could not be opened for writing
  // to clear them. O_NONBLOCK keeps a FIFO from waiting for a writer, and O_NOFOLLOW makes a
  // symbolic link fail instead of changing its target.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  int flags = 0;
  bool set = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  // The set call replaces all the flags at once, so the others go back as they were read. If
  // reading them failed, nothing is set.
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
  // While the append-only flag is set not even root can delete the probe, so it is cleared before
  // the folder goes.
  SetLockFlags(probe, false, false);
  return may;
}

}  // namespace test
}  // namespace tarvo

#include "posix/Trust.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <linux/posix_acl.h>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "posix/AccessControl.h"

namespace posix {

namespace {

const int kWrite = 2;  // an ACL entry's write permission

// Whether `user` is someone other than root, the process user and `owner`.
bool IsOther(uid_t user, uid_t owner) { return !IsRootsOrUsers(user) && user != owner; }

// Calls `read` (one of the database's reentrant readers, given a buffer) with a buffer that grows
// while the entry does not fit; answers what it answered.
template <typename Read>
int WithRoom(Read read) {
  std::vector<char> room(4096);
  int answer;
  while ((answer = read(room.data(), room.size())) == ERANGE && room.size() < (1u << 22)) room.resize(room.size() * 2);
  return answer;
}

// The database's enumerations of groups and of users are each one cursor for the whole process.
std::mutex gDatabaseLock;

// Who besides the process user may be in a group, as the database says.
enum class GroupAccount {
  kNoOneElse,      // every entry for its number, and every user whose primary group it is, names the
                   // process user and no one else
  kOthers,         // one names someone neither root nor the process user (a name it cannot find counts)
  kRoot,           // one names root, and the process is not root's
  kMemberless,     // listed with no member at all: whoever holds it, the database does not say
  kUnlisted,       // no entry (getgrgid_r's answers for a gid it does not know)
  kNotEnumerated,  // an entry by its number, but none among the groups the database lists
  kUnlistable      // its entries or the users cannot be read: the reason in `error`
};

// The user `name` stands for, as the database gives it; -1 when it gives none.
uid_t UserNamed(const char* name) {
  struct passwd member, *known = nullptr;
  WithRoom([&](char* room, size_t size) { return getpwnam_r(name, &member, room, size, &known); });
  return known ? known->pw_uid : uid_t(-1);
}

// Reads each entry of an enumeration (getgrent_r or getpwent_r, given an entry and a buffer) from
// its start, calling `each` with it while the buffer it points into lives; 0, or the error number
// that stopped it.
template <typename Entry, typename Open, typename Next, typename Close, typename Each>
int Enumerate(Open open, Next next, Close close, Each each) {
  open();
  int error = 0;
  for (bool found = true; found;) {
    found = false;
    const int read = WithRoom([&](char* room, size_t size) {
      Entry entry, *got = nullptr;
      const int answer = next(&entry, room, size, &got);
      if (answer == 0 && got) {
        found = true;
        each(*got);
      }
      return answer;
    });
    if (read != 0 && read != ENOENT) error = read;
  }
  close();
  return error;
}

GroupAccount OthersInGroup(gid_t group, int* error) {
  const int answer = WithRoom([&](char* room, size_t size) {
    struct group entry, *found = nullptr;
    const int read = getgrgid_r(group, &entry, room, size, &found);
    return found ? 0 : read ? read : ENOENT;
  });
  if (answer != 0) {
    *error = answer;
    const bool none = answer == ENOENT || answer == ESRCH || answer == EBADF || answer == EPERM;
    return none ? GroupAccount::kUnlisted : GroupAccount::kUnlistable;
  }
  // Every entry for the number, not the first alone: a login is given every group that names the
  // user (initgroups), and two lines of one number each may name another.
  std::vector<std::string> names;
  std::vector<uid_t> members;
  bool enumerated = false;
  std::lock_guard<std::mutex> guard(gDatabaseLock);
  *error = Enumerate<struct group>(setgrent, getgrent_r, endgrent, [&](const struct group& entry) {
    if (entry.gr_gid != group) return;
    enumerated = true;
    for (char** name = entry.gr_mem; name && *name; ++name) names.push_back(*name);
  });
  if (*error == 0)
    *error = Enumerate<struct passwd>(setpwent, getpwent_r, endpwent, [&](const struct passwd& user) {
      if (user.pw_gid == group) members.push_back(user.pw_uid);
    });
  if (*error != 0) return GroupAccount::kUnlistable;
  if (!enumerated) return GroupAccount::kNotEnumerated;
  for (const std::string& name : names) members.push_back(UserNamed(name.c_str()));
  if (members.empty()) return GroupAccount::kMemberless;
  GroupAccount account = GroupAccount::kNoOneElse;
  for (const uid_t member : members) {
    if (member != 0 && member != geteuid()) return GroupAccount::kOthers;
    if (member != geteuid()) account = GroupAccount::kRoot;
  }
  return account;
}

// Who else may be in the group `group` that an ACL entry lets write, in the programs' words: "its
// group (gid G) has other members", "its ACL lets gid G, which the group database does not list",
// ...; `owning` for the owning group's entry (the mode's group bits). Empty when no one else.
std::string GroupWhoMayWrite(gid_t group, bool owning) {
  int error = 0;
  std::string which;
  switch (OthersInGroup(group, &error)) {
    case GroupAccount::kNoOneElse:
      return std::string();
    case GroupAccount::kOthers:
      if (owning) return "its group (gid " + std::to_string(group) + ") has other members and may write to it";
      which = "which has other members";
      break;
    case GroupAccount::kRoot:
      which = "which the group database lists with root as a member";
      break;
    case GroupAccount::kMemberless:
      which = "which the group database lists with no member";
      break;
    case GroupAccount::kUnlisted:
      which = "which the group database does not list";
      break;
    case GroupAccount::kNotEnumerated:
      which = "which the group database gives by its number but not among the groups it lists";
      break;
    case GroupAccount::kUnlistable:
      which = "whose members cannot be listed (" + Reason(error) + ")";
      break;
  }
  return owning ? "its group (gid " + std::to_string(group) + "), " + which + ", may write to it"
                : "its ACL lets gid " + std::to_string(group) + ", " + which + ", write to it";
}

// The access ACL of what `descriptor` (O_PATH, or open for reading), of status `status`, stands
// for, read through the descriptor: a folder's opened again for reading through itself, else
// through the system's link to it (/proc). 0, or the error number ReadAcl gives (ENODATA when
// there is none, ...) with `why` saying why in the programs' words.
int ReadAccessAcl(int descriptor, const struct stat& status, std::vector<AclEntry>* acl, std::string* why) {
  const auto failed = [&](int error, const std::string& words) {
    *why = words;
    return error;
  };
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0 && (flags & O_PATH) != O_PATH)
    return ReadAcl(descriptor, kAccessAcl, acl) ? 0 : failed(errno, Reason(errno));
  int unopened = 0;
  if (S_ISDIR(status.st_mode)) {
    const Descriptor folder(openat(descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) return ReadAcl(folder.Get(), kAccessAcl, acl) ? 0 : failed(errno, Reason(errno));
    unopened = errno;
  }
  const std::string path = DescriptorPath(descriptor);
  if (!path.empty()) return ReadAcl(path, true, kAccessAcl, acl) ? 0 : failed(errno, Reason(errno));
  return failed(EBADF, (unopened ? "it cannot be opened to read it (" + Reason(unopened) + ")"
                                 : std::string("it is not open to read")) +
                           " and the system shows no link to a descriptor (/proc) to read it through");
}

std::string KindOf(const struct stat& status) {
  return S_ISDIR(status.st_mode) ? "folder" : S_ISLNK(status.st_mode) ? "symbolic link" : "file";
}

// What `descriptor` stands for as a path, for messages: the system's, else `fallback`.
std::string PathOf(int descriptor, const std::string& fallback) {
  const std::string path = SystemPathOf(descriptor);
  return path.empty() ? fallback : path;
}

// Why what `descriptor` stands for, of status `status` and named `path`, in the folder `folder` of
// status `folderStatus` (null for the top), breaks rule 2 or 1; empty when it does not.
std::string Judged(int descriptor, const struct stat& status, const std::string& path, int folder,
                   const struct stat* folderStatus) {
  if (!IsRootsOrUsers(status.st_uid)) {
    const bool shared = folderStatus && OthersMayWrite(folder, *folderStatus);
    return BelongsToAnother(status, path, shared ? SharedFolderWords(*folderStatus, true) : "");
  }
  std::string who;
  const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX);
  if (sticky || !OthersMayWrite(descriptor, status, &who)) return std::string();
  return "the " + KindOf(status) + " '" + path + "' of uid " + std::to_string(status.st_uid) +
         " may be written by other users: " + who;
}

}  // namespace

bool IsRootsOrUsers(uid_t owner) { return owner == 0 || owner == geteuid(); }

bool OthersMayWrite(int descriptor, const struct stat& status, std::string* who) {
  const auto say = [&](const std::string& words) {
    if (who) *who = words;
    return true;
  };
  if (status.st_mode & S_IWOTH) return say("anyone may write to it");
  // With an ACL, the group's bits are its mask: what its named users and groups may at most.
  if (!(status.st_mode & S_IWGRP)) return false;
  std::vector<AclEntry> acl;
  std::string unread;
  if (const int error = ReadAccessAcl(descriptor, status, &acl, &unread)) {
    if (error != ENODATA && error != ENOTSUP && error != EOPNOTSUPP) return say("its ACL cannot be read: " + unread);
    acl = {{ACL_GROUP_OBJ, kWrite, 0}};  // none: the group's bits are the owning group's
  }
  const uid_t owner = status.st_uid;
  for (const AclEntry& entry : acl) {
    if (!(entry.permissions & kWrite)) continue;
    if (entry.tag == ACL_USER && IsOther(entry.id, owner))
      return say("its ACL lets uid " + std::to_string(entry.id) + " write to it");
    if (entry.tag != ACL_GROUP_OBJ && entry.tag != ACL_GROUP) continue;
    const bool owning = entry.tag == ACL_GROUP_OBJ;
    const std::string group = GroupWhoMayWrite(owning ? status.st_gid : entry.id, owning);
    if (!group.empty()) return say(group);
  }
  return false;
}

Taking MayTakeIn(int descriptor, const struct stat& folderStatus, const struct stat& taken) {
  // Whether its owner chose it, and whether anyone there may have renamed it since.
  const bool owners = IsRootsOrUsers(taken.st_uid) || taken.st_uid == folderStatus.st_uid;
  const bool renamable = S_ISLNK(taken.st_mode) && !(folderStatus.st_mode & S_ISVTX);
  if ((owners && !renamable) || !OthersMayWrite(descriptor, folderStatus)) return Taking::kTaken;
  return owners ? Taking::kRenamable : Taking::kAnotherUsers;
}

bool OthersMayRenameIn(int descriptor, const struct stat& folderStatus) {
  return !(folderStatus.st_mode & S_ISVTX) && OthersMayWrite(descriptor, folderStatus);
}

std::string SharedFolderWords(const struct stat& folder, bool link) {
  if (!(folder.st_mode & S_ISVTX)) return "a folder that others may write to";
  return std::string("a sticky folder that ") + (link && (folder.st_mode & S_IWOTH) ? "anyone" : "others") +
         " may write to";
}

std::string BelongsToAnother(const struct stat& status, const std::string& path, const std::string& in) {
  return "the " + KindOf(status) + " '" + path + "' belongs to another user (uid " + std::to_string(status.st_uid) +
         ")" + (in.empty() ? "" : ", in " + in);
}

std::string Untrusted(int descriptor, const std::string& path, int holder, const std::string& holderPath) {
  // From it up to the top: the last failure found is the first from the top down.
  std::string found, atPath = path;
  FoldersUp up(descriptor, holder);
  if (!up.Ready()) return "'" + path + "' cannot be reached: " + Reason(up.Error());
  for (; up.Ready(); up.Next()) {
    const std::string named = PathOf(up.At(), atPath);
    if (up.Error()) return "the folder above '" + named + "' cannot be reached: " + Reason(up.Error());
    const std::string why = Judged(up.At(), up.AtStatus(), named, up.Above(), up.AtTop() ? nullptr : &up.AboveStatus());
    if (!why.empty()) found = why;
    atPath = S_ISDIR(up.AtStatus().st_mode) ? atPath + "/.." : holderPath;
  }
  return found;
}

}  // namespace posix

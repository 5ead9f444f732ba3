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
bool IsOther(uid_t user, uid_t owner) { return user != 0 && user != geteuid() && user != owner; }

// Calls `read` (one of the database's reentrant readers, given a buffer) with a buffer that grows
// while the entry does not fit; answers what it answered.
template <typename Read>
int WithRoom(Read read) {
  std::vector<char> room(4096);
  int answer;
  while ((answer = read(room.data(), room.size())) == ERANGE && room.size() < (1u << 22)) room.resize(room.size() * 2);
  return answer;
}

// The database's enumeration of users is one cursor for the whole process.
std::mutex gUsersLock;

// Whether someone other than root, the process user and `owner` is in the group `group`: a
// member the group database names (one it cannot find counts), or a user whose primary group it
// is.
bool OthersInGroup(gid_t group, uid_t owner) {
  bool others = false;
  WithRoom([&](char* room, size_t size) {
    struct group entry, *found = nullptr;
    const int answer = getgrgid_r(group, &entry, room, size, &found);
    for (char** name = found ? found->gr_mem : nullptr; name && *name && !others; ++name) {
      struct passwd member, *known = nullptr;
      WithRoom([&](char* memberRoom, size_t memberSize) {
        return getpwnam_r(*name, &member, memberRoom, memberSize, &known);
      });
      others = !known || IsOther(known->pw_uid, owner);
    }
    return answer;
  });
  if (others) return true;
  std::lock_guard<std::mutex> guard(gUsersLock);
  setpwent();
  for (;;) {
    struct passwd entry, *user = nullptr;
    if (WithRoom([&](char* room, size_t size) { return getpwent_r(&entry, room, size, &user); }) != 0 || !user) break;
    if (user->pw_gid == group && IsOther(user->pw_uid, owner)) {
      others = true;
      break;
    }
  }
  endpwent();
  return others;
}

std::string KindOf(const struct stat& status) {
  return S_ISDIR(status.st_mode) ? "folder" : S_ISLNK(status.st_mode) ? "symbolic link" : "file";
}

// "the folder 'P' belongs to another user (uid N)", and where it is when that is a folder others may
// write to (`in`, SharedFolderWords).
std::string OthersName(const struct stat& status, const std::string& path, const std::string& in) {
  return "the " + KindOf(status) + " '" + path + "' belongs to another user (uid " + std::to_string(status.st_uid) +
         ")" + (in.empty() ? "" : ", in " + in);
}

// Why what `descriptor` stands for, of status `status`, in the folder `folder` of status
// `folderStatus` (null for the top), breaks rule 2 or 1; empty when it does not.
std::string Judged(int descriptor, const struct stat& status, int folder, const struct stat* folderStatus) {
  if (IsOther(status.st_uid, 0)) {
    const bool shared = folderStatus && OthersMayWrite(folder, *folderStatus);
    return OthersName(status, SystemPathOf(descriptor), shared ? SharedFolderWords(*folderStatus, true) : "");
  }
  std::string who;
  const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX);
  if (sticky || !OthersMayWrite(descriptor, status, &who)) return std::string();
  return "the " + KindOf(status) + " '" + SystemPathOf(descriptor) + "' of uid " + std::to_string(status.st_uid) +
         " may be written by other users: " + who;
}

}  // namespace

bool OthersMayWrite(int descriptor, const struct stat& status, std::string* who) {
  const auto say = [&](const std::string& words) {
    if (who) *who = words;
    return true;
  };
  if (status.st_mode & S_IWOTH) return say("anyone may write to it");
  // With an ACL, the group's bits are its mask: what its named users and groups may at most.
  if (!(status.st_mode & S_IWGRP)) return false;
  std::vector<AclEntry> acl;
  const std::string path = DescriptorPath(descriptor);
  if (path.empty() || !ReadAcl(path, true, kAccessAcl, &acl)) {
    if (!path.empty() && errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP)
      return say("its ACL cannot be read: " + Reason(errno));
    acl = {{ACL_GROUP_OBJ, kWrite, 0}};  // none: the group's bits are the owning group's
  }
  const uid_t owner = status.st_uid;
  for (const AclEntry& entry : acl) {
    if (!(entry.permissions & kWrite)) continue;
    if (entry.tag == ACL_USER && IsOther(entry.id, owner))
      return say("its ACL lets uid " + std::to_string(entry.id) + " write to it");
    if (entry.tag == ACL_GROUP_OBJ && OthersInGroup(status.st_gid, owner))
      return say("its group (gid " + std::to_string(status.st_gid) + ") has other members and may write to it");
    if (entry.tag == ACL_GROUP && OthersInGroup(entry.id, owner))
      return say("its ACL lets gid " + std::to_string(entry.id) + ", which has other members, write to it");
  }
  return false;
}

bool MayTakeIn(int descriptor, const struct stat& folderStatus, const struct stat& taken) {
  return taken.st_uid == geteuid() || taken.st_uid == folderStatus.st_uid || !OthersMayWrite(descriptor, folderStatus);
}

std::string SharedFolderWords(const struct stat& folder, bool link) {
  if (!(folder.st_mode & S_ISVTX)) return "a folder that others may write to";
  return std::string("a sticky folder that ") + (link && (folder.st_mode & S_IWOTH) ? "anyone" : "others") +
         " may write to";
}

std::string Untrusted(const PathEnd& end) {
  // What is judged first: what the walk reached, or the folder a name nothing has yet would be in.
  int first;
  switch (end.kind) {
    case PathKind::kFile:
    case PathKind::kStream:
    case PathKind::kFolder:
    case PathKind::kOther:
      first = end.file.Get();
      break;
    case PathKind::kNothing:
      first = end.folder.Get();
      break;
    default:
      return "'" + end.path + "' leads to no file or folder";
  }
  // From it up to the top: the last failure found is the first from the top down.
  std::string found;
  Descriptor at(fcntl(first, F_DUPFD_CLOEXEC, 0));
  struct stat atStatus;
  if (!at || fstat(at.Get(), &atStatus) != 0) return "'" + end.path + "' cannot be reached: " + Reason(errno);
  for (;;) {
    // A folder's folder is its "..", a file's the folder the walk found it in.
    const bool folder = S_ISDIR(atStatus.st_mode);
    Descriptor above(folder ? openat(at.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC)
                            : fcntl(end.folder.Get(), F_DUPFD_CLOEXEC, 0));
    struct stat aboveStatus;
    if (!above || fstat(above.Get(), &aboveStatus) != 0) {
      found = "the folder above '" + SystemPathOf(at.Get()) + "' cannot be reached: " + Reason(errno);
      break;
    }
    const bool top = folder && SameFile(aboveStatus, atStatus);
    const std::string why = Judged(at.Get(), atStatus, above.Get(), top ? nullptr : &aboveStatus);
    if (!why.empty()) found = why;
    if (top) break;
    at = std::move(above);
    atStatus = aboveStatus;
  }
  if (!found.empty() || end.others.empty()) return found;
  return OthersName(end.othersStatus, end.others, end.othersIn);
}

}  // namespace posix

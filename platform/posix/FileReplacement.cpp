#include "posix/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <endian.h>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "carbon/FileFaultPoints.h"

namespace posix {

namespace {

// Links followed before the name counts as a loop, as the system's own limit.
const int kMostLinks = 40;
// The new file beside a target: "." + its name + this suffix + random characters.
const char kSuffix[] = ".saving-";
const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const size_t kRandomCharacters = 6;
// Names tried before the folder counts as refusing new files: each is taken only by another
// replacement's file, which is never touched.
const int kMostTries = 100;
// The attribute that holds a file's ACL, and a folder's default ACL for what is made in it.
const char kAccessAcl[] = "system.posix_acl_access";
const char kDefaultAcl[] = "system.posix_acl_default";

// The system error an injected status stands for (carbon/FileFaults.h); 0 when none is armed.
int Injected(carbon::FileCall call) { return carbon::SystemErrorOf(carbon::InjectedFault(call)); }

// The folder part of a path, without its last slash: "." for a bare name, "/" at the top.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Beside(const std::string& target, const std::string& name) {
  const std::string folder = FolderOf(target);
  return (folder == "/" ? folder : folder + "/") + name;
}

// The start of every new file's name beside a target named `name`. A name too long to take the
// suffix and the random characters is cut, at the start of a UTF-8 character where it is UTF-8, so
// that the whole stays within a name's limit.
std::string HiddenStem(const std::string& name) {
  const size_t room = NAME_MAX - 1 - (sizeof kSuffix - 1) - kRandomCharacters;
  size_t keep = std::min(name.size(), room);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return "." + name.substr(0, keep) + kSuffix;
}

// Drawn from the system's randomness each time: processes forked from one never draw alike.
std::string RandomCharacters() {
  std::random_device random;
  std::uniform_int_distribution<size_t> pick(0, sizeof kCharacters - 2);
  std::string characters;
  for (size_t i = 0; i < kRandomCharacters; ++i) characters += kCharacters[pick(random)];
  return characters;
}

bool IsNewFileOf(const std::string& entry, const std::string& stem) {
  if (entry.size() != stem.size() + kRandomCharacters || entry.compare(0, stem.size(), stem) != 0) return false;
  return std::all_of(entry.begin() + long(stem.size()), entry.end(),
                     [](char c) { return std::strchr(kCharacters, c) != nullptr && c != '\0'; });
}

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the new files that earlier replacements of the name left beside `target` and whose lock
// can be taken: their process ended without committing or abandoning. A live replacement holds its
// lock; a file that is no longer at its name once locked was removed by another such sweep.
void RemoveLeftovers(const std::string& target) {
  const std::string stem = HiddenStem(NameOf(target));
  std::vector<std::string> names;
  if (DIR* folder = opendir(FolderOf(target).c_str())) {
    while (const dirent* entry = readdir(folder))
      if (IsNewFileOf(entry->d_name, stem)) names.push_back(entry->d_name);
    closedir(folder);
  }
  for (const std::string& name : names) {
    const std::string path = Beside(target, name);
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat held, there;
    if (fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &there) == 0 && Same(held, there))
      unlink(path.c_str());
    close(descriptor);
  }
}

// Whether the process holds a capability in its effective set.
bool HasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return geteuid() == 0;
  return (data[capability / 32].effective >> (capability % 32)) & 1u;
}

// Whether the system lets this process rename a file over `file` in `folder`: in a sticky folder
// only the file's owner, the folder's owner or a process that may act for any owner may.
bool MayReplaceIn(const struct stat& folder, const struct stat& file) {
  if (!(folder.st_mode & S_ISVTX)) return true;
  const uid_t me = geteuid();
  return file.st_uid == me || folder.st_uid == me || HasCapability(CAP_FOWNER);
}

// The strict rules for sticky folders that others may write to. A symbolic link there is followed
// only when it is the process user's or the folder owner's (the folder must be writable by anyone
// for the rule to hold); an existing FIFO or file there is written only when it is the process
// user's or the folder owner's (the folder writable by its group or by anyone). The process's
// privileges change neither: a link or file someone planted in /tmp does not choose root's target.
bool MayFollowIn(const struct stat& folder, const struct stat& link) {
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

bool MayWriteIntoIn(const struct stat& folder, const struct stat& file) {
  if (!(folder.st_mode & S_ISVTX) || !(folder.st_mode & (S_IWGRP | S_IWOTH))) return true;
  return file.st_uid == geteuid() || file.st_uid == folder.st_uid;
}

// Of a file's or folder's append-only and immutable flags (chattr +a, +i), those it has; none where
// the file system keeps none or cannot say.
unsigned LockFlags(const std::string& path) {
  struct statx status;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &status) != 0) return 0;
  return unsigned(status.stx_attributes & status.stx_attributes_mask & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE));
}

// Whether `path` is where a file system is mounted (a file bind-mounted over another): nothing
// can be renamed over it.
bool IsMountPoint(const std::string& path, const struct stat& file, const struct stat& folder) {
  struct statx status;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &status) == 0 &&
      (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return file.st_dev != folder.st_dev;  // a system that cannot say: a mount of another volume
}

// The process's umask, read without changing it where the system says it.
mode_t Umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "Umask:") == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The permission bits a file made with `mode` in a folder with a default ACL gets (the ACL's
// owner, mask or owning group, and other entries, each limited by the mode, the umask not
// applied); false when the folder has none.
bool DefaultAclMode(const std::string& folder, mode_t mode, mode_t* bits) {
  const ssize_t room = getxattr(folder.c_str(), kDefaultAcl, nullptr, 0);
  if (room <= 0) return false;
  std::vector<char> acl(static_cast<size_t>(room));
  const ssize_t size = getxattr(folder.c_str(), kDefaultAcl, acl.data(), acl.size());
  if (size < ssize_t(sizeof(posix_acl_xattr_header))) return false;
  int owner = -1, group = -1, mask = -1, other = -1;
  for (size_t at = sizeof(posix_acl_xattr_header); at + sizeof(posix_acl_xattr_entry) <= size_t(size);
       at += sizeof(posix_acl_xattr_entry)) {
    posix_acl_xattr_entry entry;
    std::memcpy(&entry, acl.data() + at, sizeof entry);
    const int permission = le16toh(entry.e_perm) & 7;
    switch (le16toh(entry.e_tag)) {
      case ACL_USER_OBJ:
        owner = permission;
        break;
      case ACL_GROUP_OBJ:
        group = permission;
        break;
      case ACL_MASK:
        mask = permission;
        break;
      case ACL_OTHER:
        other = permission;
        break;
    }
  }
  if (owner < 0 || group < 0 || other < 0) return false;
  *bits = mode_t(owner << 6 | (mask >= 0 ? mask : group) << 3 | other) & mode & 0777;
  return true;
}

bool IsAcl(const char* name) { return std::strcmp(name, kAccessAcl) == 0; }

// Takes every permission from the owning group's entry of an ACL (an attribute's value); answers
// whether the ACL has a mask, which the mode's group bits then stand for.
bool ClosedToOwningGroup(std::string* acl) {
  bool masked = false;
  for (size_t at = sizeof(posix_acl_xattr_header); at + sizeof(posix_acl_xattr_entry) <= acl->size();
       at += sizeof(posix_acl_xattr_entry)) {
    posix_acl_xattr_entry entry;
    std::memcpy(&entry, acl->data() + at, sizeof entry);
    if (le16toh(entry.e_tag) == ACL_MASK) masked = true;
    if (le16toh(entry.e_tag) != ACL_GROUP_OBJ) continue;
    entry.e_perm = 0;
    std::memcpy(&(*acl)[at], &entry, sizeof entry);
  }
  return masked;
}

// A refusal the process meets for an attribute that is not the ACL: one it may not read or set
// (a security attribute that needs a privilege, a user attribute of a file it may not read).
bool NotPermitted(int error) { return error == EPERM || error == EACCES; }

// Reads every extended attribute of the file `path`, its ACL among them, into `attributes`
// (name and value after each other). One the process may not read is left out; the ACL never:
// without it the mode's group bits would give the owning group what the ACL kept from it. False
// with errno set when one cannot be read.
bool ReadAttributes(const std::string& path, std::vector<std::string>* attributes) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(size_t(size));
    const ssize_t got = size ? llistxattr(path.c_str(), names.data(), names.size()) : 0;
    if (got >= 0) {
      names.resize(size_t(got));
      break;
    }
    if (errno != ERANGE) return false;  // the list grew meanwhile: again
  }
  std::vector<char> value;
  for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
    if (size >= 0) {
      value.resize(size_t(size));
      size = size ? lgetxattr(path.c_str(), name, value.data(), value.size()) : 0;
    }
    if (size < 0) {
      if (errno == ENODATA || (NotPermitted(errno) && !IsAcl(name))) continue;
      return false;
    }
    attributes->push_back(name);
    attributes->push_back(std::string(value.data(), size_t(size)));
  }
  return true;
}

// Gives the new file `descriptor` the attributes ReadAttributes read, and takes away an ACL the
// earlier file did not have (the folder's default, which the new file took when it was made). An
// attribute the process may not set is left out, the ACL never. False with errno set when one
// cannot be given.
bool GiveAttributes(int descriptor, const std::vector<std::string>& attributes) {
  bool hasAcl = false;
  for (size_t i = 0; i + 1 < attributes.size(); i += 2) {
    const char* name = attributes[i].c_str();
    if (fsetxattr(descriptor, name, attributes[i + 1].data(), attributes[i + 1].size(), 0) != 0) {
      if (NotPermitted(errno) && !IsAcl(name)) continue;
      return false;
    }
    hasAcl = hasAcl || IsAcl(name);
  }
  if (!hasAcl && fremovexattr(descriptor, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
  return true;
}

// Whether the symbolic link `link`, of the status given, may be followed (MayFollowIn of its
// folder); false with `failure` set when not, or when its folder cannot be looked at.
bool MayFollow(const std::string& link, const struct stat& status, ReplaceFailure& failure) {
  struct stat folder;
  if (stat(FolderOf(link).c_str(), &folder) != 0) {
    failure = {ReplaceError::kUnreachable, errno};
    return false;
  }
  if (MayFollowIn(folder, status)) return true;
  failure = {ReplaceError::kPlantedLink, EACCES};
  return false;
}

// Checks every symbolic link on the way to the last component of `path` (MayFollow); false with
// `failure` set, and `path` the link, for one refused. A component that cannot be looked up is
// left to the lookups that follow, which say why.
bool MayFollowOnTheWay(std::string& path, ReplaceFailure& failure) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (path[slash - 1] == '/') continue;
    const std::string link = path.substr(0, slash);
    struct stat status;
    if (lstat(link.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) continue;
    if (!MayFollow(link, status, failure)) {
      path = link;
      return false;
    }
  }
  return true;
}

// Follows `path` through symbolic links to their end and describes what lies there (links not
// followed); false with `failure` clear when nothing does, false with it set when it cannot be
// found out or a link is refused (`path` is then that link). A link whose text names no path, as
// /proc/self/fd/N of a pipe says "pipe:[N]", but which leads to a FIFO or a device all the same
// (the system's own links to what a process holds open) ends the way: `path` stays that link,
// through which the FIFO or device is opened.
bool FollowLinks(std::string& path, struct stat& status, ReplaceFailure& failure) {
  for (int links = 0;; ++links) {
    if (!MayFollowOnTheWay(path, failure)) return false;
    if (lstat(path.c_str(), &status) != 0) {
      // A missing file, or a missing folder on the way: the folder is named when the file is made.
      if (errno != ENOENT && errno != ENOTDIR) failure = {ReplaceError::kUnreachable, errno};
      return false;
    }
    if (!S_ISLNK(status.st_mode)) return true;
    if (!MayFollow(path, status, failure)) return false;
    if (links == kMostLinks) {
      failure = {ReplaceError::kLinkLoop, ELOOP};
      return false;
    }
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) {
      failure = {ReplaceError::kLinkUnreadable, length < 0 ? errno : ENOENT};
      return false;
    }
    const std::string points(target.data(), size_t(length));
    const std::string next = points[0] == '/' ? points : Beside(path, points);
    struct stat named, reached;
    if (lstat(next.c_str(), &named) != 0 && errno == ENOENT && stat(path.c_str(), &reached) == 0 &&
        (S_ISFIFO(reached.st_mode) || S_ISCHR(reached.st_mode))) {
      status = reached;
      return true;
    }
    path = next;
  }
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(ReplaceError error, int number) {
  fFailure.error = error;
  fFailure.number = number;
  fFailure.targetExists = fTargetExists;
  return false;
}

bool FileReplacement::Begin(const std::string& path, mode_t newMode) {
  Abandon();
  fTarget = path;
  fTemporary.clear();
  fInPlace = false;
  fCommitted = false;
  fDone = false;
  fFailure = ReplaceFailure();
  fNewMode = newMode;
  if (path.empty()) return Fail(ReplaceError::kNoName, 0);
  struct stat status;
  fTargetExists = FollowLinks(fTarget, status, fFailure);
  if (fFailure) return Fail(fFailure.error, fFailure.number);
  if (fTargetExists && S_ISDIR(status.st_mode)) return Fail(ReplaceError::kFolder, EISDIR);
  if (fTargetExists && !S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode))
    return Fail(ReplaceError::kNotAFile, 0);
  struct stat folder;
  const bool hasFolder = stat(FolderOf(fTarget).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
  const int folderError = hasFolder ? 0 : errno;
  if (fTargetExists && hasFolder && !S_ISCHR(status.st_mode) && !MayWriteIntoIn(folder, status))
    return Fail(S_ISFIFO(status.st_mode) ? ReplaceError::kPlantedFifo : ReplaceError::kPlantedFile, EACCES);
  const unsigned flags = fTargetExists && S_ISREG(status.st_mode) ? LockFlags(fTarget) : 0;
  if (flags & STATX_ATTR_IMMUTABLE) return Fail(ReplaceError::kImmutable, EPERM);
  if (fTargetExists && faccessat(AT_FDCWD, fTarget.c_str(), W_OK, AT_EACCESS) != 0)
    return Fail(ReplaceError::kNotWritable, errno);
  if (fTargetExists && !S_ISREG(status.st_mode)) {
    fTargetExists = false;  // written in place: nothing of it to keep
    fInPlace = true;
    return true;
  }
  if (!hasFolder) return Fail(ReplaceError::kNoFolder, folderError);
  // Checked before anything is made: a new file in an append-only folder could neither take the
  // name nor be removed again, by this replacement or a later one.
  const unsigned folderFlags = LockFlags(FolderOf(fTarget));
  if (folderFlags & STATX_ATTR_IMMUTABLE) return Fail(ReplaceError::kFolderImmutable, EPERM);
  if (folderFlags & STATX_ATTR_APPEND) return Fail(ReplaceError::kFolderAppendOnly, EPERM);
  if (fTargetExists) {
    fEarlier = status;
    if (flags & STATX_ATTR_APPEND) return Fail(ReplaceError::kAppendOnly, EPERM);
    if (IsMountPoint(fTarget, status, folder)) return Fail(ReplaceError::kMountPoint, EBUSY);
    if (!MayReplaceIn(folder, status)) return Fail(ReplaceError::kStickyFolder, EPERM);
    // What the new file is to keep, as the earlier file has it now, whatever becomes of it meanwhile.
    fAttributes.clear();
    if (!ReadAttributes(fTarget, &fAttributes)) return Fail(ReplaceError::kAttributes, errno);
  }
  RemoveLeftovers(fTarget);
  return MakeTemporary();
}

// The new file, made exclusively under a name of its own, readable and writable by this process's
// user alone, and locked before anything else may take it for a leftover. A sweep that took the
// lock between the making and the locking has removed the file or is about to: another name then.
bool FileReplacement::MakeTemporary() {
  const std::string stem = HiddenStem(NameOf(fTarget));
  for (int tries = 1;; ++tries) {
    if (const int injected = Injected(carbon::FileCall::kReplacementCreate))
      return Fail(ReplaceError::kFolderTakesNoFile, injected);
    const std::string path = Beside(fTarget, stem + RandomCharacters());
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      if ((errno == EEXIST || errno == EINTR) && tries < kMostTries) continue;
      return Fail(ReplaceError::kFolderTakesNoFile, errno);
    }
    struct stat made, there;
    // A system without locks: no sweep can take one either.
    const bool taken = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!taken && fstat(descriptor, &made) == 0 && lstat(path.c_str(), &there) == 0 && Same(made, there)) {
      fTemporary = path;
      fDescriptor = descriptor;
      fDevice = made.st_dev;
      fInode = made.st_ino;
      return true;
    }
    close(descriptor);
    if (tries == kMostTries) return Fail(ReplaceError::kFolderTakesNoFile, EEXIST);
  }
}

// The earlier file's owner and group where the process may give them (else the group alone where
// it may), and its attributes and ACL; the mode is given last (GiveMode): a change of owner clears
// the set-id bits. A group that cannot be kept gets nothing: the group bits go, and so does the
// ACL's entry for the owning group (the mask stays, which named users and groups keep).
bool FileReplacement::GiveEarlierOwnerAndAttributes() {
  if (fchown(fDescriptor, fEarlier.st_uid, fEarlier.st_gid) != 0)
    (void)!fchown(fDescriptor, uid_t(-1), fEarlier.st_gid);
  if (const int injected = Injected(carbon::FileCall::kReplacementAttributes))
    return Fail(ReplaceError::kAttributes, injected);
  struct stat made;
  if (fstat(fDescriptor, &made) != 0) return Fail(ReplaceError::kAttributes, errno);
  fMode = fEarlier.st_mode & 07777;
  std::vector<std::string> attributes = fAttributes;
  if (made.st_gid != fEarlier.st_gid) {
    bool masked = false;
    for (size_t i = 0; i + 1 < attributes.size(); i += 2)
      if (IsAcl(attributes[i].c_str())) masked = ClosedToOwningGroup(&attributes[i + 1]);
    // Without an ACL's mask the group bits are the owning group's own.
    fMode &= masked ? mode_t(~S_ISGID) : mode_t(~(S_ISGID | S_IRWXG));
  }
  if (!GiveAttributes(fDescriptor, attributes)) return Fail(ReplaceError::kAttributes, errno);
  return true;
}

// The mode last: the earlier file's (GiveEarlierOwnerAndAttributes), or for a new name what a file
// the process makes there gets: the mode asked for, less the umask, or as the folder's default ACL
// gives it (the new file took the ACL itself when it was made).
bool FileReplacement::GiveMode() {
  if (!fTargetExists) {
    if (const int injected = Injected(carbon::FileCall::kReplacementAttributes))
      return Fail(ReplaceError::kAttributes, injected);
    if (!DefaultAclMode(FolderOf(fTarget), fNewMode, &fMode)) fMode = fNewMode & ~Umask() & 0777;
  }
  if (fchmod(fDescriptor, fMode) != 0) return Fail(ReplaceError::kAttributes, errno);
  return true;
}

bool FileReplacement::Commit(const std::function<int()>& finish) {
  if (fInPlace || fCommitted) return true;
  if (fDone || fTemporary.empty()) return Fail(fFailure ? fFailure.error : ReplaceError::kChanged, fFailure.number);
  struct stat there;
  if (lstat(fTemporary.c_str(), &there) != 0 || !S_ISREG(there.st_mode) || there.st_dev != fDevice ||
      there.st_ino != fInode) {
    fTemporary.clear();  // what is at the name now is not this replacement's to remove
    fDone = true;
    return Fail(ReplaceError::kChanged, 0);
  }
  int injected = Injected(carbon::FileCall::kReplacementFlush);
  if (injected || fsync(fDescriptor) != 0) return Fail(ReplaceError::kFlush, injected ? injected : errno);
  if (fTargetExists && !GiveEarlierOwnerAndAttributes()) return false;
  if (finish) {
    if (const int error = finish()) return Fail(ReplaceError::kFinish, error);
  }
  if (!GiveMode()) return false;
  injected = Injected(carbon::FileCall::kReplacementRename);
  if (injected || rename(fTemporary.c_str(), fTarget.c_str()) != 0)
    return Fail(ReplaceError::kReplace, injected ? injected : errno);
  fDone = fCommitted = true;
  close(fDescriptor);  // the lock goes with it, once the new file's own name is gone
  fDescriptor = -1;
  return true;
}

void FileReplacement::Abandon() {
  if (!fDone && !fTemporary.empty()) {
    struct stat there;
    if (lstat(fTemporary.c_str(), &there) == 0 && there.st_dev == fDevice && there.st_ino == fInode)
      unlink(fTemporary.c_str());
  }
  fDone = true;
  if (fDescriptor >= 0) close(fDescriptor);
  fDescriptor = -1;
}

}  // namespace posix

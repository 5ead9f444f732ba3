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
#include "posix/AccessControl.h"
#include "posix/PathWalk.h"
#include "posix/Trust.h"

namespace posix {

namespace {

// The new file beside a target: "." + its name + this suffix + random characters.
const char kSuffix[] = ".saving-";
const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const size_t kRandomCharacters = 6;
// Names tried before the folder counts as refusing new files: each is taken only by another
// replacement's file, which is never touched.
const int kMostTries = 100;

// The system error an injected status stands for (carbon/FileFaults.h); 0 when none is armed.
int Injected(carbon::FileCall call) { return carbon::SystemErrorOf(carbon::InjectedFault(call)); }

// A path for the calls that take no descriptor (the attribute calls) to the file or folder that
// `descriptor` (O_PATH) stands for: the system's own link to it, which the kernel follows without
// walking any name, and `follow` true; where the system shows no such links, `path`, with
// `follow` false (the calls must not follow its last name).
std::string Through(int descriptor, const std::string& path, bool* follow) {
  const std::string through = DescriptorPath(descriptor);
  *follow = !through.empty();
  return *follow ? through : path;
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

// Whether the name `name` in `folder` holds the ordinary file of `device` and `inode` (a link not
// followed).
bool Holds(int folder, const std::string& name, dev_t device, ino_t inode) {
  struct stat there;
  return fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode) &&
         there.st_dev == device && there.st_ino == inode;
}

// Removes the new files that earlier replacements of the name `target` in `folder` left there and
// whose lock can be taken: their process ended without committing or abandoning. A live
// replacement holds its lock; a file that is no longer at its name once locked was removed by
// another such sweep.
void RemoveLeftovers(int folder, const std::string& target) {
  const std::string stem = HiddenStem(target);
  std::vector<std::string> names;
  const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr) {
    while (const dirent* entry = readdir(entries))
      if (IsNewFileOf(entry->d_name, stem)) names.push_back(entry->d_name);
    closedir(entries);
  } else if (listed >= 0) {
    close(listed);
  }
  for (const std::string& name : names) {
    const Descriptor held(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (held && fstat(held.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        flock(held.Get(), LOCK_EX | LOCK_NB) == 0 && Holds(folder, name, status.st_dev, status.st_ino))
      unlinkat(folder, name.c_str(), 0);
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

// Of the append-only and immutable flags (chattr +a, +i) of the name `name` in `folder`, or of the
// folder itself for an empty name, those it has; none where the file system keeps none or cannot say.
unsigned LockFlags(int folder, const std::string& name) {
  struct statx status;
  const int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
  if (statx(folder, name.c_str(), flags, 0, &status) != 0) return 0;
  return unsigned(status.stx_attributes & status.stx_attributes_mask & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE));
}

// Whether the name `name` in `folder` is where a file system is mounted (a file bind-mounted over
// another): nothing can be renamed over it.
bool IsMountPoint(int folder, const std::string& name, const struct stat& file, const struct stat& folderStatus) {
  struct statx status;
  if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &status) == 0 &&
      (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return file.st_dev != folderStatus.st_dev;  // a system that cannot say: a mount of another volume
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
// applied); false when the folder (a descriptor, O_PATH; `fallback` its path) has none.
bool DefaultAclMode(int folder, const std::string& fallback, mode_t mode, mode_t* bits) {
  bool follow;
  std::vector<AclEntry> acl;
  if (!ReadAcl(Through(folder, fallback, &follow), true, kDefaultAcl, &acl)) return false;
  int owner = -1, group = -1, mask = -1, other = -1;
  for (const AclEntry& entry : acl) {
    switch (entry.tag) {
      case ACL_USER_OBJ:
        owner = entry.permissions;
        break;
      case ACL_GROUP_OBJ:
        group = entry.permissions;
        break;
      case ACL_MASK:
        mask = entry.permissions;
        break;
      case ACL_OTHER:
        other = entry.permissions;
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

// The permission bits the file of status `earlier` (a descriptor, O_PATH; `fallback` its path)
// gives its owning group and others: by its ACL where it has one (the owning group's entry, as the
// mask limits it), else by its mode.
mode_t GroupAndOthersOf(int file, const std::string& fallback, const struct stat& earlier) {
  const mode_t others = earlier.st_mode & S_IRWXO;
  bool follow;
  const std::string path = Through(file, fallback, &follow);
  std::vector<AclEntry> acl;
  if (!ReadAcl(path, follow, kAccessAcl, &acl)) return (earlier.st_mode & S_IRWXG) | others;
  int group = 0, mask = 7;
  for (const AclEntry& entry : acl) {
    if (entry.tag == ACL_GROUP_OBJ) group = entry.permissions;
    if (entry.tag == ACL_MASK) mask = entry.permissions;
  }
  return mode_t((group & mask) << 3) | others;
}

// A refusal the process meets for an attribute that is not the ACL: one it may not read or set
// (a security attribute that needs a privilege, a user attribute of a file it may not read).
bool NotPermitted(int error) { return error == EPERM || error == EACCES; }

// Reads every extended attribute of the file `file` (a descriptor, O_PATH; `fallback` its path), its
// ACL among them, into `attributes` (name and value after each other). One the process may not
// read is left out; the ACL never: without it the mode's group bits would give the owning group
// what the ACL kept from it. False with errno set when one cannot be read.
bool ReadAttributes(int file, const std::string& fallback, std::vector<std::string>* attributes) {
  bool follow;
  const std::string path = Through(file, fallback, &follow);
  const auto list = follow ? listxattr : llistxattr;
  const auto get = follow ? getxattr : lgetxattr;
  std::vector<char> names;
  for (;;) {
    const ssize_t size = list(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(size_t(size));
    const ssize_t got = size ? list(path.c_str(), names.data(), names.size()) : 0;
    if (got >= 0) {
      names.resize(size_t(got));
      break;
    }
    if (errno != ERANGE) return false;  // the list grew meanwhile: again
  }
  std::vector<char> value;
  for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    ssize_t size = get(path.c_str(), name, nullptr, 0);
    if (size >= 0) {
      value.resize(size_t(size));
      size = size ? get(path.c_str(), name, value.data(), value.size()) : 0;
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

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(ReplaceError error, int number) {
  fFailure.error = error;
  fFailure.number = number;
  fFailure.targetExists = fTargetExists;
  return false;
}

bool FileReplacement::Begin(const std::string& path, mode_t newMode) { return Begin(WalkPath(path), newMode); }

// Each check answers false with Failure() set when it refuses; they run in this order, so that
// what is refused is refused before anything is made.
bool FileReplacement::Begin(const PathEnd& end, mode_t newMode) {
  Abandon();
  Reset(newMode);
  if (!Take(end)) return false;
  if (fTargetExists) {
    if (!RefuseWhatIsNoFile(end) || !RefuseWhatOthersPlanted(end) || !RefuseWhatMayNotBeWritten(end)) return false;
    if (!S_ISREG(end.status.st_mode)) return BeginInPlace();
  }
  if (!RefuseLockedFolder()) return false;
  if (fTargetExists && (!RefuseWhatCannotBeReplaced(end) || !ReadWhatTheNewFileKeeps(end))) return false;
  RemoveLeftovers(fFolder, fName);
  return MakeTemporary();
}

void FileReplacement::Reset(mode_t newMode) {
  fTarget.clear();
  fFolderPath.clear();
  fName.clear();
  fTemporary.clear();
  fTemporaryName.clear();
  fTargetExists = fKeepsEarlier = fInPlace = fCommitted = fDone = false;
  fFailure = ReplaceFailure();
  fNewMode = newMode;
}

// Takes where the walk ended (PathWalk.h) and holds the folder of its end; a refused link is then
// the target (Target()), and a missing folder named by the path that needs it. A walk that ends at
// a name of a descriptor ends at no file's name.
bool FileReplacement::Take(const PathEnd& end) {
  fTarget = end.path;
  if (end.kind == PathKind::kRefused) {
    Fail(end.failure.error, end.failure.number);
    fFailure.sharedFolder = end.failure.sharedFolder;
    return false;
  }
  // A folder on the way whose name anyone there may have given it may be another than the user's.
  if (!end.renamable.empty() && end.kind != PathKind::kFolder) {
    fTarget = end.renamable;
    return Fail(ReplaceError::kRenamableFolder, EACCES);
  }
  if (end.kind == PathKind::kDescriptor) return Fail(ReplaceError::kDescriptorLink, EINVAL);
  if (end.kind == PathKind::kProcessLink) return Fail(ReplaceError::kProcessLink, EINVAL);
  fFolder = fcntl(end.folder.Get(), F_DUPFD_CLOEXEC, 0);
  if (fFolder < 0) return Fail(ReplaceError::kUnreachable, errno);
  fFolderPath = end.folderPath;
  fName = end.name;
  fTargetExists = end.Exists();
  if (fTargetExists) fEarlier = end.status;
  return true;
}

bool FileReplacement::RefuseWhatIsNoFile(const PathEnd& end) {
  const mode_t type = end.status.st_mode;
  if (S_ISDIR(type)) return Fail(ReplaceError::kFolder, EISDIR);
  if (!S_ISREG(type) && !S_ISFIFO(type) && !S_ISCHR(type)) return Fail(ReplaceError::kNotAFile, 0);
  return true;
}

// Another user's FIFO or file in a folder others may write to (/tmp): what is in it may have been
// put there by anyone. It is written only when it is the process user's or the folder owner's,
// whatever the process's privileges: one planted there does not choose root's target either
// (posix/Trust.h, MayTakeIn; links: the walk's).
bool FileReplacement::RefuseWhatOthersPlanted(const PathEnd& end) {
  struct stat folder;
  if (S_ISCHR(end.status.st_mode) || fstat(fFolder, &folder) != 0 ||
      MayTakeIn(fFolder, folder, end.status) == Taking::kTaken)
    return true;
  Fail(S_ISFIFO(end.status.st_mode) ? ReplaceError::kPlantedFifo : ReplaceError::kPlantedFile, EACCES);
  fFailure.sharedFolder = SharedFolderWords(folder, false);
  return false;
}

bool FileReplacement::RefuseWhatMayNotBeWritten(const PathEnd& end) {
  if (S_ISREG(end.status.st_mode) && (LockFlags(fFolder, fName) & STATX_ATTR_IMMUTABLE))
    return Fail(ReplaceError::kImmutable, EPERM);
  if (faccessat(fFolder, fName.c_str(), W_OK, AT_EACCESS) != 0) return Fail(ReplaceError::kNotWritable, errno);
  return true;
}

// A FIFO or a device: written in place by the caller, nothing of it to keep.
bool FileReplacement::BeginInPlace() {
  fTargetExists = false;
  fInPlace = true;
  return true;
}

// Checked before anything is made: a new file in an append-only folder could neither take the name
// nor be removed again, by this replacement or a later one.
bool FileReplacement::RefuseLockedFolder() {
  const unsigned flags = LockFlags(fFolder, "");
  if (flags & STATX_ATTR_IMMUTABLE) return Fail(ReplaceError::kFolderImmutable, EPERM);
  if (flags & STATX_ATTR_APPEND) return Fail(ReplaceError::kFolderAppendOnly, EPERM);
  return true;
}

bool FileReplacement::RefuseWhatCannotBeReplaced(const PathEnd& end) {
  struct stat folder;
  if (fstat(fFolder, &folder) != 0) return Fail(ReplaceError::kUnreachable, errno);
  if (LockFlags(fFolder, fName) & STATX_ATTR_APPEND) return Fail(ReplaceError::kAppendOnly, EPERM);
  if (IsMountPoint(fFolder, fName, end.status, folder)) return Fail(ReplaceError::kMountPoint, EBUSY);
  if (!MayReplaceIn(folder, end.status)) return Fail(ReplaceError::kStickyFolder, EPERM);
  return true;
}

// What the new file is to keep, as the earlier file has it now, whatever becomes of it meanwhile.
// A file with other names in a folder others may write to keeps nothing: any of its names
// may be someone else's link to a file they were given, and its mode and ACL would give them the
// new bytes; it is replaced as a new name is made, and given no more than the earlier file gave
// its owning group and others (GiveMode).
bool FileReplacement::ReadWhatTheNewFileKeeps(const PathEnd& end) {
  struct stat folder;
  if (fstat(fFolder, &folder) != 0) return Fail(ReplaceError::kUnreachable, errno);
  fKeepsEarlier = !(end.status.st_nlink > 1 && OthersMayWrite(fFolder, folder));
  fAttributes.clear();
  if (!fKeepsEarlier) {
    fEarlierGroupAndOthers = GroupAndOthersOf(end.file.Get(), fTarget, end.status);
    return true;
  }
  if (!ReadAttributes(end.file.Get(), fTarget, &fAttributes)) return Fail(ReplaceError::kAttributes, errno);
  return true;
}

// The new file, made exclusively under a name of its own, readable and writable by this process's
// user alone, and locked before anything else may take it for a leftover. A sweep that took the
// lock between the making and the locking has removed the file or is about to: another name then.
bool FileReplacement::MakeTemporary() {
  const std::string stem = HiddenStem(fName);
  for (int tries = 1;; ++tries) {
    if (const int injected = Injected(carbon::FileCall::kReplacementCreate))
      return Fail(ReplaceError::kFolderTakesNoFile, injected);
    const std::string name = stem + RandomCharacters();
    const int descriptor = openat(fFolder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      if ((errno == EEXIST || errno == EINTR) && tries < kMostTries) continue;
      return Fail(ReplaceError::kFolderTakesNoFile, errno);
    }
    struct stat made;
    // A system without locks: no sweep can take one either.
    const bool taken = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!taken && fstat(descriptor, &made) == 0 && Holds(fFolder, name, made.st_dev, made.st_ino)) {
      fTemporaryName = name;
      fTemporary = Join(fFolderPath, name);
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

// The mode last: the earlier file's (GiveEarlierOwnerAndAttributes), or what a file the process
// makes there gets: the mode asked for, less the umask, or as the folder's default ACL gives it
// (the new file took the ACL itself when it was made). A new file in the place of an earlier one
// it keeps nothing of (ReadWhatTheNewFileKeeps) is given no more than that one gave: no ACL, the
// group's bits only where the group is the earlier file's, and those of the two the earlier file
// gave its owning group and others.
bool FileReplacement::GiveMode() {
  if (!fKeepsEarlier) {
    if (const int injected = Injected(carbon::FileCall::kReplacementAttributes))
      return Fail(ReplaceError::kAttributes, injected);
    if (!DefaultAclMode(fFolder, fFolderPath.empty() ? "." : fFolderPath, fNewMode, &fMode))
      fMode = fNewMode & ~Umask() & 0777;
    if (fTargetExists) {
      struct stat made;
      if (fstat(fDescriptor, &made) != 0) return Fail(ReplaceError::kAttributes, errno);
      if (fremovexattr(fDescriptor, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return Fail(ReplaceError::kAttributes, errno);
      const mode_t group = made.st_gid == fEarlier.st_gid ? S_IRWXG : 0;
      fMode &= S_IRWXU | ((group | S_IRWXO) & fEarlierGroupAndOthers);
    }
  }
  if (fchmod(fDescriptor, fMode) != 0) return Fail(ReplaceError::kAttributes, errno);
  return true;
}

bool FileReplacement::Commit(const std::function<int()>& finish) {
  if (fInPlace || fCommitted) return true;
  if (fDone || fTemporary.empty()) return Fail(fFailure ? fFailure.error : ReplaceError::kChanged, fFailure.number);
  if (!Holds(fFolder, fTemporaryName, fDevice, fInode)) {
    fTemporary.clear();  // what is at the name now is not this replacement's to remove
    fDone = true;
    return Fail(ReplaceError::kChanged, 0);
  }
  int injected = Injected(carbon::FileCall::kReplacementFlush);
  if (injected || fsync(fDescriptor) != 0) return Fail(ReplaceError::kFlush, injected ? injected : errno);
  if (fKeepsEarlier && !GiveEarlierOwnerAndAttributes()) return false;
  if (finish) {
    if (const int error = finish()) return Fail(ReplaceError::kFinish, error);
  }
  if (!GiveMode()) return false;
  injected = Injected(carbon::FileCall::kReplacementRename);
  if (injected || renameat(fFolder, fTemporaryName.c_str(), fFolder, fName.c_str()) != 0)
    return Fail(ReplaceError::kReplace, injected ? injected : errno);
  fDone = fCommitted = true;
  close(fDescriptor);  // the lock goes with it, once the new file's own name is gone
  fDescriptor = -1;
  return true;
}

std::string FileReplacement::DescriptorPath() const {
  bool follow;
  return Through(fDescriptor, fTemporary, &follow);
}

int FileReplacement::OpenInPlace(int flags) const {
  if (!fInPlace) {
    errno = EBADF;
    return -1;
  }
  return OpenFound(fFolder, fName, fEarlier, flags);
}

void FileReplacement::Abandon() {
  if (!fDone && !fTemporaryName.empty() && Holds(fFolder, fTemporaryName, fDevice, fInode))
    unlinkat(fFolder, fTemporaryName.c_str(), 0);
  fDone = true;
  if (fDescriptor >= 0) close(fDescriptor);
  fDescriptor = -1;
  if (fFolder >= 0) close(fFolder);
  fFolder = -1;
}

namespace {

// A replacement's failure in the programs' words.
std::string WordsFor(const ReplaceFailure& failure) {
  switch (failure.error) {
    case ReplaceError::kFolder:
      return "it is a folder";
    case ReplaceError::kNotAFile:
      return "it is no ordinary file";
    case ReplaceError::kPlantedFifo:
    case ReplaceError::kPlantedFile:
      return "it is another user's, in " + failure.sharedFolder;
    case ReplaceError::kDescriptorLink:
    case ReplaceError::kProcessLink:
      return "it names a descriptor, not a file";
    default:
      return Reason(failure.number ? failure.number : EIO);
  }
}

bool WriteAll(int descriptor, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool ReplaceWhole(const PathEnd& end, const std::string& bytes, mode_t newMode, std::string* why) {
  FileReplacement file;
  ReplaceFailure failure;
  if (!file.Begin(end, newMode)) {
    failure = file.Failure();
  } else if (file.InPlace()) {
    // A FIFO or a device, the one the walk found: a FIFO without its reader is not waited for.
    const Descriptor stream(file.OpenInPlace(O_WRONLY | O_NONBLOCK));
    if (stream && WriteAll(stream.Get(), bytes)) return true;
    failure = ReplaceFailure{ReplaceError::kNotWritable, errno, false, ""};
  } else if (!WriteAll(file.Descriptor(), bytes)) {
    failure = ReplaceFailure{ReplaceError::kFlush, errno, false, ""};
  } else if (!file.Commit()) {
    failure = file.Failure();
  } else {
    return true;
  }
  if (why)
    *why = end.kind == PathKind::kRefused                    ? Unreached(end)
           : failure.error == ReplaceError::kRenamableFolder ? RenamableFolderWords(end.renamable)
                                                             : WordsFor(failure);
  return false;
}

}  // namespace posix

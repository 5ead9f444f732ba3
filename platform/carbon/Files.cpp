/*
 * Carries out File Manager calls on POSIX files. An FSRef, an FSSpec and an alias hold ids into
 * one process-wide path table, so a call turns its id into a path, checks it with stat, makes the
 * system call and maps errno to an OSErr. Open forks live in a second table of descriptors,
 * reached by reference number. Many calls first ask a third table whether a test wants them to
 * fail. Each table has its own mutex. A reference stands for a path and not for the object there,
 * so after a rename the caller must go on with the new reference.
 */
#include "carbon/Files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "carbon/FileFaultPoints.h"
#include "carbon/FileFaults.h"
#include "carbon/FilePaths.h"
#include "corefoundation/MacRoman.h"

namespace {

// Linux lets ordinary processes set attributes of their own in the "user." namespace, on file
// systems that support them.
const char kFinderInfoAttribute[] = "user.finderinfo";
const char kResourceForkName[] = "RESOURCE_FORK";
// A reference number is its slot plus 1, so slots 0 to 32766 give references 1 to 32767.
const int kMaxForks = 32767;

// ---- paths and the table behind FSRef and FSSpec ids ----

std::mutex gTableLock;

// paths and ids are inverses of each other and must grow together. Entries are not removed, so an
// id keeps its meaning as long as the process runs.
struct PathTable {
  std::vector<std::string> paths;  // id - 1 -> path
  std::unordered_map<std::string, uint32_t> ids;
  std::map<dev_t, FSVolumeRefNum> volumes;
};

// Allocated once and not destroyed, so calls made while static objects are torn down still find
// the table.
PathTable& Table() {
  static auto* table = new PathTable;
  return *table;
}

// Absolute, without empty or "." components and without a trailing slash. ".." stays: it may
// cross a symbolic link, which only the kernel resolves.
std::string Normalize(const std::string& in) {
  // Examples: "//a/./b/../c/" becomes "/a/b/../c", and "x" with the working directory "/home"
  // becomes "/home/x". One spelling for each path matters because Intern compares strings.
  std::string p = in;
  if (p.empty()) return p;
  if (p[0] != '/') {
    char cwd[4096];
    // The empty answer makes the later Stat fail, so the caller reports a missing object.
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    p = std::string(cwd) + "/" + p;
  }
  std::string out;
  size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && p[i] == '/') ++i;
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    if (!part.empty() && part != ".") out += "/" + part;
    i = j;
  }
  // An input such as "/" or "//." leaves no components and means the root.
  return out.empty() ? std::string("/") : out;
}

// "/a/b" gives "/a", "/a" gives "/", and the root is its own parent.
std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The root has an empty last component, so callers that build a spec name treat "/" separately.
std::string LastComponent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Equal paths get equal ids. Numbering starts at 1, which leaves 0 free to mean no object.
uint32_t Intern(const std::string& path) {
  std::lock_guard<std::mutex> guard(gTableLock);
  PathTable& t = Table();
  auto it = t.ids.find(path);
  if (it != t.ids.end()) return it->second;
  t.paths.push_back(path);
  uint32_t id = uint32_t(t.paths.size());
  t.ids.emplace(path, id);
  return id;
}

// Answers a copy, because another thread's Intern may move the strings once the lock is released.
std::string PathOfId(uint32_t id) {
  std::lock_guard<std::mutex> guard(gTableLock);
  PathTable& t = Table();
  return id == 0 || id > t.paths.size() ? std::string() : t.paths[id - 1];
}

// Volumes are numbered in the order they are met: the first device is -1, the second -2. It takes
// gTableLock, which is not recursive, so it must not be called with that lock held.
FSVolumeRefNum VolumeOf(dev_t device) {
  std::lock_guard<std::mutex> guard(gTableLock);
  auto& volumes = Table().volumes;
  auto it = volumes.find(device);
  if (it != volumes.end()) return it->second;
  FSVolumeRefNum n = FSVolumeRefNum(-1 - int(volumes.size()));
  volumes.emplace(device, n);
  return n;
}

void MakeRef(const std::string& path, FSRef* ref) {
  // Clearing the unused bytes makes two references to one path equal byte for byte.
  std::memset(ref->hidden, 0, sizeof ref->hidden);
  uint32_t id = Intern(path);
  std::memcpy(ref->hidden, &id, sizeof id);
}

// A null reference gives id 0, for which PathOfId answers an empty path, so callers need no null
// test of their own.
uint32_t IdOfRef(const FSRef* ref) {
  uint32_t id = 0;
  if (ref) std::memcpy(&id, ref->hidden, sizeof id);
  return id;
}

std::string PathOfRef(const FSRef* ref) { return PathOfId(IdOfRef(ref)); }

// Empty until SetDesktopFolder gives a folder, which FSFindFolder then prefers to the one under
// HOME.
std::string& DesktopFolder() {
  static std::string folder;
  return folder;
}

// Follows symbolic links, so a link whose target is gone counts as missing. An empty path fails
// without setting errno, so a caller that reads errno afterwards must pass a path that is not
// empty.
bool Stat(const std::string& path, struct stat* st) { return !path.empty() && stat(path.c_str(), st) == 0; }

OSErr FromErrno(int error) {
  switch (error) {
    case ENOENT:
      return fnfErr;
    case ENOTDIR:
      return dirNFErr;
    case EACCES:
    case EPERM:
      return permErr;
    case EEXIST:
      return dupFNErr;
    case ENOSPC:
    case EDQUOT:
      return dskFulErr;
    case EROFS:
      return wPrErr;
    case EXDEV:
      return diffVolErr;
    case EBUSY:
    case ENOTEMPTY:
      return fBsyErr;
    case EMFILE:
    case ENFILE:
      return tmfoErr;
    case ENAMETOOLONG:
      return bdNamErr;
    case EOPNOTSUPP:  // what this volume does not keep (Finder information without user attributes)
      return wrgVolTypErr;
    default:
      return ioErr;
  }
}

// ---- names ----

// The bytes a name stands for, as the file system's representation of it (a name that is not
// UTF-8 keeps its bytes); empty for a name that stands for none.
std::string BytesOfName(const UniChar* name, UniCharCount length) {
  CFStringRef s = CFStringCreateWithCharacters(nullptr, name, CFIndex(length));
  std::string out;
  __CFStringToFileSystem(s, out);
  if (s) CFRelease(s);
  return out;
}

// A name must be a single component: a slash would reach into another folder, "." and ".." would
// name a folder already there, and a NUL byte would cut the path short at the system call.
bool ValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Mac OS Roman bytes of a UTF-8 name; false when a character has no form there.
bool MacRomanOf(const std::string& utf8, std::string& out) {
  CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(utf8.data()),
                                          CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
  // Bytes that are not valid UTF-8 make no string, and so have no Mac OS Roman form.
  if (!s) return false;
  bool ok = true;
  out.clear();
  for (char16_t ch : s->text) {
    uint8_t b;
    if (!__CFUnicodeToMacRoman(ch, &b)) {
      ok = false;
      break;
    }
    out.push_back(char(b));
  }
  CFRelease(s);
  return ok;
}

// Encodes by hand: 0xE9 takes the two-byte branch and gives 0xC3 0xA9. Three bytes are enough for
// the rest, because a UniChar has 16 bits.
std::string UTF8OfMacRoman(const unsigned char* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    UniChar ch = __CFMacRomanToUnicode(bytes[i]);
    if (ch < 0x80) {
      out.push_back(char(ch));
    } else if (ch < 0x800) {
      out.push_back(char(0xC0 | (ch >> 6)));
      out.push_back(char(0x80 | (ch & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (ch >> 12)));
      out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
      out.push_back(char(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

// Id 31 gives "#1F". PathOfSpec reads the digits back as hexadecimal.
std::string HexId(uint32_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%X", id);
  return buf;
}

// The FSSpec name of an existing object: its Mac OS Roman name when that fits in 63 characters,
// else as much of it as fits before "#" and the object's id.
std::string SpecName(const std::string& utf8Name, uint32_t id) {
  std::string roman;
  if (MacRomanOf(utf8Name, roman) && roman.size() <= 63) return roman;
  std::string suffix = HexId(id);
  std::string prefix;
  CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(utf8Name.data()),
                                          CFIndex(utf8Name.size()), kCFStringEncodingUTF8, false);
  if (s) {
    for (char16_t ch : s->text) {
      uint8_t b;
      // For id 31 the suffix "#1F" takes 3 characters, which leaves at most 60 for the prefix. The
      // prefix also ends at the first character that Mac OS Roman lacks, so a name that starts
      // with one is the suffix alone.
      if (prefix.size() + suffix.size() >= 63 || !__CFUnicodeToMacRoman(ch, &b)) break;
      prefix.push_back(char(b));
    }
    CFRelease(s);
  }
  return prefix + suffix;
}

// The path an FSSpec names, or the error that describes why it names none.
OSErr PathOfSpec(const FSSpec* spec, std::string& path) {
  if (!spec) return paramErr;
  // parID is an id from the path table and not an inode number.
  std::string folder = PathOfId(uint32_t(spec->parID));
  struct stat st;
  if (folder.empty() || !Stat(folder, &st)) return dirNFErr;
  if (!S_ISDIR(st.st_mode)) return dirNFErr;
  size_t n = spec->name[0];
  // The length byte can claim up to 255, but a spec's name has room for 63.
  std::string roman(reinterpret_cast<const char*>(spec->name + 1), n > 63 ? 63 : n);
  // A shortened name resolves through the id after its "#".
  size_t hash = roman.rfind('#');
  if (hash != std::string::npos && hash + 1 < roman.size()) {
    char* end = nullptr;
    unsigned long id = std::strtoul(roman.c_str() + hash + 1, &end, 16);
    if (end && *end == '\0') {
      std::string candidate = PathOfId(uint32_t(id));
      // An ordinary file may have "#" in its name too. The id counts only if its path lies in this
      // folder and would be shortened to exactly this name; otherwise the text is taken literally
      // below.
      if (!candidate.empty() && Parent(candidate) == folder &&
          SpecName(LastComponent(candidate), uint32_t(id)) == roman) {
        path = candidate;
        return noErr;
      }
    }
  }
  std::string name = UTF8OfMacRoman(reinterpret_cast<const unsigned char*>(roman.data()), roman.size());
  if (!ValidName(name)) return bdNamErr;
  // Answers a path whether or not anything exists there, so callers that need the object must stat
  // it.
  path = folder == "/" ? "/" + name : folder + "/" + name;
  return noErr;
}

// ---- Finder information ----

void PutBE32(UInt8* p, uint32_t v) {
  p[0] = UInt8(v >> 24);
  p[1] = UInt8(v >> 16);
  p[2] = UInt8(v >> 8);
  p[3] = UInt8(v);
}
void PutBE16(UInt8* p, uint16_t v) {
  p[0] = UInt8(v >> 8);
  p[1] = UInt8(v);
}
uint32_t GetBE32(const UInt8* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t GetBE16(const UInt8* p) { return uint16_t(p[0] << 8 | p[1]); }

// The 16 stored bytes; zeros when the attribute is missing or unreadable.
void ReadFinderBytes(const std::string& path, UInt8 bytes[16]) {
  std::memset(bytes, 0, 16);
  UInt8 buf[16];
  // Anything other than exactly 16 bytes leaves the zeros: a shorter value fails the comparison,
  // and a longer one makes getxattr fail.
  if (getxattr(path.c_str(), kFinderInfoAttribute, buf, sizeof buf) == ssize_t(sizeof buf))
    std::memcpy(bytes, buf, sizeof buf);
}

OSErr WriteFinderBytes(const std::string& path, const UInt8 bytes[16]) {
  // The flags value 0 creates the attribute or replaces an existing one.
  if (setxattr(path.c_str(), kFinderInfoAttribute, bytes, 16, 0) != 0) return FromErrno(errno);
  return noErr;
}

// The catalog form of the Finder information keeps the FInfo fields big-endian, as stored.
void FInfoToBytes(const FInfo& info, UInt8 bytes[16]) {
  // Offsets: type 0, creator 4, flags 8, vertical 10, horizontal 12, folder 14. A type of
  // 0x54455854 is stored as 54 45 58 54 whatever the host's byte order. BytesToFInfo must keep the
  // same layout.
  PutBE32(bytes, info.fdType);
  PutBE32(bytes + 4, info.fdCreator);
  PutBE16(bytes + 8, info.fdFlags);
  PutBE16(bytes + 10, uint16_t(info.fdLocation.v));
  PutBE16(bytes + 12, uint16_t(info.fdLocation.h));
  PutBE16(bytes + 14, uint16_t(info.fdFldr));
}

void BytesToFInfo(const UInt8 bytes[16], FInfo& info) {
  info.fdType = GetBE32(bytes);
  info.fdCreator = GetBE32(bytes + 4);
  info.fdFlags = GetBE16(bytes + 8);
  // The cast brings back the sign: -1 is stored as FF FF, read as 65535 and turned into -1 again.
  info.fdLocation.v = int16_t(GetBE16(bytes + 10));
  info.fdLocation.h = int16_t(GetBE16(bytes + 12));
  info.fdFldr = int16_t(GetBE16(bytes + 14));
}

// ---- forks ----

struct Fork {
  // A negative descriptor marks a free slot, which FSOpenFork may fill again.
  int fd = -1;
  // The access that was really obtained; the read, write and resize calls test it before they
  // touch the descriptor.
  SInt8 permission = 0;
  // Device and inode identify the file itself, so IsForkOpen recognises it even under another name
  // or hard link.
  dev_t device = 0;
  ino_t inode = 0;
};

std::mutex gForkLock;

std::vector<Fork>& Forks() {
  static auto* forks = new std::vector<Fork>;
  return *forks;
}

// Copies the entry out, so the lock is not held during a slow transfer. Reference 1 is slot 0;
// zero, negative, unknown and closed references answer false.
bool FindFork(FSIORefNum ref, Fork& out) {
  std::lock_guard<std::mutex> guard(gForkLock);
  auto& forks = Forks();
  if (ref <= 0 || size_t(ref) > forks.size() || forks[size_t(ref) - 1].fd < 0) return false;
  out = forks[size_t(ref) - 1];
  return true;
}

bool IsForkOpen(dev_t device, ino_t inode) {
  std::lock_guard<std::mutex> guard(gForkLock);
  for (const Fork& f : Forks())
    if (f.fd >= 0 && f.device == device && f.inode == inode) return true;
  return false;
}

// Turns a position mode and offset into an absolute position.
OSErr Resolve(const Fork& f, UInt16 positionMode, SInt64 offset, SInt64* position) {
  SInt64 base = 0;
  // The two low bits choose the mode and the others are ignored. With the mark at 40 and a size of
  // 100, fsFromMark with 5 gives 45 and fsFromLEOF with -10 gives 90.
  switch (positionMode & 3) {
    case fsAtMark:
      // At the mark the caller's offset has no meaning, so it is dropped before the shared code
      // reads the mark.
      offset = 0;
      // fall through
    case fsFromMark:
      base = lseek(f.fd, 0, SEEK_CUR);
      break;
    case fsFromStart:
      base = 0;
      break;
    case fsFromLEOF: {
      struct stat st;
      if (fstat(f.fd, &st) != 0) return ioErr;
      base = st.st_size;
      break;
    }
  }
  // lseek answers -1 for a descriptor without a position, which ends up here as ioErr.
  if (base < 0) return ioErr;
  *position = base + offset;
  // A position before the start is refused; one past the end is allowed.
  return *position < 0 ? OSErr(posErr) : OSErr(noErr);
}

// Moves the descriptor to where a read or write starts. A FIFO or a terminal has no position: a
// transfer at its mark goes where the stream is, and any other mode answers posErr.
OSErr SeekForTransfer(const Fork& f, UInt16 positionMode, SInt64 offset) {
  // ESPIPE is how lseek reports a pipe, FIFO or socket. Without this test a plain read at the mark
  // of a FIFO would fail in Resolve.
  if (lseek(f.fd, 0, SEEK_CUR) < 0 && errno == ESPIPE)
    return (positionMode & 3) == fsAtMark ? OSErr(noErr) : OSErr(posErr);
  SInt64 position;
  if (OSErr err = Resolve(f, positionMode, offset, &position)) return err;
  return lseek(f.fd, position, SEEK_SET) < 0 ? OSErr(posErr) : OSErr(noErr);
}

// ---- injected failures ----

struct Fault {
  OSErr status = noErr;
  // Calls to let through before the fault acts.
  int skip = 0;
  // Calls still to be hit once skip has run out; at 0 the fault is spent.
  int count = 0;
  int signal = 0;  // raised instead of answering a status, when not 0
};

std::mutex gFaultLock;

std::map<carbon::FileCall, Fault>& Faults() {
  static auto* faults = new std::map<carbon::FileCall, Fault>;
  return *faults;
}

// The injected status of this call, or noErr when it should run. A signal armed for the call is
// raised here, outside the lock, before the call does anything.
OSErr Injected(carbon::FileCall call) {
  int signal = 0;
  OSErr status = noErr;
  {
    std::lock_guard<std::mutex> guard(gFaultLock);
    auto it = Faults().find(call);
    if (it == Faults().end() || it->second.count <= 0) return noErr;
    // With skip 2 and count 1, the first two calls run, the third gets the fault and the fourth
    // runs again.
    if (it->second.skip > 0) {
      --it->second.skip;
      return noErr;
    }
    --it->second.count;
    signal = it->second.signal;
    status = it->second.status;
  }
  // With the lock released, a signal handler that itself makes file calls can take it without a
  // deadlock.
  if (signal != 0) raise(signal);
  return status;
}

}  // namespace

namespace carbon {

void FileFaults::Arm(FileCall call, OSErr status, int skip, int count) {
  std::lock_guard<std::mutex> guard(gFaultLock);
  // Replaces whatever was armed for this call, so one fault per kind of call is kept. The signal
  // stays 0.
  Faults()[call] = Fault{status, skip, count};
}

void FileFaults::Interrupt(FileCall call, int signal, int skip) {
  std::lock_guard<std::mutex> guard(gFaultLock);
  // The status is noErr, so if the signal's handler returns, the interrupted call goes on as
  // usual. A count of 1 makes it happen once.
  Faults()[call] = Fault{noErr, skip, 1, signal};
}

void FileFaults::Clear() {
  std::lock_guard<std::mutex> guard(gFaultLock);
  Faults().clear();
}

std::string PathOfFSRef(const FSRef& ref) { return PathOfRef(&ref); }

OSErr InjectedFault(FileCall call) { return Injected(call); }

}  // namespace carbon

OSErr FSGetDataForkName(HFSUniStr255* name) {
  if (!name) return paramErr;
  // The data fork has the empty name, the one FSOpenFork accepts.
  name->length = 0;
  return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* name) {
  if (!name) return paramErr;
  name->length = UInt16(std::strlen(kResourceForkName));
  for (UInt16 i = 0; i < name->length; ++i) name->unicode[i] = UniChar(kResourceForkName[i]);
  return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar*, SInt8 permissions,
                 FSIORefNum* forkRefNum) {
  if (!forkRefNum) return paramErr;
  if (OSErr injected = Injected(carbon::FileCall::kOpenFork)) return injected;
  std::string path = PathOfRef(ref);
  struct stat st;
  if (!Stat(path, &st)) return fnfErr;
  if (S_ISDIR(st.st_mode)) return notAFileErr;
  // Any fork name that is not empty is refused, the resource fork's included, because just the
  // data fork is kept here.
  if (forkNameLength != 0) return errFSForkNotFound;
  // Keeps the descriptor from being inherited by programs the process starts.
  int flags = O_CLOEXEC;
  switch (permissions) {
    case fsRdPerm:
      flags |= O_RDONLY;
      break;
    case fsWrPerm:
      flags |= O_WRONLY;
      break;
    default:
      flags |= O_RDWR;
      break;
  }
  int fd = open(path.c_str(), flags);
  // fsCurPerm asks for whatever access is allowed: read and write was tried above, and reading
  // alone is the fallback. The changed permission makes later writes answer wrPermErr.
  if (fd < 0 && permissions == fsCurPerm) {
    permissions = fsRdPerm;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return FromErrno(errno);
  std::lock_guard<std::mutex> guard(gForkLock);
  auto& forks = Forks();
  // Takes the lowest free slot, so the number of a closed fork may be given out again and must not
  // be used after closing.
  size_t slot = 0;
  while (slot < forks.size() && forks[slot].fd >= 0) ++slot;
  if (slot >= size_t(kMaxForks)) {
    // No slot will own the descriptor, so it has to be closed here or it would leak.
    close(fd);
    return tmfoErr;
  }
  if (slot == forks.size()) forks.emplace_back();
  Fork& f = forks[slot];
  f.fd = fd;
  f.permission = permissions == fsCurPerm ? SInt8(fsRdWrPerm) : permissions;
  f.device = st.st_dev;
  f.inode = st.st_ino;
  *forkRefNum = FSIORefNum(slot + 1);
  return noErr;
}

OSErr FSCloseFork(FSIORefNum ref) {
  // An injected failure answers before anything is closed: the fork stays open and its reference
  // stays valid.
  if (OSErr injected = Injected(carbon::FileCall::kCloseFork)) return injected;
  std::lock_guard<std::mutex> guard(gForkLock);
  auto& forks = Forks();
  if (ref <= 0 || size_t(ref) > forks.size() || forks[size_t(ref) - 1].fd < 0) return rfNumErr;
  Fork& f = forks[size_t(ref) - 1];
  int result = close(f.fd);
  // The slot is freed even when close fails, because Linux has released the descriptor by then and
  // a second close could hit another file.
  f = Fork();
  return result == 0 ? OSErr(noErr) : OSErr(ioErr);
}

OSErr FSReadFork(FSIORefNum ref, UInt16 positionMode, SInt64 positionOffset, UInt32 requestCount, void* buffer,
                 UInt32* actualCount) {
  // Set first, so each early error return below reports that nothing was transferred.
  if (actualCount) *actualCount = 0;
  if (OSErr injected = Injected(carbon::FileCall::kReadFork)) return injected;
  Fork f;
  if (!FindFork(ref, f)) return rfNumErr;
  if (f.permission == fsWrPerm) return permErr;
  if (requestCount > 0 && !buffer) return paramErr;
  if (OSErr err = SeekForTransfer(f, positionMode, positionOffset)) return err;
  UInt32 done = 0;
  while (done < requestCount) {
    ssize_t n = read(f.fd, static_cast<char*>(buffer) + done, requestCount - done);
    // A signal that arrives before any byte is read is no failure: the read is tried again and
    // done keeps its count.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (actualCount) *actualCount = done;
      return FromErrno(errno);
    }
    // End of file. If 100 bytes are asked for and 30 are left, the caller gets those 30,
    // actualCount 30 and eofErr. A request for 0 bytes answers noErr even at the end.
    if (n == 0) break;
    done += UInt32(n);
  }
  if (actualCount) *actualCount = done;
  return done < requestCount ? OSErr(eofErr) : OSErr(noErr);
}

OSErr FSWriteFork(FSIORefNum ref, UInt16 positionMode, SInt64 positionOffset, UInt32 requestCount,
                  const void* buffer, UInt32* actualCount) {
  if (actualCount) *actualCount = 0;
  if (OSErr injected = Injected(carbon::FileCall::kWriteFork)) return injected;
  Fork f;
  if (!FindFork(ref, f)) return rfNumErr;
  if (f.permission == fsRdPerm) return wrPermErr;
  if (requestCount > 0 && !buffer) return paramErr;
  if (OSErr err = SeekForTransfer(f, positionMode, positionOffset)) return err;
  UInt32 done = 0;
  while (done < requestCount) {
    ssize_t n = write(f.fd, static_cast<const char*>(buffer) + done, requestCount - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes no bytes counts as an I/O error, since trying again could loop forever.
    // actualCount still tells how much went out before.
    if (n <= 0) {
      if (actualCount) *actualCount = done;
      return n < 0 ? FromErrno(errno) : OSErr(ioErr);
    }
    done += UInt32(n);
  }
  if (actualCount) *actualCount = done;
  return noErr;
}

OSErr FSFlushFork(FSIORefNum ref) {
  if (OSErr injected = Injected(carbon::FileCall::kFlushFork)) return injected;
  Fork f;
  if (!FindFork(ref, f)) return rfNumErr;
  // A FIFO or a device holds nothing to flush (fsync answers EINVAL there).
  if (fsync(f.fd) != 0 && errno != EINVAL && errno != EROFS) return FromErrno(errno);
  return noErr;
}

OSErr FSGetForkSize(FSIORefNum ref, SInt64* forkSize) {
  if (!forkSize) return paramErr;
  if (OSErr injected = Injected(carbon::FileCall::kGetForkSize)) return injected;
  Fork f;
  if (!FindFork(ref, f)) return rfNumErr;
  struct stat st;
  if (fstat(f.fd, &st) != 0) return ioErr;
  *forkSize = st.st_size;
  return noErr;
}

OSErr FSSetForkSize(FSIORefNum ref, UInt16 positionMode, SInt64 positionOffset) {
  if (OSErr injected = Injected(carbon::FileCall::kSetForkSize)) return injected;
  Fork f;
  if (!FindFork(ref, f)) return rfNumErr;
  if (f.permission == fsRdPerm) return wrPermErr;
  SInt64 size;
  // The resolved position becomes the new size, so fsAtMark cuts the fork at its mark and
  // fsFromLEOF with -10 drops the last 10 bytes. Growing fills with zeros.
  if (OSErr err = Resolve(f, positionMode, positionOffset, &size)) return err;
  if (ftruncate(f.fd, size) != 0) return FromErrno(errno);
  // The mark never stays past the end.
  if (lseek(f.fd, 0, SEEK_CUR) > size) lseek(f.fd, size, SEEK_SET);
  return noErr;
}

OSErr FSGetForkPosition(FSIORefNum ref, SInt64* position) {
  if (!position) return paramErr;
  Fork f;
  if (!FindFork(ref, f)) return rfNumErr;
  off_t p = lseek(f.fd, 0, SEEK_CUR);
  // A FIFO or other stream without a position ends here.
  if (p < 0) return ioErr;
  *position = p;
  return noErr;
}

OSErr FSSetForkPosition(FSIORefNum ref, UInt16 positionMode, SInt64 positionOffset) {
  if (OSErr injected = Injected(carbon::FileCall::kSetForkPosition)) return injected;
  Fork f;
  if (!FindFork(ref, f)) return rfNumErr;
  SInt64 position;
  if (OSErr err = Resolve(f, positionMode, positionOffset, &position)) return err;
  // A mark past the end is accepted. The file does not grow until something is written there, and
  // the gap then reads as zeros.
  return lseek(f.fd, position, SEEK_SET) < 0 ? OSErr(posErr) : OSErr(noErr);
}

// Resource forks are not kept, so each request is refused.
OSErr FSCreateResourceFork(const FSRef*, UniCharCount, const UniChar*, UInt32) { return paramErr; }

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec) {
  if (OSErr injected = Injected(carbon::FileCall::kCreateFile)) return injected;
  std::string folder = PathOfRef(parentRef);
  struct stat st;
  if (!Stat(folder, &st)) return dirNFErr;
  if (!S_ISDIR(st.st_mode)) return dirNFErr;
  if (!name) return bdNamErr;
  std::string leaf = BytesOfName(name, nameLength);
  if (!ValidName(leaf)) return bdNamErr;
  std::string path = folder == "/" ? "/" + leaf : folder + "/" + leaf;
  // O_EXCL joins the test and the creation in one step: an existing name answers dupFNErr and its
  // contents are left alone.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return FromErrno(errno);
  close(fd);
  if (catalogInfo && (whichInfo & kFSCatInfoFinderInfo)) WriteFinderBytes(path, catalogInfo->finderInfo);
  if (newRef) MakeRef(path, newRef);
  if (newSpec) {
    FSRef ref;
    MakeRef(path, &ref);
    // With no fields asked for, this call just fills in the spec, so the shortening of long names
    // stays in one place.
    FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, newSpec, nullptr);
  }
  return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* newRef) {
  if (!newRef) return paramErr;
  std::string folder = PathOfRef(parentRef);
  struct stat st;
  if (!Stat(folder, &st) || !S_ISDIR(st.st_mode)) return dirNFErr;
  if (!name) return bdNamErr;
  std::string leaf = BytesOfName(name, nameLength);
  if (!ValidName(leaf)) return bdNamErr;
  std::string path = folder == "/" ? "/" + leaf : folder + "/" + leaf;
  // Unlike creation, this needs the object to exist already. The path is never empty here, so
  // errno belongs to this stat.
  if (!Stat(path, &st)) return FromErrno(errno);
  MakeRef(path, newRef);
  return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
  std::string path = PathOfRef(ref);
  struct stat st;
  if (!Stat(path, &st)) return fnfErr;
  const std::string parent = Parent(path);
  if (info) {
    // Fields the caller did not ask for read as zero.
    std::memset(info, 0, sizeof *info);
    if (whichInfo & kFSCatInfoNodeFlags) info->nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
    if (whichInfo & kFSCatInfoVolume) info->volume = VolumeOf(st.st_dev);
    // Both ids come from the path table, so they can be passed on as directory ids to
    // FSMakeFSSpec.
    if (whichInfo & kFSCatInfoParentDirID) info->parentDirID = Intern(parent);
    if (whichInfo & kFSCatInfoNodeID) info->nodeID = Intern(path);
    if (whichInfo & kFSCatInfoFinderInfo) ReadFinderBytes(path, info->finderInfo);
    if (whichInfo & kFSCatInfoDataSizes) info->dataLogicalSize = UInt64(st.st_size);
  }
  if (outName) {
    CFStringRef s = CFStringCreateWithFileSystemRepresentation(nullptr, LastComponent(path).c_str());
    outName->length = 0;
    if (s) {
      // Names longer than the 255 units of HFSUniStr255 are cut.
      size_t n = std::min<size_t>(s->text.size(), 255);
      std::memcpy(outName->unicode, s->text.data(), n * sizeof(UniChar));
      outName->length = UInt16(n);
      CFRelease(s);
    }
  }
  if (fsSpec) {
    std::memset(fsSpec, 0, sizeof *fsSpec);
    fsSpec->vRefNum = VolumeOf(st.st_dev);
    fsSpec->parID = SInt32(Intern(parent));
    // The root has no name. SpecName gives at most 63 characters, so the copy below fits after the
    // length byte.
    std::string name = path == "/" ? std::string() : SpecName(LastComponent(path), Intern(path));
    fsSpec->name[0] = static_cast<unsigned char>(name.size());
    std::memcpy(fsSpec->name + 1, name.data(), name.size());
  }
  if (parentRef) MakeRef(parent, parentRef);
  return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info) {
  if (!info) return paramErr;
  if (OSErr injected = Injected(carbon::FileCall::kSetCatalogInfo)) return injected;
  std::string path = PathOfRef(ref);
  struct stat st;
  if (!Stat(path, &st)) return fnfErr;
  // Finder information is the one thing written; other bits in whichInfo change nothing and still
  // answer noErr.
  if (whichInfo & kFSCatInfoFinderInfo) return WriteFinderBytes(path, info->finderInfo);
  return noErr;
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef) {
  if (OSErr injected = Injected(carbon::FileCall::kRename)) return injected;
  std::string path = PathOfRef(ref);
  struct stat st;
  if (!Stat(path, &st)) return fnfErr;
  if (!name) return bdNamErr;
  std::string leaf = BytesOfName(name, nameLength);
  if (!ValidName(leaf)) return bdNamErr;
  std::string folder = Parent(path);
  std::string target = folder == "/" ? "/" + leaf : folder + "/" + leaf;
  // Renaming an object to its present name succeeds without a system call; the kernel would
  // otherwise report that the target exists.
  if (target != path) {
    // RENAME_NOREPLACE makes the kernel refuse an existing target with EEXIST, which becomes
    // dupFNErr. A plain rename would silently replace that file.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
      // A file system that cannot refuse to replace: test first.
      if (Stat(target, &st)) return dupFNErr;
      if (rename(path.c_str(), target.c_str()) != 0) return FromErrno(errno);
    }
  }
  // The caller's old reference still names the old path, so the new one is needed to reach the
  // object.
  if (newRef) MakeRef(target, newRef);
  return noErr;
}

OSErr FSDeleteObject(const FSRef* ref) {
  if (OSErr injected = Injected(carbon::FileCall::kDeleteObject)) return injected;
  std::string path = PathOfRef(ref);
  struct stat st;
  if (!Stat(path, &st)) return fnfErr;
  // rmdir takes empty folders only; one with contents gives ENOTEMPTY, which FromErrno turns into
  // fBsyErr.
  if (S_ISDIR(st.st_mode)) return rmdir(path.c_str()) == 0 ? OSErr(noErr) : FromErrno(errno);
  // POSIX would unlink an open file without complaint, so the busy rule has to be checked here. It
  // sees the forks opened through FSOpenFork.
  if (IsForkOpen(st.st_dev, st.st_ino)) return fBsyErr;
  return unlink(path.c_str()) == 0 ? OSErr(noErr) : FromErrno(errno);
}

OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef) {
  if (OSErr injected = Injected(carbon::FileCall::kExchangeObjects)) return injected;
  std::string a = PathOfRef(ref), b = PathOfRef(destRef);
  struct stat sa, sb;
  if (!Stat(a, &sa) || !Stat(b, &sb)) return fnfErr;
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) return notAFileErr;
  // Told apart beforehand, because a rename cannot cross file systems.
  if (sa.st_dev != sb.st_dev) return diffVolErr;
  // Swaps the two names in one step, so neither path is missing at any moment. Since references
  // stand for paths, each one then leads to the other file's contents.
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return noErr;
  // These errors mean that the volume or kernel cannot exchange at all. The separate status lets a
  // caller choose another way instead of reporting a failed disk.
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return wrgVolTypErr;
  return FromErrno(errno);
}

OSErr FSFindFolder(FSVolumeRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
  if (!foundRef) return paramErr;
  std::string path;
  if (folderType == kTemporaryFolderType || folderType == kChewableItemsFolderType) {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is unset or not absolute is ignored in favour of "/tmp".
    path = tmp && tmp[0] == '/' ? Normalize(tmp) : std::string("/tmp");
  } else if (folderType == kDesktopFolderType) {
    const char* home = std::getenv("HOME");
    // A folder given through SetDesktopFolder wins over HOME; without one, HOME must be an
    // absolute path.
    if (!DesktopFolder().empty())
      path = DesktopFolder();
    else if (!home || home[0] != '/')
      return fnfErr;
    else
      path = Normalize(std::string(home) + "/Desktop");
  } else {
    return fnfErr;
  }
  struct stat st;
  if (!Stat(path, &st)) {
    // Makes one level only, open to the user alone. If the parent folder is missing, the answer is
    // fnfErr.
    if (!createFolder || mkdir(path.c_str(), 0700) != 0) return fnfErr;
  } else if (!S_ISDIR(st.st_mode)) {
    return dirNFErr;
  }
  MakeRef(path, foundRef);
  return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  std::string p = PathOfRef(ref);
  if (p.empty()) return fnfErr;
  // The extra byte is for the closing NUL: "/tmp" needs room for 5. A path that does not fit is
  // refused and not cut.
  if (!path || p.size() + 1 > maxPathSize) return paramErr;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return noErr;
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (!path || !ref) return paramErr;
  // Brings "/tmp/" and "/tmp" to one spelling, so both get the same id.
  std::string p = Normalize(reinterpret_cast<const char*>(path));
  struct stat st;
  if (!Stat(p, &st)) return fnfErr;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  MakeRef(p, ref);
  return noErr;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* finderInfo) {
  std::string path;
  if (OSErr err = PathOfSpec(spec, path)) return err;
  struct stat st;
  if (!Stat(path, &st)) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return notAFileErr;
  UInt8 bytes[16];
  ReadFinderBytes(path, bytes);
  // The output is optional; with null the call still checks that the spec names an existing file.
  if (finderInfo) BytesToFInfo(bytes, *finderInfo);
  return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* finderInfo) {
  if (!finderInfo) return paramErr;
  std::string path;
  if (OSErr err = PathOfSpec(spec, path)) return err;
  struct stat st;
  if (!Stat(path, &st)) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return notAFileErr;
  UInt8 bytes[16];
  // All 16 bytes are replaced, so to change one field, read the information with FSpGetFInfo
  // first.
  FInfoToBytes(*finderInfo, bytes);
  return WriteFinderBytes(path, bytes);
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  if (!newRef) return paramErr;
  std::string path;
  if (OSErr err = PathOfSpec(source, path)) return err;
  struct stat st;
  if (!Stat(path, &st)) return FromErrno(errno);
  MakeRef(path, newRef);
  return noErr;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  // A URL that holds what its walk found (a bundle's resource) is referred to through that alone.
  const std::string opening = corefoundation::OpeningPath(url);
  if (!fsRef || opening.empty()) return false;
  std::string path = Normalize(opening);
  struct stat st;
  if (!Stat(path, &st)) return false;
  MakeRef(path, fsRef);
  return true;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* fsRef) {
  std::string path = PathOfRef(fsRef);
  if (path.empty()) return nullptr;
  struct stat st;
  // An object that has gone still gets a URL, marked as no directory.
  bool directory = Stat(path, &st) && S_ISDIR(st.st_mode);
  return CFURLCreateFromFileSystemRepresentation(alloc, reinterpret_cast<const uint8_t*>(path.data()),
                                                 CFIndex(path.size()), directory);
}

OSErr FindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSVolumeRefNum* foundVRefNum,
                 SInt32* foundDirID) {
  if (!foundVRefNum || !foundDirID) return paramErr;
  FSRef folder;
  // Finds the folder through the FSRef call, then answers its path-table id, which FSMakeFSSpec
  // takes as dirID.
  const OSErr status = FSFindFolder(vRefNum, folderType, createFolder, &folder);
  if (status != noErr) return status;
  const std::string path = PathOfRef(&folder);
  struct stat st;
  if (!Stat(path, &st)) return fnfErr;
  *foundVRefNum = VolumeOf(st.st_dev);
  *foundDirID = SInt32(Intern(path));
  return noErr;
}

OSErr FSMakeFSSpec(FSVolumeRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
  if (!spec) return paramErr;
  std::memset(spec, 0, sizeof *spec);
  const std::string folder = PathOfId(uint32_t(dirID));
  struct stat st;
  if (folder.empty() || !Stat(folder, &st) || !S_ISDIR(st.st_mode)) return dirNFErr;
  std::string roman = fileName ? std::string(reinterpret_cast<const char*>(fileName + 1), fileName[0]) : std::string();
  // A leading colon means "in this folder": ":notes" becomes "notes", and ":" alone becomes empty
  // and names the folder itself.
  if (!roman.empty() && roman[0] == ':') roman.erase(0, 1);
  if (roman.empty()) {
    // The folder itself, as its parent sees it.
    const std::string parent = Parent(folder);
    const std::string name = folder == "/" ? std::string() : SpecName(LastComponent(folder), Intern(folder));
    spec->vRefNum = VolumeOf(st.st_dev);
    spec->parID = SInt32(Intern(parent));
    spec->name[0] = static_cast<unsigned char>(name.size());
    std::memcpy(spec->name + 1, name.data(), name.size());
    return noErr;
  }
  // A further colon would lead through subfolders, which is not supported. The length limit keeps
  // the copy inside the spec's name.
  if (roman.size() > 63 || roman.find(':') != std::string::npos) return bdNamErr;
  const std::string name = UTF8OfMacRoman(reinterpret_cast<const unsigned char*>(roman.data()), roman.size());
  if (!ValidName(name)) return bdNamErr;
  spec->vRefNum = VolumeOf(st.st_dev);
  spec->parID = dirID;
  spec->name[0] = static_cast<unsigned char>(roman.size());
  std::memcpy(spec->name + 1, roman.data(), roman.size());
  std::string path;
  if (PathOfSpec(spec, path) != noErr) return bdNamErr;
  // On fnfErr the spec is complete all the same, so a caller can use it to name a file it is about
  // to create.
  return Stat(path, &st) ? OSErr(noErr) : OSErr(fnfErr);
}

OSErr PBGetCatInfoSync(CInfoPBPtr block) {
  if (!block) return paramErr;
  DirInfo& info = block->dirInfo;
  // An index of -1 asks about the folder in ioDrDirID itself; other kinds of request are refused.
  // Each result after this point also goes into ioResult.
  if (info.ioFDirIndex != -1) return info.ioResult = paramErr;
  const std::string folder = PathOfId(uint32_t(info.ioDrDirID));
  struct stat st;
  if (folder.empty() || !Stat(folder, &st) || !S_ISDIR(st.st_mode)) return info.ioResult = dirNFErr;
  info.ioVRefNum = VolumeOf(st.st_dev);
  // A caller can climb by passing this id back as ioDrDirID. The root's parent is the root, so the
  // climb has to stop when the two ids are equal.
  info.ioDrParID = SInt32(Intern(Parent(folder)));
  if (info.ioNamePtr) {
    const std::string name = folder == "/" ? std::string() : SpecName(LastComponent(folder), Intern(folder));
    info.ioNamePtr[0] = static_cast<unsigned char>(name.size());
    std::memcpy(info.ioNamePtr + 1, name.data(), name.size());
  }
  return info.ioResult = noErr;
}

// A handle is a master pointer followed by its block's size and the block.
Handle NewHandle(Size size) {
  if (size < 0) return nullptr;
  // Holds the size, then the data, then one spare byte, so even for size 0 the data pointer lies
  // inside the block. The handle points past the size, which GetHandleSize finds just before the
  // data.
  char* block = static_cast<char*>(std::malloc(sizeof(Size) + size_t(size) + 1));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  Handle handle = static_cast<Handle>(std::malloc(sizeof(char*)));
  if (!handle) {
    std::free(block);
    return nullptr;
  }
  *handle = block + sizeof(Size);
  return handle;
}

Size GetHandleSize(Handle handle) {
  if (!handle || !*handle) return 0;
  Size size = 0;
  std::memcpy(&size, *handle - sizeof(Size), sizeof size);
  return size;
}

// Blocks stay where they were allocated, so locking has nothing to do.
void HLock(Handle) {}
void HUnlock(Handle) {}

void DisposeHandle(Handle handle) {
  if (!handle) return;
  // The allocation starts at the stored size, before the address in the master pointer, so that is
  // what must be freed.
  if (*handle) std::free(*handle - sizeof(Size));
  std::free(handle);
}

OSErr NewAlias(const FSSpec*, const FSSpec* target, AliasHandle* alias) {
  if (!target || !alias) return paramErr;
  *alias = nullptr;
  std::string path;
  const OSErr status = PathOfSpec(target, path);
  if (status != noErr) return status;
  struct stat st;
  if (!Stat(path, &st)) return fnfErr;
  Handle handle = NewHandle(sizeof(AliasRecord));
  if (!handle) return memFullErr;
  // The record holds the path's table id, so it can be resolved only in the process that made it,
  // and it does not follow the file when it moves.
  const AliasRecord record{0x616C6973 /* 'alis' */, Intern(path)};
  std::memcpy(*handle, &record, sizeof record);
  *alias = reinterpret_cast<AliasHandle>(handle);
  return noErr;
}

namespace carbon {

std::string PathOfAlias(const AliasRecord& alias) {
  // The signature is checked first, so a record of another kind does not have its bytes taken for
  // an id.
  return alias.signature == 0x616C6973 ? PathOfId(alias.target) : std::string();
}

// An empty answer means the spec names no path; a path that is answered need not exist.
std::string PathOfFSSpec(const FSSpec& spec) {
  std::string path;
  return PathOfSpec(&spec, path) == noErr ? path : std::string();
}

// An empty path removes the override, and FSFindFolder goes back to HOME.
void SetDesktopFolder(const std::string& path) { DesktopFolder() = path.empty() ? path : Normalize(path); }

}  // namespace carbon

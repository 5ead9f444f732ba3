#include "ZSafeSave.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ZException.h"
#include "ZFile.h"
#include "ZSignalCleanup.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFURL.h"

namespace tarvo {

namespace {

// Links followed before the name counts as a loop, as the system's own limit.
const int kMostLinks = 40;
// The hidden names beside a target: "." + its name + a suffix + random characters.
const char kNewSuffix[] = ".saving-";
const char kAsideSuffix[] = ".old-";
const size_t kRandomCharacters = 6;
// Names of this save's own tried before the folder counts as refusing new files: each is taken
// only by another save's file, which is never touched.
const int kMostTries = 100;

const char* const kNoPlace = "The file has no place to be saved in.";

// Paths and names are UTF-8 bytes here, where a ZString made of a std::string reads Mac OS Roman.
ZString Text(const std::string& utf8) {
  CFStringRef text = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(utf8.data()),
                                             CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
  if (!text) return ZString(utf8);
  ZString result(text);
  CFRelease(text);
  return result;
}

std::string PathOf(ZFile& file) {
  CFURLRef url = nullptr;
  UInt8 path[PATH_MAX];
  if (!file.GetURL(url) || !url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
    ZTHROW(-1, kNoPlace);
  return std::string(reinterpret_cast<const char*>(path));
}

boost::shared_ptr<ZFile> FileAt(const std::string& path) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.data()), CFIndex(path.size()), false);
  if (!url) ZTHROW(-1, kNoPlace);
  boost::shared_ptr<ZFile> file(new ZFile(url));
  CFRelease(url);
  return file;
}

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

// A system error as the messages say it.
std::string Why(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the volume is read-only";
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    default:
      return std::strerror(error);
  }
}

std::string Why(OSErr status) {
  switch (status) {
    case permErr:
    case wrPermErr:
      return Why(EACCES);
    case wPrErr:
      return Why(EROFS);
    case dskFulErr:
      return Why(ENOSPC);
    case bdNamErr:
      return "the name is not allowed there";
    default:
      return "error " + std::to_string(status);
  }
}

// Follows `path` through symbolic links to their end and describes what lies there (links not
// followed); false when nothing does.
bool FollowLinks(std::string& path, struct stat& status) {
  for (int links = 0;; ++links) {
    if (lstat(path.c_str(), &status) != 0) {
      // A missing file, or a missing folder on the way: the folder is named when the file is made.
      if (errno == ENOENT || errno == ENOTDIR) return false;
      ZTHROW(-1, Text("The file cannot be reached: " + Why(errno) + "."));
    }
    if (!S_ISLNK(status.st_mode)) return true;
    if (links == kMostLinks) ZTHROW(-1, "The file's symbolic links lead round in a loop.");
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) ZTHROW(-1, Text("The file's symbolic link cannot be read: " + Why(errno) + "."));
    const std::string points(target.data(), size_t(length));
    path = points[0] == '/' ? points : Beside(path, points);
  }
}

// A hidden name of this save's own beside a file named `name`. A name too long to take the
// suffix is cut, at the start of a character, so that the whole stays within a name's limit.
std::string HiddenName(const std::string& name, const char* suffix) {
  static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const size_t room = NAME_MAX - 1 - std::strlen(suffix) - kRandomCharacters;
  size_t keep = std::min(name.size(), room);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::string hidden = "." + name.substr(0, keep) + suffix;
  std::random_device random;
  std::uniform_int_distribution<size_t> pick(0, sizeof kCharacters - 2);
  for (size_t i = 0; i < kRandomCharacters; ++i) hidden += kCharacters[pick(random)];
  return hidden;
}

std::vector<UniChar> UnitsOf(const std::string& name) {
  std::vector<UniChar> units;
  CFStringRef text = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(name.data()),
                                             CFIndex(name.size()), kCFStringEncodingUTF8, false);
  if (!text) return units;
  units.resize(size_t(CFStringGetLength(text)));
  if (!units.empty()) CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), units.data());
  CFRelease(text);
  return units;
}

bool SameFile(const struct stat& status, dev_t device, ino_t inode) {
  return S_ISREG(status.st_mode) && status.st_dev == device && status.st_ino == inode;
}

// The new file could not take the earlier file's name and the earlier one, moved aside, could not
// go back either: both stay where they are, and the failure says where.
[[noreturn]] void ThrowBothKept(const std::string& written, const std::string& aside) {
  ZTHROW(-1, Text("The new file could not take the earlier file's name; the earlier file is kept as " +
                      NameOf(aside) + " and the new one as " + NameOf(written) + "."));
}

void WriteWhole(ZFile& file, const void* bytes, UInt32 count) {
  UInt32 written = 0;
  const OSErr status = FSWriteFork(file.GetForkRefNum(), fsAtMark, 0, count, bytes, &written);
  if (status == dskFulErr) ZTHROW(-1, Text("Error writing data to file: " + Why(status) + "."));
  if (status != noErr || written != count) ZTHROW(-1, "Error writing data to file");
}

}  // namespace

void ZSafeSave::Write(const boost::shared_ptr<ZFile>& file, const void* bytes, UInt32 count) {
  file->Close();
  ZSafeSave save(PathOf(*file));
  {
    // Never created here: a file that is gone from the new file's name is not this save's.
    boost::shared_ptr<ZFile> destination = FileAt(save.WritePath());
    FSRef exists;
    if (!destination->GetFSRef(exists) || !destination->Open(2, false))
      ZTHROW(-1, "The file could not be opened for writing.");
    WriteWhole(*destination, bytes, count);
    destination->Close();
  }
  save.Commit();
  if (save.WritesInPlace()) return;
  if (boost::shared_ptr<ZFiletype> type = file->GetFiletype()) file->SetFiletype(type);
}

std::string ZSafeSave::Refusal(const std::string& path) {
  try {
    ZSafeSave trial(path);
  } catch (const ZException& e) {
    return e.GetMessage().GetCFString() ? __CFStringToUTF8(e.GetMessage().GetCFString()) : std::string();
  }
  return std::string();
}

ZSafeSave::ZSafeSave(const std::string& path) : fTarget(path) {
  if (path.empty()) ZTHROW(-1, kNoPlace);
  struct stat status;
  const bool exists = FollowLinks(fTarget, status);
  if (exists && S_ISDIR(status.st_mode)) ZTHROW(-1, "A folder has that name.");
  if (exists && !S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode))
    ZTHROW(-1, "That name is neither a file, a FIFO nor a character device.");
  if (exists && faccessat(AT_FDCWD, fTarget.c_str(), W_OK, AT_EACCESS) != 0)
    ZTHROW(-1, Text("The file may not be written (" + Why(errno) + ")."));
  if (exists && !S_ISREG(status.st_mode)) return;
  MakeNewFile(exists ? &status : nullptr);
}

ZSafeSave::~ZSafeSave() {
  if (fNew.empty() || fDone) return;
  struct stat status;
  if (lstat(fNew.c_str(), &status) != 0 || !SameFile(status, fNewDevice, fNewInode)) return;
  try {
    FileAt(fNew)->Delete();
  } catch (const ZException&) {
    // Left beside the target; the failure that brought us here is the one to report.
  }
}

// The new file, made exclusively under a name of this save's own, no more readable than the
// earlier file (which `earlier` describes; null for a new name).
void ZSafeSave::MakeNewFile(const struct stat* earlier) {
  const std::string folder = FolderOf(fTarget);
  FSRef folderRef;
  Boolean isFolder = false;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, &isFolder) != noErr || !isFolder)
    ZTHROW(-1, Text("There is no folder '" + folder + "'."));
  for (int tries = 1;; ++tries) {
    const std::string name = HiddenName(NameOf(fTarget), kNewSuffix);
    const std::vector<UniChar> units = UnitsOf(name);
    if (units.empty()) ZTHROW(-1, kNoPlace);
    const OSErr made =
        FSCreateFileUnicode(&folderRef, UniCharCount(units.size()), units.data(), kFSCatInfoNone, nullptr, nullptr, nullptr);
    if (made == dupFNErr && tries < kMostTries) continue;
    if (made != noErr)
      ZTHROW(-1, Text("The folder '" + folder + "' takes no new file (" + Why(made) + ")" +
                          (earlier ? ", and a file is replaced through a new one made beside it." : ".")));
    fNew = Beside(fTarget, name);
    break;
  }
  struct stat status;
  if (lstat(fNew.c_str(), &status) != 0) {
    fNew.clear();
    ZTHROW(-1, "The file could not be opened for writing.");
  }
  fNewDevice = status.st_dev;
  fNewInode = status.st_ino;
  // Registered once it is there: until then the name may be another save's.
  fCleanup.reset(new ZSignalCleanup(fNew));
  if (!earlier) return;
  fEarlier.reset(new struct stat(*earlier));
  // No wider than the earlier file while it is written; writable by its writer, this process.
  chmod(fNew.c_str(), (earlier->st_mode & 07777) | S_IWUSR);
}

// The new file gets the earlier file's owner where the process may give it, else its group alone
// where it may, and then its mode (last, as a change of owner clears the set-id bits).
void ZSafeSave::TakeEarlierOwnerAndMode() {
  if (!fEarlier) return;
  if (chown(fNew.c_str(), fEarlier->st_uid, fEarlier->st_gid) != 0)
    (void)!chown(fNew.c_str(), uid_t(-1), fEarlier->st_gid);
  chmod(fNew.c_str(), fEarlier->st_mode & 07777);
}

void ZSafeSave::Commit() {
  if (fNew.empty() || fDone) return;
  struct stat status;
  if (lstat(fNew.c_str(), &status) != 0 || !SameFile(status, fNewDevice, fNewInode)) {
    fDone = true;  // what is at the name now is not this save's to remove
    ZTHROW(-1, "The new file was removed or replaced before it could take the file's place.");
  }
  FSRef ref;
  FSIORefNum fork = 0;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(fNew.c_str()), &ref, nullptr) != noErr ||
      FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork) != noErr)
    ZTHROW(-1, "The file could not be written to the disk.");
  const OSErr flushed = FSFlushFork(fork);
  if (FSCloseFork(fork) != noErr) ZTHROW(-1, "Unable to close file");
  if (flushed == dskFulErr) ZTHROW(-1, Text("The file could not be written to the disk: " + Why(flushed) + "."));
  if (flushed != noErr) ZTHROW(-1, "The file could not be written to the disk.");
  TakeEarlierOwnerAndMode();
  if (lstat(fTarget.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    Replace();
  } else {
    try {
      FileAt(fNew)->Rename(FileAt(fTarget)->GetName());
    } catch (const ZException&) {
      // Another save may have given the free name a file meanwhile: this one takes its place.
      if (lstat(fTarget.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) throw;
      Replace();
    }
  }
  fDone = true;
  fCleanup.reset();
}

// Puts the whole new file in the place of the ordinary file at the target: the two are exchanged
// in one step, after which the new file's name holds the earlier contents and is removed.
void ZSafeSave::Replace() {
  FSRef mine, theirs;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(fNew.c_str()), &mine, nullptr) != noErr ||
      FSPathMakeRef(reinterpret_cast<const UInt8*>(fTarget.c_str()), &theirs, nullptr) != noErr)
    ZTHROW(-1, "File move operation failed");
  const OSErr exchanged = FSExchangeObjects(&mine, &theirs);
  if (exchanged == wrgVolTypErr) return MoveAsideAndIn();
  if (exchanged != noErr) ZTHROW(-1, "File move operation failed");
  FSDeleteObject(&mine);
}

// Where the volume cannot exchange two files: the earlier file leaves its name only for the new
// one, and is removed once that one is in its place.
void ZSafeSave::MoveAsideAndIn() {
  const std::string aside = Beside(fTarget, HiddenName(NameOf(fTarget), kAsideSuffix));
  ZSignalCleanup putBack(aside, fTarget);
  boost::shared_ptr<ZFile> earlier = FileAt(fTarget);
  const ZString name = earlier->GetName();
  earlier->Rename(FileAt(aside)->GetName());
  try {
    FileAt(fNew)->Rename(name);
  } catch (const ZException&) {
    try {
      earlier->Rename(name);
    } catch (const ZException&) {
      fDone = true;
      ThrowBothKept(fNew, aside);
    }
    throw;
  }
  // Should this fail, the earlier file stays beside the new one.
  earlier->Delete();
}

}  // namespace tarvo

#include "ZSafeSave.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ZException.h"
#include "ZFile.h"
#include "ZSignalCleanup.h"
#include "corefoundation/CFURL.h"

namespace tarvo {

namespace {

// Links followed before the name counts as a loop, as the system's own limit.
const int kMostLinks = 40;

const char* const kNoPlace = "The file has no place to be saved in.";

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

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Follows `path` through symbolic links to their end and describes what lies there (links not
// followed); false when nothing does.
bool FollowLinks(std::string& path, struct stat& status) {
  for (int links = 0;; ++links) {
    if (lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return false;
      ZTHROW(-1, std::string("The file cannot be reached: ") + std::strerror(errno) + ".");
    }
    if (!S_ISLNK(status.st_mode)) return true;
    if (links == kMostLinks) ZTHROW(-1, "The file's symbolic links lead round in a loop.");
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) ZTHROW(-1, std::string("The file's symbolic link cannot be read: ") + std::strerror(errno) + ".");
    const std::string points(target.data(), size_t(length));
    path = points[0] == '/' ? points : FolderOf(path) + points;
  }
}

// A hidden file beside `target`, in its folder (so on its volume), named after it.
boost::shared_ptr<ZFile> FileBeside(const std::string& target, const char* suffix) {
  const size_t slash = target.rfind('/');
  return FileAt(target.substr(0, slash + 1) + "." + target.substr(slash + 1) + suffix);
}

// Removes what an earlier save that never ended left at `file`'s name.
void RemoveLeftover(ZFile& file) {
  if (file.Exists() && !file.Delete()) ZTHROW(-1, "An earlier unfinished save could not be removed.");
}

void WriteInPlace(ZFile& target, const void* bytes, UInt32 count) {
  if (!target.Open(2, false)) ZTHROW(-1, "The file could not be opened for writing.");
  target.Write(bytes, count);
  target.Close();
}

// The new file `written` could not take the earlier file's name and the earlier one, moved aside,
// could not go back either: both stay where they are, and the failure says where.
[[noreturn]] void ThrowBothKept(ZFile& written, ZFile& aside) {
  ZString message("The new file could not take the earlier file's name; the earlier file is kept as ");
  message.Append(aside.GetName());
  message.Append(ZString(" and the new one as "));
  message.Append(written.GetName());
  message.Append(ZString("."));
  throw ZException(-1, message, ZString(__FILE__), __LINE__);
}

// Where the volume cannot exchange two files: the earlier file leaves its name only for the new
// one, and is removed once that one is in its place. Sets `keep` when both files must stay.
void MoveAsideAndIn(ZFile& written, const std::string& targetPath, bool& keep) {
  boost::shared_ptr<ZFile> aside = FileBeside(targetPath, ".old");
  ZSignalCleanup putBack(PathOf(*aside), targetPath);
  RemoveLeftover(*aside);
  boost::shared_ptr<ZFile> earlier = FileAt(targetPath);
  const ZString name = earlier->GetName();
  earlier->Rename(aside->GetName());
  try {
    written.Rename(name);
  } catch (const ZException&) {
    try {
      earlier->Rename(name);
    } catch (const ZException&) {
      keep = true;
      ThrowBothKept(written, *earlier);
    }
    throw;
  }
  // Should this fail, the next save removes what is left.
  earlier->Delete();
}

// Puts the whole new file `written` in the place of the ordinary file at `targetPath`: the two are
// exchanged in one step, after which `written` holds the earlier contents and is removed.
void Replace(ZFile& written, const std::string& targetPath, bool& keep) {
  boost::shared_ptr<ZFile> target = FileAt(targetPath);
  FSRef mine, theirs;
  if (!written.GetFSRef(mine) || !target->GetFSRef(theirs)) ZTHROW(-1, "File move operation failed");
  const OSErr exchanged = FSExchangeObjects(&mine, &theirs);
  if (exchanged == wrgVolTypErr) return MoveAsideAndIn(written, targetPath, keep);
  if (exchanged != noErr) ZTHROW(-1, "File move operation failed");
  written.Delete();
}

void WriteBeside(const std::string& targetPath, bool replacing, const void* bytes, UInt32 count) {
  boost::shared_ptr<ZFile> beside = FileBeside(targetPath, ".saving");
  ZSignalCleanup cleanup(PathOf(*beside));
  bool keep = false;
  try {
    RemoveLeftover(*beside);
    if (!beside->Open(2, true)) ZTHROW(-1, "The file could not be opened for writing.");
    beside->Write(bytes, count);
    if (FSFlushFork(beside->GetForkRefNum()) != noErr) ZTHROW(-1, "The file could not be written to the disk.");
    beside->Close();
    if (replacing)
      Replace(*beside, targetPath, keep);
    else
      beside->Rename(FileAt(targetPath)->GetName());
  } catch (...) {
    if (!keep) {
      try {
        beside->Close();
      } catch (const ZException&) {
        // Removed through its path below all the same; the first failure is the one to report.
      }
      beside->Delete();
    }
    throw;
  }
}

}  // namespace

void ZSafeSave::Write(const boost::shared_ptr<ZFile>& file, const void* bytes, UInt32 count) {
  file->Close();
  std::string path = PathOf(*file);
  struct stat status;
  const bool exists = FollowLinks(path, status);
  if (exists && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) return WriteInPlace(*FileAt(path), bytes, count);
  if (exists && S_ISDIR(status.st_mode)) ZTHROW(-1, "A folder has that name.");
  if (exists && !S_ISREG(status.st_mode)) ZTHROW(-1, "That name is neither a file, a FIFO nor a character device.");
  WriteBeside(path, exists, bytes, count);
  if (boost::shared_ptr<ZFiletype> type = file->GetFiletype()) file->SetFiletype(type);
}

}  // namespace tarvo

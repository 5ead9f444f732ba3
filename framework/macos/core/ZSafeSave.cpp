#include "ZSafeSave.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>

#include "ZException.h"
#include "ZFile.h"
#include "ZFiletype.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFURL.h"
#include "posix/PathWalk.h"

namespace tarvo {

namespace {

using posix::ReplaceError;
using posix::ReplaceFailure;

const char* const kNoPlace = "The file has no place to be saved in.";

// Paths and names are bytes here, UTF-8 where they are text at all, where a ZString made of a
// std::string reads Mac OS Roman.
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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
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
    case EBUSY:
      return "it is in use";
    default:
      return std::strerror(error);
  }
}

// `text`, and the reason after it where one is known: an input/output error says no more than
// the text.
std::string WithReason(const std::string& text, int error) {
  return error == 0 || error == EIO ? text : text + ": " + Why(error) + ".";
}

// The sentence a refused or failed replacement of `target` raises, for a save of `given`.
std::string MessageOf(const ReplaceFailure& failure, const std::string& target, const std::string& given) {
  switch (failure.error) {
    case ReplaceError::kNone:
      return std::string();
    case ReplaceError::kNoName:
      return kNoPlace;
    case ReplaceError::kUnreachable:
      return "The file cannot be reached: " + Why(failure.number) + ".";
    case ReplaceError::kLinkUnreadable:
      return "The file's symbolic link cannot be read: " + Why(failure.number) + ".";
    case ReplaceError::kLinkLoop:
      return "The file's symbolic links lead round in a loop.";
    case ReplaceError::kDescriptorLink:
      return "'" + given + "' is a name of a descriptor (the system's link '" + target +
             "'), not of a file: a saved file is written by its name, not through a descriptor.";
    case ReplaceError::kProcessLink:
      return "'" + given + "' leads to the system's link '" + target +
             "' to what a process holds, not to a file's name: a saved file is written by its name.";
    case ReplaceError::kFolder:
      return "A folder has that name.";
    case ReplaceError::kNotAFile:
      return "That name is neither a file, a FIFO nor a character device.";
    case ReplaceError::kNotWritable:
      return "The file may not be written (" + Why(failure.number) + ").";
    case ReplaceError::kMountPoint:
      return "The file is a mount point: nothing can take its place.";
    case ReplaceError::kStickyFolder:
      return "The file is another user's, in a folder that lets only a file's owner replace it.";
    case ReplaceError::kPlantedLink:
      return "The symbolic link '" + target + "' is another user's, in " + failure.sharedFolder +
             "; it is not followed.";
    case ReplaceError::kRenamableLink:
      return "The symbolic link '" + target + "' is in " + failure.sharedFolder +
             " and that is not sticky, where any of them may have given it that name; it is not followed.";
    case ReplaceError::kRenamableFolder: {
      std::string words = posix::RenamableFolderWords(target);
      words[0] = 'T';
      return words + ".";
    }
    case ReplaceError::kPlantedFifo:
      return "The FIFO is another user's, in " + failure.sharedFolder + "; it is not written.";
    case ReplaceError::kPlantedFile:
      return "The file is another user's, in " + failure.sharedFolder + "; it is not written over.";
    case ReplaceError::kAppendOnly:
      return "The file is append-only (chattr +a): nothing can take its place.";
    case ReplaceError::kImmutable:
      return "The file is immutable (chattr +i): nothing can take its place.";
    case ReplaceError::kFolderAppendOnly:
      return "The folder '" + FolderOf(target) +
             "' is append-only (chattr +a): a file is saved through a new one made beside it, which could then "
             "neither take its name nor go again.";
    case ReplaceError::kFolderImmutable:
      return "The folder '" + FolderOf(target) + "' is immutable (chattr +i): it takes no new file.";
    case ReplaceError::kNoFolder:
      return "There is no folder '" + FolderOf(target) + "'.";
    case ReplaceError::kFolderTakesNoFile:
      return "The folder '" + FolderOf(target) + "' takes no new file (" + Why(failure.number) + ")" +
             (failure.targetExists ? ", and a file is replaced through a new one made beside it." : ".");
    case ReplaceError::kChanged:
      return "The new file was removed or replaced before it could take the file's place.";
    case ReplaceError::kFlush:
      return WithReason("The file could not be written to the disk", failure.number) +
             (failure.number == 0 || failure.number == EIO ? "." : "");
    case ReplaceError::kAttributes:
      return "The earlier file's ACL or attributes could not be given to the new one (" + Why(failure.number) + ").";
    case ReplaceError::kFinish:
      return "The file's type could not be given to the new file (" + Why(failure.number) + ").";
    case ReplaceError::kReplace:
      return WithReason(failure.targetExists ? "File move operation failed" : "Problem changing file name",
                        failure.number);
  }
  return kNoPlace;
}

// Gives the new file at `path` the type code of `type` in its Finder information, which it holds
// as the earlier file had it by now (creator and flags stay), as SetFiletype gives an existing
// file its type. Answers 0, or the system's error number. A volume that keeps no Finder
// information (no user attributes) keeps the type in the name's extension alone.
int GiveType(const std::string& path, const ZFiletype& type) {
  FSRef ref;
  FSCatalogInfo info;
  if (!FileAt(path)->GetFSRef(ref) ||
      FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
    return ENOENT;
  const UInt8 code[4] = {UInt8(type.macType >> 24), UInt8(type.macType >> 16), UInt8(type.macType >> 8),
                         UInt8(type.macType)};
  if (std::memcmp(info.finderInfo, code, sizeof code) == 0) return 0;
  std::memcpy(info.finderInfo, code, sizeof code);
  const OSErr status = FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
  return status == wrgVolTypErr ? 0 : carbon::SystemErrorOf(status);
}

void WriteWhole(ZFile& file, const void* bytes, UInt32 count) {
  UInt32 written = 0;
  const OSErr status = FSWriteFork(file.GetForkRefNum(), fsAtMark, 0, count, bytes, &written);
  if (status == dskFulErr) ZTHROW(-1, Text(WithReason("Error writing data to file", ENOSPC)));
  if (status != noErr || written != count) ZTHROW(-1, "Error writing data to file");
}

}  // namespace

void ZSafeSave::Write(const boost::shared_ptr<ZFile>& file, const void* bytes, UInt32 count) {
  file->Close();
  ZSafeSave save(PathOf(*file));
  // The new file (or the FIFO or device the walk found) is reached through a descriptor of its
  // own, never by its name: the new file's path may be longer than the system takes where the
  // target's is not, and what has the name may have changed since the walk.
  const posix::Descriptor inPlace(save.WritesInPlace() ? save.OpenInPlace(O_PATH) : -1);
  const std::string through = save.WritesInPlace() ? posix::DescriptorPath(inPlace.Get())
                                                   : save.fReplacement.DescriptorPath();
  const std::string written = through.empty() ? save.fReplacement.WritePath() : through;
  {
    // Never created here: a file that is gone from the new file's name is not this save's.
    boost::shared_ptr<ZFile> destination = FileAt(written);
    FSRef exists;
    if (!destination->GetFSRef(exists) || !destination->Open(2, false))
      ZTHROW(-1, "The file could not be opened for writing.");
    WriteWhole(*destination, bytes, count);
    destination->Close();
  }
  // The chosen type is the new file's before it takes the name: a save whose type cannot be given
  // leaves the earlier file as it was.
  const boost::shared_ptr<ZFiletype> type = file->GetFiletype();
  const std::function<int()> giveType = [&] { return GiveType(written, *type); };
  if (!save.fReplacement.Commit(type ? giveType : nullptr))
    ZTHROW(-1, Text(MessageOf(save.fReplacement.Failure(), save.fReplacement.Target(), save.fPath)));
}

std::string ZSafeSave::Refusal(const std::string& path) { return Refusal(path, posix::WalkPath(path)); }

std::string ZSafeSave::Refusal(const std::string& given, const posix::PathEnd& end) {
  posix::FileReplacement trial;
  trial.Begin(end);
  trial.Abandon();
  return MessageOf(trial.Failure(), trial.Target(), given);
}

ZSafeSave::ZSafeSave(const std::string& path) : ZSafeSave(path, posix::WalkPath(path)) {}

ZSafeSave::ZSafeSave(const std::string& given, const posix::PathEnd& end) : fPath(given) {
  if (!fReplacement.Begin(end)) ZTHROW(-1, Text(MessageOf(fReplacement.Failure(), fReplacement.Target(), fPath)));
}

int ZSafeSave::OpenInPlace(int flags) const { return fReplacement.OpenInPlace(flags); }

void ZSafeSave::Commit() {
  if (!fReplacement.Commit()) ZTHROW(-1, Text(MessageOf(fReplacement.Failure(), fReplacement.Target(), fPath)));
}

}  // namespace tarvo

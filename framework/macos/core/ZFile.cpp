/*
 * Wraps a file named by a CFURL and does its work through the Carbon File Manager. The URL is the
 * lasting identity: FSRef and FSSpec records are made from it afresh for each operation, and
 * `forkRef` is non-zero just while the data fork is open. Open fills `forkRef`, the read, write
 * and position methods work at that fork's mark, and Close resets it. Copy duplicates contents,
 * Move exchanges them, and SwapWith combines both through a temporary file, keeping track of which
 * file holds what so that a failed step can be undone. Failures are reported partly by return
 * value, partly by ZException.
 */
#include "ZFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ZException.h"
#include "ZFiletype.h"

namespace tarvo {

namespace {

const UInt32 kCopyBlockSize = 131072;  // bytes moved per read and write while copying
const CFIndex kDeletePathLimit = 1024;
const size_t kTempPathLimit = 512;

// Answers of FSpGetFInfo that mean the file is not there.
bool MeansMissing(OSErr err) {
  switch (err) {
    case bdNamErr:
    case volOffLinErr:
    case nsDrvErr:
    case dirNFErr:
    case volGoneErr:
    case notAFileErr:
    case fnfErr:
      return true;
    // Other errors do not prove the file absent, so Exists counts it as there.
    default:
      return false;
  }
}

// Translates the mode numbers of Open: 1 reads, 2 writes, 3 does both. Anything else raises an
// exception, which passes through Open to its caller.
SInt8 PermissionOf(int mode) {
  switch (mode) {
    case 1:
      return fsRdPerm;
    case 2:
      return fsWrPerm;
    case 3:
      return fsRdWrPerm;
    default:
      ZTHROW(-1, "Unexepected Open Mode");
  }
}

// The last path component of the URL as UTF-16 units, at most `limit` of them.
std::vector<UniChar> LastComponent(CFURLRef url, size_t limit) {
  std::vector<UniChar> units;
  CFStringRef last = url ? CFURLCopyLastPathComponent(url) : nullptr;
  // An empty result stands for "no name"; callers test for it before they build a file reference.
  if (!last) return units;
  size_t n = size_t(CFStringGetLength(last));
  if (n > limit) n = limit;
  units.resize(n);
  if (n) CFStringGetCharacters(last, CFRangeMake(0, CFIndex(n)), units.data());
  CFRelease(last);
  return units;
}

// --- swapping ---

// What one of the three files of a swap holds: its own former contents, the other's, nothing
// worth keeping (the empty temporary file) or something unknown (a copy that failed part-way).
enum class Holds { kMine, kTheirs, kNothing, kUnknown };

// `holds` must follow every change of the file's contents, because Restore and the deletion of the
// temporary file are decided from it alone.
struct Slot {
  boost::shared_ptr<ZFile> file;
  Holds holds;
};

bool TryMove(Slot& from, Slot& to) {
  try {
    if (!from.file->Move(to.file)) return false;
  } catch (const ZException&) {
    return false;
  }
  // Move exchanges the contents of the two files, so the records change places too. After a
  // failure they stay as they were.
  std::swap(from.holds, to.holds);
  return true;
}

bool TryCopy(Slot& from, Slot& to) {
  bool ok = false;
  try {
    ok = from.file->Copy(to.file);
  } catch (const ZException&) {
    ok = false;
  }
  // A copy leaves the source's contents in place, so both slots now hold the same. A failed one
  // may have overwritten part of the target, whose contents then count as lost.
  to.holds = ok ? from.holds : Holds::kUnknown;
  return ok;
}

// One step of a swap: Move where the file system allows it, Copy otherwise.
bool Transfer(Slot& from, Slot& to) { return TryMove(from, to) || TryCopy(from, to); }

// Whether the slot is the only one holding former contents of either file.
bool OnlyHolder(const Slot slots[3], int i) {
  // An empty or half-written file holds nothing that needs saving.
  if (slots[i].holds != Holds::kMine && slots[i].holds != Holds::kTheirs) return false;
  for (int j = 0; j < 3; ++j)
    if (j != i && slots[j].holds == slots[i].holds) return false;
  return true;
}

// Puts each file's former contents back where they can be found, by exchanges first (which lose
// nothing) and by copies only onto a file whose contents exist elsewhere too.
void Restore(Slot slots[3]) {
  // Slot 0 should end with kMine and slot 1 with kTheirs. The second pass retries a target that
  // could not be served until the other one had been put right.
  for (int pass = 0; pass < 2; ++pass) {
    for (int target = 0; target < 2; ++target) {
      const Holds want = target == 0 ? Holds::kMine : Holds::kTheirs;
      if (slots[target].holds == want) continue;
      int source = -1;
      // Counting down lets the lowest index win, so the other original file is preferred to the
      // temporary one in slot 2.
      for (int i = 2; i >= 0; --i)
        if (i != target && slots[i].holds == want) source = i;
      if (source < 0) continue;
      if (TryMove(slots[source], slots[target])) continue;
      // Example: the slots hold kUnknown, kTheirs, kMine after a failed copy onto the first file.
      // Slot 0 has nothing to lose, so slot 2 may be copied back over it.
      if (!OnlyHolder(slots, target)) TryCopy(slots[source], slots[target]);
    }
  }
}

}  // namespace

ZFile::ZFile() : forkRef(0), openMode(0), temporary(false), url(nullptr) {}

ZFile::ZFile(CFURLRef url) : forkRef(0), openMode(0), temporary(false), url(url) {
  // The object holds a reference of its own; the caller still has to release the one it passed.
  if (url) CFRetain(url);
}

// Copies just the identity. The new object starts closed and not temporary, since two objects
// sharing one fork would both try to close it.
ZFile::ZFile(const ZFile& other) : forkRef(0), openMode(0), temporary(false), url(other.url) {
  if (url) CFRetain(url);
}

ZFile::~ZFile() {
  if (forkRef != 0) {
    try {
      Close();
    } catch (...) {
      // A destructor must not throw; whoever needed the fork closed cleanly called Close.
    }
  }
  if (url) CFRelease(url);
}

// Open records the mode before it knows whether it will succeed, so the stored value counts only
// while a fork is open.
int ZFile::GetOpenMode() { return forkRef != 0 ? openMode : 0; }

void ZFile::SetOpenMode(int mode) { openMode = mode; }

void ZFile::SetTemporary(bool value) { temporary = value; }

bool ZFile::Exists() {
  FSSpec spec;
  if (!GetFSSpec(spec)) return false;
  FInfo info;
  return !MeansMissing(FSpGetFInfo(&spec, &info));
}

bool ZFile::IsOpen() { return forkRef != 0; }

SInt16 ZFile::GetForkRefNum() { return forkRef; }

ZString ZFile::GetName() {
  CFStringRef last = url ? CFURLCopyLastPathComponent(url) : nullptr;
  if (!last) return ZString("");
  ZString name(last);
  CFRelease(last);
  return name;
}

ZString ZFile::GetPath() {
  CFStringRef path = url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr;
  if (!path) return ZString("");
  ZString result(path);
  CFRelease(path);
  return result;
}

ZString ZFile::GetExtension() {
  CFStringRef extension = url ? CFURLCopyPathExtension(url) : nullptr;
  if (!extension) return ZString("");
  ZString result(extension);
  CFRelease(extension);
  return result;
}

bool ZFile::Equals(boost::shared_ptr<ZFile> other) {
  CFURLRef theirs = nullptr;
  if (!url || !other || !other->GetURL(theirs)) return false;
  // Compares the text of the URLs, not the files on disk: two different spellings of one file's
  // location are unequal.
  return CFStringCompare(CFURLGetString(url), CFURLGetString(theirs), 0) == kCFCompareEqualTo;
}

bool ZFile::GetURL(CFURLRef& out) {
  if (!url) return false;
  // The reference is lent, not retained. It is good as long as this object keeps its URL, which
  // Rename and SetFromFSRef replace.
  out = url;
  return true;
}

void ZFile::SetFromFSRef(FSRef ref) {
  CFURLRef made = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
  // The old URL is released only when there is a new one, so a failed conversion leaves the object
  // as it was.
  if (!made) return;
  if (url) CFRelease(url);
  url = made;
}

// Needs only the folder to exist, which is what lets Open create a file that is not there yet.
bool ZFile::ParentRef(FSRef& parent) {
  CFURLRef folder = url ? CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, url) : nullptr;
  if (!folder) return false;
  bool ok = CFURLGetFSRef(folder, &parent);
  CFRelease(folder);
  return ok;
}

bool ZFile::GetFSRef(FSRef& ref) {
  if (!url) return false;
  if (CFURLGetFSRef(url, &ref)) return true;
  // When the URL does not resolve directly, the item is looked up by folder and name. The name is
  // cut at 255 units, the most an HFS Plus name holds. A missing file still gives false.
  FSRef parent;
  if (!ParentRef(parent)) return false;
  std::vector<UniChar> name = LastComponent(url, 255);
  if (name.empty()) return false;
  return FSMakeFSRefUnicode(&parent, UniCharCount(name.size()), name.data(), kTextEncodingUnknown, &ref) == noErr;
}

bool ZFile::GetFSSpec(FSSpec& spec) {
  if (!url) return false;
  FSRef ref;
  if (CFURLGetFSRef(url, &ref))
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr;
  // Unlike an FSRef, an FSSpec can describe a file that does not exist: it is just the volume, the
  // folder's id and a name.
  FSRef parent;
  if (!ParentRef(parent)) return false;
  FSCatalogInfo folder;
  if (FSGetCatalogInfo(&parent, kFSCatInfoVolume | kFSCatInfoNodeID, &folder, nullptr, nullptr, nullptr) != noErr)
    return false;
  CFStringRef last = CFURLCopyLastPathComponent(url);
  if (!last) return false;
  // A name of more than 63 characters does not fit the record and is refused here.
  bool ok = CFStringGetPascalString(last, spec.name, sizeof spec.name, kCFStringEncodingMacRoman);
  CFRelease(last);
  spec.vRefNum = folder.volume;
  spec.parID = SInt32(folder.nodeID);
  return ok;
}

bool ZFile::Open(int mode, bool create) {
  openMode = mode;
  if (forkRef != 0) return true;
  FSRef ref;
  // A file that cannot be found is created even when `create` is false; `create` makes the attempt
  // unconditional.
  if (create || !url || !CFURLGetFSRef(url, &ref)) {
    // The creation's result does not matter: an existing file is then opened as it is.
    FSRef parent;
    std::vector<UniChar> name = LastComponent(url, size_t(-1));
    if (ParentRef(parent) && !name.empty())
      FSCreateFileUnicode(&parent, UniCharCount(name.size()), name.data(), kFSCatInfoNone, nullptr, nullptr,
                          nullptr);
  }
  // Fetched again, because `ref` is not filled in when the file had to be created first.
  if (!GetFSRef(ref)) return false;
  const SInt8 permission = PermissionOf(mode);
  HFSUniStr255 dataFork;
  FSGetDataForkName(&dataFork);
  FSIORefNum fork = 0;
  if (FSOpenFork(&ref, dataFork.length, dataFork.unicode, permission, &fork) != noErr) return false;
  // Set only after success, so a failed Open leaves the file closed.
  forkRef = fork;
  return true;
}

void ZFile::Close() {
  if (forkRef == 0) return;
  // On failure the exception comes before the reset, and the object still counts as open.
  if (FSCloseFork(forkRef) != noErr) ZTHROW(-1, "Unable to close file");
  forkRef = 0;
  openMode = 0;
}

bool ZFile::Delete() {
  FSRef ref;
  if (!GetFSRef(ref)) return false;
  OSErr err = FSDeleteObject(&ref);
  if (err == noErr) return true;
  if (err != fBsyErr) return false;
  // The file is busy, most often because a fork is open: remove it through its path.
  UInt8 path[kDeletePathLimit];
  if (!CFURLGetFileSystemRepresentation(url, true, path, kDeletePathLimit)) return false;
  // Unlinking takes the name away at once; the system keeps the data until the last open
  // descriptor is closed.
  return unlink(reinterpret_cast<const char*>(path)) == 0;
}

void ZFile::Rename(const ZString& name) {
  FSRef ref, renamed;
  UniChar* units = name.GetUniChars();
  bool ok = GetFSRef(ref) && units &&
            FSRenameUnicode(&ref, UniCharCount(name.Length()), units, kTextEncodingUnknown, &renamed) == noErr;
  // Freed before the error is raised, so neither outcome leaks the characters.
  delete[] units;
  if (!ok) ZTHROW(-1, "Problem changing file name");
  // The URL still spells the old name; without this, later operations would look for a file that
  // is gone.
  SetFromFSRef(renamed);
}

SInt64 ZFile::GetSize() {
  SInt64 size = 0;
  if (FSGetForkSize(forkRef, &size) != noErr) ZTHROW(-1, "Cannot get source file size");
  return size;
}

void ZFile::Seek(SInt64 position) {
  if (FSSetForkPosition(forkRef, fsFromStart, position) != noErr)
    ZTHROW(-1, "Error Setting file position using Seek()");
}

SInt64 ZFile::Tell() {
  SInt64 position = 0;
  // A result of 0 can mean the start of the file or a failure, for instance with no open fork.
  if (FSGetForkPosition(forkRef, &position) != noErr) return 0;
  return position;
}

UInt32 ZFile::ReadValue(void* buffer, UInt32 count) {
  if (forkRef == 0 || openMode == 2) ZTHROW(-1, "File not open for Reading");
  UInt32 read = 0;
  // A short read counts as a failure, so a normal return means that all `count` bytes are in the
  // buffer.
  if (FSReadFork(forkRef, fsAtMark, 0, count, buffer, &read) != noErr || read != count)
    ZTHROW(-1, "Problem reading value from ZFile");
  return read;
}

UInt32 ZFile::ReadInt32(SInt32& value) {
  if (forkRef == 0) ZTHROW(-1, "File not open for Reading");
  UInt32 read = 0;
  // The four bytes go into memory as they stand in the file; no byte order is converted.
  if (FSReadFork(forkRef, fsAtMark, 0, sizeof value, &value, &read) != noErr || read != sizeof value)
    ZTHROW(-1, "Problem reading Int32 from ZFile");
  return read;
}

UInt32 ZFile::ReadInt16(SInt16& value) {
  if (forkRef == 0) ZTHROW(-1, "File not open for Reading");
  UInt32 read = 0;
  // Raises nothing for a short read. The caller must compare the result with 2: at the end of the
  // file it is smaller and `value` is not complete.
  FSReadFork(forkRef, fsAtMark, 0, sizeof value, &value, &read);
  return read;
}

UInt32 ZFile::Write(const void* buffer, UInt32 count) {
  UInt32 written = 0;
  if (FSWriteFork(forkRef, fsAtMark, 0, count, buffer, &written) != noErr || written != count)
    ZTHROW(-1, "Error writing data to file");
  return written;
}

UInt32 ZFile::WriteInt32(SInt32 value) {
  UInt32 written = 0;
  // An error shows only in the returned count, which is 4 when the whole value was written. Write
  // raises an exception instead.
  FSWriteFork(forkRef, fsAtMark, 0, sizeof value, &value, &written);
  return written;
}

UInt32 ZFile::WriteInt16(SInt16 value) {
  UInt32 written = 0;
  FSWriteFork(forkRef, fsAtMark, 0, sizeof value, &value, &written);
  return written;
}

void ZFile::Flush() {}

bool ZFile::MatchesFiletype(boost::shared_ptr<ZFiletype> type) {
  if (!type) return false;
  FSRef ref;
  FSCatalogInfo info;
  if (url && CFURLGetFSRef(url, &ref) &&
      FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) == noErr) {
    const UInt8* b = info.finderInfo;
    // Builds the type code with the first byte highest, whatever the machine's byte order: 54 45
    // 58 54 in hexadecimal gives 0x54455854, 'TEXT'.
    const uint32_t code = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    if (code == type->macType) return true;
  }
  // Reached when the codes differ as well as when the Finder information cannot be read, so a
  // matching extension is enough.
  return GetExtension() == ZString(type->extension);
}

void ZFile::SetFiletype(boost::shared_ptr<ZFiletype> type) {
  // Remembered before the checks, so GetFiletype answers it even when there is no file on disk to
  // mark.
  fileType = type;
  FSRef ref;
  FSSpec spec;
  FInfo info;
  if (!type || !url || !CFURLGetFSRef(url, &ref) || !GetFSSpec(spec) || FSpGetFInfo(&spec, &info) != noErr) return;
  // The record was read first and only its type is changed, so the creator and the Finder flags
  // are written back as they were.
  info.fdType = type->macType;
  FSpSetFInfo(&spec, &info);
}

boost::shared_ptr<ZFiletype> ZFile::GetFiletype() { return fileType; }

// Copies the data fork, then the resource fork, then the Finder information. Only the data decides
// between true and false: the results of the other two steps are not looked at. The destination is
// created when missing and is closed at the end.
bool ZFile::Copy(boost::shared_ptr<ZFile> destination) {
  // Opening a missing source would create it empty and copy that emptiness over the destination.
  if (!destination || !Exists()) return false;
  std::vector<char> buffer(kCopyBlockSize);
  // After a successful copy, a source that was open stays open at its former position; one that
  // was closed is closed again.
  const bool wasOpen = IsOpen();
  SInt64 position = 0;
  // Any failure up to the end of the data leaves both files closed and the copy failed.
  auto fail = [&]() {
    try {
      Close();
      destination->Close();
    } catch (const ZException&) {
      // Closed as far as they can be; the copy has failed either way.
    }
    return false;
  };
  try {
    if (!Open(1, false)) return fail();
    position = Tell();
    if (!destination->Open(2, true)) return fail();
    const SInt64 size = GetSize();
    // Cuts off the tail of a longer destination: 200 bytes copied onto a 300-byte file would
    // otherwise leave 100 old bytes at the end.
    if (FSSetForkSize(destination->GetForkRefNum(), fsFromStart, size) != noErr)
      ZTHROW(-1, "Cannot set destination file size");
    if (FSSetForkPosition(forkRef, fsFromStart, 0) != noErr) ZTHROW(-1, "Cannot set source file position");
    if (FSSetForkPosition(destination->GetForkRefNum(), fsFromStart, 0) != noErr)
      ZTHROW(-1, "Cannot set destination file position");
    for (;;) {
      UInt32 read = 0;
      OSErr readErr = FSReadFork(forkRef, fsAtMark | noCacheMask, 0, kCopyBlockSize, buffer.data(), &read);
      // The last block arrives together with eofErr, so the data is written before the error is
      // examined. A source of 300000 bytes comes as 131072, 131072 and 37856.
      if (read > 0) {
        UInt32 written = 0;
        if (FSWriteFork(destination->GetForkRefNum(), fsAtMark | noCacheMask, 0, read, buffer.data(), &written) !=
                noErr ||
            written != read)
          ZTHROW(-1, "Error copying data to desination file");
      }
      if (readErr == eofErr) break;
      if (readErr != noErr) ZTHROW(-1, "Error reading data from source file");
    }
  } catch (const ZException&) {
    return fail();
  }
  CopyResourceFork(destination, buffer.data(), kCopyBlockSize);
  Seek(position);
  if (!wasOpen) Close();
  destination->Close();
  FSRef from, to;
  FSCatalogInfo info;
  if (GetFSRef(from) && destination->GetFSRef(to) &&
      FSGetCatalogInfo(&from, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) == noErr)
    FSSetCatalogInfo(&to, kFSCatInfoFinderInfo, &info);
  return true;
}

// Copies the resource fork, when this file has one; failures here are not reported.
OSErr ZFile::CopyResourceFork(boost::shared_ptr<ZFile> destination, char* buffer, UInt32 size) {
  FSSpec mine, theirs;
  FSRef from, to;
  if (!GetFSSpec(mine) || !destination->GetFSSpec(theirs) || !GetFSRef(from) || !destination->GetFSRef(to))
    return fnfErr;
  HFSUniStr255 name;
  FSGetResourceForkName(&name);
  FSIORefNum source = 0, target = 0;
  OSErr err = FSOpenFork(&from, name.length, name.unicode, fsRdPerm, &source);
  // Most often this just means that the file has no resource fork.
  if (err != noErr) return err;
  // The result is not needed: a destination that already has the fork can be opened all the same,
  // and any real obstacle shows in the open below.
  FSCreateResourceFork(&to, name.length, name.unicode, 0);
  err = FSOpenFork(&to, name.length, name.unicode, fsWrPerm, &target);
  while (err == noErr) {
    UInt32 read = 0, written = 0;
    OSErr readErr = FSReadFork(source, fsAtMark, 0, size, buffer, &read);
    // Written before `readErr` is tested, because the final piece comes with the end-of-file
    // error.
    if (read > 0) err = FSWriteFork(target, fsAtMark, 0, read, buffer, &written);
    if (readErr != noErr) break;
  }
  FSCloseFork(source);
  if (target) FSCloseFork(target);
  return err;
}

// Exchanges the contents of the two files, so both must exist and both still exist afterwards.
// False is returned only for a null destination; every other failure raises ZException, which
// TryMove turns into false.
bool ZFile::Move(boost::shared_ptr<ZFile> destination) {
  if (!destination) return false;
  if (destination->IsOpen()) destination->Close();
  if (IsOpen()) Close();
  FSRef mine, theirs;
  if (!GetFSRef(mine)) ZTHROW(-1, "Cannot access source file specification");
  if (!destination->GetFSRef(theirs)) ZTHROW(-1, "Cannot access destination file specification");
  if (FSExchangeObjects(&mine, &theirs) != noErr) ZTHROW(-1, "File move operation failed");
  return true;
}

bool ZFile::SwapWith(boost::shared_ptr<ZFile> other) {
  if (!other) return false;
  if (IsOpen()) Close();
  if (other->IsOpen()) other->Close();
  boost::shared_ptr<ZFile> tempFile = CreateTempFile(GetExtension());
  if (!tempFile) return false;
  // Each step works on a file object of its own, so no step sees another's open fork or mode.
  Slot slots[3] = {{boost::shared_ptr<ZFile>(new ZFile(*this)), Holds::kMine},
                   {boost::shared_ptr<ZFile>(new ZFile(*other)), Holds::kTheirs},
                   {boost::shared_ptr<ZFile>(new ZFile(*tempFile)), Holds::kNothing}};
  Slot& mine = slots[0];
  Slot& theirs = slots[1];
  Slot& temp = slots[2];
  // By exchanges the slots go from mine, theirs, nothing to nothing, theirs, mine, then theirs,
  // nothing, mine, and end as theirs, mine, nothing. With copies the last slot keeps a spare of
  // mine. The first failing step stops the chain.
  const bool swapped = Transfer(mine, temp) && Transfer(theirs, mine) && Transfer(temp, theirs);
  if (!swapped) Restore(slots);
  // The temporary file goes unless it holds the only remaining copy of either file's contents.
  if (!OnlyHolder(slots, 2)) tempFile->Delete();
  return swapped;
}

// Answers null when the temporary folder cannot be found or named; later failures raise
// ZException.
boost::shared_ptr<ZFile> ZFile::CreateTempFile(const ZString& extension) {
  FSRef folder;
  if (FSFindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &folder) != noErr)
    return boost::shared_ptr<ZFile>();
  UInt8 folderPath[kTempPathLimit];
  if (FSRefMakePath(&folder, folderPath, sizeof folderPath) != noErr) return boost::shared_ptr<ZFile>();
  // The extension is written in the file system's encoding; one that names a folder is refused.
  std::string suffix = "." + (extension.IsNull() ? std::string() : __CFStringToUTF8(extension.GetCFString()));
  // A slash would lead out of the folder, and a zero character would end the path early while
  // `suffix.size()` still counted what follows it.
  if (suffix.find('/') != std::string::npos || suffix.find('\0') != std::string::npos)
    ZTHROW(-1, "Unable to create temporary file");
  char path[kTempPathLimit];
  const int length =
      std::snprintf(path, sizeof path, "%s/ZTempFileXXXXXX%s", reinterpret_cast<const char*>(folderPath), suffix.c_str());
  // snprintf returns the length it wanted to write, so this catches a path that was cut short.
  if (length < 0 || size_t(length) >= sizeof path) ZTHROW(-1, "Unable to create temporary file");
  // Replaces the six X's and creates the file in one step, so the name cannot be taken in between.
  // The suffix length says where the X's end: 4 for ".txt".
  const int fd = mkstemps(path, int(suffix.size()));
  if (fd < 0) ZTHROW(-1, "Unable to create temporary file");
  // Only the file's existence is needed; ZFile opens forks of its own.
  close(fd);
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path),
                                                         CFIndex(length), false);
  boost::shared_ptr<ZFile> file(new ZFile(url));
  if (url) CFRelease(url);
  // The destructor does not act on this mark, so whoever asked for the file has to delete it, as
  // SwapWith does.
  file->SetTemporary(true);
  return file;
}

}  // namespace tarvo

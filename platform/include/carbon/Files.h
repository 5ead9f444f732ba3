// Carbon stand-in: the File Manager subset that files, file dialogs, fonts and drag and drop use.
//
// Objects are POSIX files and folders; a volume is a device. An FSRef names an existing object by
// its absolute path (interned in a process-wide table, so the 80 bytes stay plain data that can
// travel in Apple events); an FSSpec names an object, or a file still to be made, by its folder's
// id and its name in Mac OS Roman (at most 63 characters; a longer or unconvertible name of an
// existing object is shortened with "#" and the object's id, as the Mac does with its file ids).
//
// Forks: only data forks exist. A fork reference (1 to 32767; 0 means none) stands for a POSIX
// descriptor opened with the permission asked. The Finder information (type, creator, flags,
// location) lives in the user extended attribute "user.finderinfo" as 16 big-endian bytes; a file
// without it reads as type 0 and creator 0. Setting it on a volume that keeps no user attributes
// answers wrgVolTypErr.
//
// Unicode names (the calls ending in "Unicode", and the name FSGetCatalogInfo answers) stand for a
// POSIX name's bytes as the file system's representation of them
// (CFStringGetFileSystemRepresentation): a name that is not UTF-8 keeps its bytes.
//
// FSExchangeObjects swaps the two files' contents and catalog information atomically with the
// kernel's exchanging rename; across volumes it answers diffVolErr, and on a file system that
// cannot exchange it answers wrgVolTypErr, so that callers take their copying path.
//
// Thread rule: any thread; one fork reference is used by one thread at a time.
#pragma once

#include <cstdint>

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFURL.h"

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef long Size;
typedef UInt16 UniCharCount;
typedef SInt16 FSVolumeRefNum;
typedef SInt16 FSIORefNum;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 TextEncoding;
typedef UInt16 FSAllocationFlags;
typedef unsigned char Str63[64];
typedef unsigned char Str255[256];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStr255Param;

enum : OSErr {
  dskFulErr = -34,
  nsvErr = -35,
  ioErr = -36,
  bdNamErr = -37,
  eofErr = -39,
  posErr = -40,
  tmfoErr = -42,
  fnfErr = -43,
  wPrErr = -44,
  fBsyErr = -47,
  dupFNErr = -48,
  rfNumErr = -51,
  volOffLinErr = -53,
  permErr = -54,
  nsDrvErr = -56,
  wrPermErr = -61,
  memFullErr = -108,
  dirNFErr = -120,
  wrgVolTypErr = -123,
  volGoneErr = -124,
  notAFileErr = -1302,
  diffVolErr = -1303,
  errFSForkNotFound = -1409,
};

// Every field is plain data: an FSRef may be copied, stored and sent as 80 bytes.
struct FSRef {
  UInt8 hidden[80];
};

#pragma pack(push, 2)
struct FSSpec {
  FSVolumeRefNum vRefNum;
  SInt32 parID;  // the id of the folder that holds the object
  Str63 name;    // length byte, then Mac OS Roman
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70, "FSSpec keeps its 70 bytes");

// Finder information of a file, in its own field order (16 bytes).
struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};

struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};

enum : FSCatalogInfoBitmap {
  kFSCatInfoNone = 0,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoVolume = 0x00000004,
  kFSCatInfoParentDirID = 0x00000008,
  kFSCatInfoNodeID = 0x00000010,
  kFSCatInfoFinderInfo = 0x00000800,
  kFSCatInfoDataSizes = 0x00004000,
};

enum : UInt16 { kFSNodeIsDirectoryMask = 0x0010 };

// The catalog information this stand-in knows; FSSetCatalogInfo writes only the Finder information.
struct FSCatalogInfo {
  UInt16 nodeFlags;
  FSVolumeRefNum volume;
  UInt32 parentDirID;
  UInt32 nodeID;
  UInt8 finderInfo[16];  // an FInfo for a file
  UInt64 dataLogicalSize;
};

// Fork permissions.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };

// Position modes of the fork calls; the cache hints are accepted and change nothing here.
enum : UInt16 {
  fsAtMark = 0,
  fsFromStart = 1,
  fsFromLEOF = 2,
  fsFromMark = 3,
  noCacheMask = 0x0020,
  rdVerifyMask = 0x0040,
};

// Folders that FSFindFolder knows.
enum : OSType {
  kTemporaryFolderType = 0x74656D70,     // 'temp': $TMPDIR when it names a folder, else /tmp
  kChewableItemsFolderType = 0x666C6E74, // 'flnt': the same folder
  kDesktopFolderType = 0x6465736B,       // 'desk': $HOME/Desktop, or the folder of carbon/FilePaths.h
};
enum : FSVolumeRefNum { kOnSystemDisk = -32768, kUserDomain = -32763 };
enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };
enum : TextEncoding { kTextEncodingUnknown = 0xFFFF };

OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);

// Opens the named fork of a file. Only the data fork (empty name) exists; another name answers
// errFSForkNotFound. A folder answers notAFileErr; a permission the file refuses answers permErr.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);
// Reads at the position given and advances it. Fewer bytes than asked answer eofErr with the count
// read. A fork opened for writing only answers permErr.
// A FIFO or a device without a position is read and written where the stream is, at the mark only.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, UInt32 requestCount,
                 void* buffer, UInt32* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, UInt32 requestCount,
                  const void* buffer, UInt32* actualCount);
// Writes what the fork has taken through to the disk, as fsync does; a FIFO or a device answers
// noErr, having nothing to keep.
OSErr FSFlushFork(FSIORefNum forkRefNum);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
// A position past the end is allowed: a write there extends the fork, with zeros between.
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Resource forks are never made here: answers paramErr.
OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                           UInt32 flags);

// Creates an empty file of that name in the folder (dupFNErr when the name is taken). A name that
// is empty, holds "/" or a NUL, or is "." or "..", answers bdNamErr. With kFSCatInfoFinderInfo in
// `whichInfo` the file starts with that Finder information.
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
// The reference of an existing object of that name in the folder; fnfErr when there is none.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);
// Renames in place; dupFNErr when the new name is taken, bdNamErr for a name FSCreateFileUnicode
// refuses.
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef);
// Deletes a file, or an empty folder. A file with a fork open in this process answers fBsyErr.
OSErr FSDeleteObject(const FSRef* ref);
OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef);
OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
// The object's POSIX path in UTF-8, NUL-terminated; paramErr when it does not fit.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// The reference of a path naming an existing object; fnfErr when there is none.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

// FSSpec calls: fnfErr for a missing file, dirNFErr for a missing folder, notAFileErr for a
// folder.
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* finderInfo);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* finderInfo);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);

// The classic calls that name folders by volume and directory id. A directory id is the interned
// id that an FSSpec's parID carries; the root folder's parent is id 1 ("/" itself).
OSErr FindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSVolumeRefNum* foundVRefNum,
                 SInt32* foundDirID);
// The FSSpec of `fileName` (Pascal string, Mac OS Roman; a leading ':' is dropped) in the folder
// `dirID`, or of the folder itself for an empty or null name. noErr when the object exists;
// fnfErr, with the FSSpec filled in, for a file still to be made; dirNFErr without the folder;
// bdNamErr for a name with '/' or ':' inside.
OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);

// The catalog record of a folder, the part of it read here.
struct DirInfo {
  StringPtr ioNamePtr;        // in: a 256-byte buffer (or null); out: the folder's name
  FSVolumeRefNum ioVRefNum;   // in and out
  OSErr ioResult;             // out: the call's answer
  SInt16 ioFDirIndex;         // in: -1 describes the folder ioDrDirID itself (the only form served)
  SInt32 ioDrDirID;           // in: the folder
  SInt32 ioDrParID;           // out: the folder that holds it
};
union CInfoPBRec {
  DirInfo dirInfo;
};
typedef CInfoPBRec* CInfoPBPtr;
// paramErr for another index than -1; dirNFErr when the folder does not exist.
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);

// Relocatable blocks, as far as aliases need them.
typedef char** Handle;
Handle NewHandle(Size size);
Size GetHandleSize(Handle handle);
void HLock(Handle handle);
void HUnlock(Handle handle);
void DisposeHandle(Handle handle);

// An alias names an object by its interned id; its bytes are plain data that travel in an Apple
// event descriptor of type 'alis'.
struct AliasRecord {
  OSType signature;  // 'alis'
  UInt32 target;
};
typedef AliasRecord** AliasHandle;
// An alias of `target` (`fromFile` is not used); fnfErr when the target does not exist.
OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias);

// Core Foundation's bridge to file-system references, kept beside FSRef. A URL that holds a
// descriptor (a bundle's resource) gives the reference of the system's link to it, so that a fork
// opened by that reference while the URL lives is the very file the URL's walk found.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* fsRef);

namespace carbon {

// Not a Mac interface: the system error a File Manager status stands for, for the code beneath
// and beside the stand-in that answers in the system's terms (posix/FileReplacement.h). noErr is
// 0, permErr EACCES, dskFulErr ENOSPC, wPrErr EROFS, fBsyErr EBUSY, any other EIO.
int SystemErrorOf(OSErr status);

}  // namespace carbon

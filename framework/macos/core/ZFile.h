// ZFile: one file named by a file URL. Opened, it holds the file's data fork and reads and writes
// raw bytes and 16- and 32-bit integers at the fork's position (in the host's byte order, without
// conversion). Beside that it renames, deletes, copies, exchanges and swaps files, makes
// temporary files and tests itself against a file type.
//
// Open modes: 1 read, 2 write, 3 read and write; 0 while closed. Opening never changes the
// contents (no truncation, no append), starts at position 0, and creates a missing file whatever
// the mode. Failures raise ZException -1 with the messages listed beside the operations.
//
// The reading, writing and positioning operations are virtual so that ZBufferedFile replaces them
// for every holder of a ZFile pointer; operations that call others of the same file (Copy, Move,
// SwapWith, Exists, MatchesFiletype, Rename) call them through the table.
//
// Thread rule: one thread at a time per file object; no locks.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZString.h"
#include "carbon/Files.h"
#include "corefoundation/CoreFoundation.h"

namespace tarvo {

class ZFiletype;

class ZFile {
 public:
  ZFile();  // no URL: filled later by SetFromFSRef, or replaced by a file dialog's answer
  explicit ZFile(CFURLRef url);  // retains the URL
  // Names the same URL, closed, with no file type: several objects refer to one file this way.
  ZFile(const ZFile& other);
  ZFile& operator=(const ZFile&) = delete;
  // Closes an open fork first; a failure to close is dropped (callers that care call Close).
  virtual ~ZFile();

  virtual int GetOpenMode();  // the mode while open, else 0
  virtual void SetOpenMode(int mode);
  virtual void SetTemporary(bool temporary);
  // False when the file (or its folder) is missing, or the path names a folder.
  virtual bool Exists();
  virtual bool IsOpen();
  virtual SInt16 GetForkRefNum();  // 0 when closed
  virtual ZString GetName();       // the URL's last path component
  virtual ZString GetPath();       // the URL's POSIX path
  virtual ZString GetExtension();  // without the dot; empty when none or without URL
  // Whether the two URLs' strings are equal exactly: one file spelt two ways differs.
  virtual bool Equals(boost::shared_ptr<ZFile> other);
  // The URL, without a retain for the caller; false without URL.
  virtual bool GetURL(CFURLRef& url);
  virtual void SetFromFSRef(FSRef ref);
  // Also describes a file that does not exist yet; false for a name longer than 63 characters
  // that does not exist, or without URL or folder.
  virtual bool GetFSSpec(FSSpec& spec);
  virtual bool GetFSRef(FSRef& ref);  // false when the file does not exist

  // Records the mode; an open file only changes its recorded mode. Creates the file when asked or
  // when it is missing, then opens the fork. False when the fork does not open. A mode other than
  // 1, 2 or 3 raises "Unexepected Open Mode" (after any creation).
  virtual bool Open(int mode, bool create);
  // Nothing for a closed file; raises and stays open when closing fails.
  virtual void Close();
  // Deletes the file (through its path when a fork is open); the object keeps its URL and fork.
  virtual bool Delete();
  // Renames in place and follows the new name; raises "Problem changing file name" (also for a
  // name holding "/" or naming another file that exists).
  virtual void Rename(const ZString& name);

  virtual SInt64 GetSize();  // "Cannot get source file size" (also when closed)
  virtual void Seek(SInt64 position);  // from the start; "Error Setting file position using Seek()"
  virtual SInt64 Tell();  // 0 when closed
  // Reads exactly `count` bytes: "File not open for Reading" when closed or write-only, "Problem
  // reading value from ZFile" when fewer are there.
  virtual UInt32 ReadValue(void* buffer, UInt32 count);
  virtual UInt32 ReadInt32(SInt32& value);  // "Problem reading Int32 from ZFile" when short
  virtual UInt32 ReadInt16(SInt16& value);  // reports nothing; answers the bytes read (0 to 2)
  virtual UInt32 Write(const void* buffer, UInt32 count);  // "Error writing data to file"
  virtual UInt32 WriteInt32(SInt32 value);  // report nothing; answer the bytes written
  virtual UInt32 WriteInt16(SInt16 value);
  virtual void Flush();  // nothing here; buffered files write their buffer

  // A match by the Finder type code, else by the extension (exact, case-sensitive).
  virtual bool MatchesFiletype(boost::shared_ptr<ZFiletype> type);
  // Keeps the type; an existing file also gets its type code in the Finder information.
  virtual void SetFiletype(boost::shared_ptr<ZFiletype> type);
  virtual boost::shared_ptr<ZFiletype> GetFiletype();
  // Keeps the type for the file a save will make, leaving an existing file of the name as it is.
  void KeepFiletype(boost::shared_ptr<ZFiletype> type) { fileType = type; }

  // Copies the data fork and the Finder information into the destination, which ends exactly as
  // long as this file. False, with the destination untouched, when this file does not exist;
  // false after a failure while opening or copying the data.
  virtual bool Copy(boost::shared_ptr<ZFile> destination);
  // Exchanges the contents and Finder information of this file and the destination (both must
  // exist on one volume); names stay. False for no destination; raises -1 when either file has no
  // file reference (one message for this file, one for the destination) or "File move operation
  // failed".
  virtual bool Move(boost::shared_ptr<ZFile> destination);
  // Exchanges the contents of the two files through a temporary file, by Move where the file
  // system allows it and by Copy otherwise. On failure both files get their contents back; a
  // temporary file that still holds contents one of them lacks is kept, never deleted.
  virtual bool SwapWith(boost::shared_ptr<ZFile> other);

  // A new, empty, closed file "ZTempFile" + six characters + "." + extension in the folder for
  // temporary items, marked temporary. Empty when that folder cannot be found; raises when no file can be made (also
  // for an extension holding "/").
  static boost::shared_ptr<ZFile> CreateTempFile(const ZString& extension);

  bool IsTemporary() const { return temporary; }

 private:
  bool ParentRef(FSRef& parent);
  OSErr CopyResourceFork(boost::shared_ptr<ZFile> destination, char* buffer, UInt32 size);

  SInt16 forkRef;  // 0 when closed
  int openMode;
  boost::shared_ptr<ZFiletype> fileType;
  bool temporary;
  CFURLRef url;  // retained; null only for a default-constructed file
};

}  // namespace tarvo

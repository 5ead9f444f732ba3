// ZBufferedFile: a ZFile that keeps one window of the file in a memory buffer, so that many small
// reads and writes (single samples, 16- and 32-bit integers) cost one fork call per buffer. Every
// transfer between the buffer and the fork is one ZFile read or write at an explicit position.
//
// The window covers [windowStart, windowEnd) of the file; the position is windowStart + offset.
// Written bytes reach the fork when the buffer fills and on Flush, Seek, Close, GetFlushedSize
// and destruction of a writable file (open mode 2 or 3).
//
// End of file: a read delivers every byte up to the end in the call that asks for it and answers
// the count; at the end it answers 0. In modes 1 and 3 a Seek at or past the end positions there
// with an empty window; in modes 2 and 3 a Seek always positions exactly where asked.
//
// Thread rule: one thread at a time; no locks.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZFile.h"

namespace tarvo {

class ZBufferedFile : public ZFile {
 public:
  // Names the same URL as `file` (closed, no file type; `file` itself is left alone) with a buffer
  // of `capacity` bytes, allocated here once. The flag is not used.
  ZBufferedFile(boost::shared_ptr<ZFile> file, bool unused, UInt32 capacity);
  // Flushes a writable window and closes the fork; failures are dropped (callers that must know
  // call Close or Flush first).
  ~ZBufferedFile() override;

  // Closes an open file first; with `create` the window starts empty at 0; then Seek(0).
  bool Open(int mode, bool create) override;
  void Close() override;  // flushes a writable window first
  void Seek(SInt64 position) override;
  SInt64 Tell() override;  // from the window, without a fork call
  // Raises ZException 0 in mode 2.
  UInt32 ReadValue(void* buffer, UInt32 count) override;
  UInt32 ReadInt32(SInt32& value) override;
  UInt32 ReadInt16(SInt16& value) override;
  // Raises "Error writing data to file" unless the file is open with mode 2 or 3.
  UInt32 Write(const void* buffer, UInt32 count) override;
  UInt32 WriteInt32(SInt32 value) override;
  UInt32 WriteInt16(SInt16 value) override;
  // Writes a dirty window at its place; the window stays valid for reading. A failure keeps the
  // window dirty.
  void Flush() override;

  virtual void ResetWindow();  // empty window at 0; the dirty flag and the bytes stay
  // The size including bytes still waiting in the window (GetSize leaves those out).
  virtual SInt64 GetFlushedSize();

 private:
  bool Writable();
  SInt64 Available() const;

  SInt64 windowStart;  // file position of buffer[0]
  SInt64 windowEnd;    // file position just past the window's last valid byte
  SInt64 offset;       // position relative to windowStart
  UInt32 capacity;     // bytes in the buffer
  char* buffer;        // from malloc, freed by the destructor
  bool dirty;          // the window holds bytes the fork has not seen
};

}  // namespace tarvo

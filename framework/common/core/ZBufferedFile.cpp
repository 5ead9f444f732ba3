/*
 * Serves small reads and writes from one in-memory window of a file. Seek chooses the window and
 * fills it when there is something to read; ReadValue and Write copy at the offset and move the
 * window on when it runs out. The dirty flag links them: Write sets it, and Flush puts the bytes
 * back at windowStart before the window is given up. Flush therefore has to run before windowStart
 * changes, or the bytes would land in the wrong place.
 */
#include "ZBufferedFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ZException.h"

namespace tarvo {

// Members initialise in declaration order, capacity before buffer, so malloc gets the adjusted
// size and not the raw argument.
ZBufferedFile::ZBufferedFile(boost::shared_ptr<ZFile> file, bool, UInt32 capacity)
    : ZFile(file ? ZFile(*file) : ZFile()),
      windowStart(0),
      windowEnd(0),
      offset(0),
      // A buffer of no bytes could never move on while writing.
      capacity(capacity > 0 ? capacity : 1),
      buffer(static_cast<char*>(std::malloc(this->capacity))),
      dirty(false) {
  if (!buffer) throw std::bad_alloc();
}

ZBufferedFile::~ZBufferedFile() {
  if (IsOpen()) {
    // Flushing and closing have separate handlers so that a failed flush does not keep the fork
    // from being closed.
    try {
      if (Writable()) Flush();
    } catch (...) {
      // Dropped: a destructor must not throw.
    }
    try {
      ZFile::Close();
    } catch (...) {
      // Dropped as above.
    }
  }
  std::free(buffer);
}

bool ZBufferedFile::Writable() {
  const int mode = GetOpenMode();
  return mode == 2 || mode == 3;
}

SInt64 ZBufferedFile::Available() const { return std::max<SInt64>(0, windowEnd - windowStart - offset); }

void ZBufferedFile::Flush() {
  if (dirty && windowEnd != windowStart) {
    ZFile::Seek(windowStart);
    ZFile::Write(buffer, UInt32(windowEnd - windowStart));
  }
  // Reached only when the write did not throw, so a failed flush can be tried again.
  dirty = false;
}

bool ZBufferedFile::Open(int mode, bool create) {
  if (IsOpen()) Close();
  if (!ZFile::Open(mode, create)) return false;
  if (create) ResetWindow();
  Seek(0);
  return true;
}

void ZBufferedFile::Close() {
  if (Writable()) Flush();
  ZFile::Close();
}

void ZBufferedFile::Seek(SInt64 position) {
  const bool writable = Writable();
  // Pending bytes go out first, so that the size read next counts them and the window is free to
  // move.
  if (writable) Flush();
  const SInt64 size = ZFile::GetSize();
  const int mode = GetOpenMode();
  // An empty read-only file has nothing to position in.
  if (size == 0 && !writable) return;
  if (mode == 2 || position >= size) {
    // Nothing to read there: the window starts empty at the position, where writes will land.
    if (mode == 2) ZFile::Seek(position);
    windowStart = windowEnd = position;
    offset = 0;
    return;
  }
  // A position already in the window costs no fork read: with a window of 100 to 200, seeking to
  // 150 only sets offset to 50.
  if (windowStart <= position && position < windowEnd) {
    offset = position - windowStart;
    return;
  }
  ZFile::Seek(position);
  windowStart = ZFile::Tell();
  // The last window is cut at the end of the file: capacity 4096, size 10000 and position 8192
  // give 1808 bytes.
  const SInt64 count = std::min<SInt64>(capacity, size - windowStart);
  ZFile::ReadValue(buffer, UInt32(count));
  windowEnd = ZFile::Tell();
  offset = 0;
}

SInt64 ZBufferedFile::Tell() { return windowStart + offset; }

UInt32 ZBufferedFile::ReadValue(void* out, UInt32 count) {
  if (GetOpenMode() == 2)
    throw ZException(0, ZString("Unable to read from write-only buffered file."), ZString(__FILE__), __LINE__);
  char* to = static_cast<char*>(out);
  UInt32 total = 0;
  // Each pass drains the window and loads the next. Asking for 10 bytes with 4 left copies 4,
  // seeks to windowEnd, then copies 6 and returns 10.
  for (;;) {
    const SInt64 available = Available();
    if (SInt64(count) <= available) {
      std::memcpy(to, buffer + offset, count);
      offset += count;
      return total + count;
    }
    std::memcpy(to, buffer + offset, size_t(available));
    to += available;
    offset += available;
    count -= UInt32(available);
    total += UInt32(available);
    Seek(windowEnd);
    if (Available() == 0) return total;  // the end of the file
  }
}

UInt32 ZBufferedFile::ReadInt32(SInt32& value) { return ReadValue(&value, sizeof value); }

UInt32 ZBufferedFile::ReadInt16(SInt16& value) { return ReadValue(&value, sizeof value); }

UInt32 ZBufferedFile::Write(const void* in, UInt32 count) {
  // Bytes written to a file that will never flush them would be lost while reported as written.
  if (!Writable()) ZTHROW(-1, "Error writing data to file");
  const char* from = static_cast<const char*>(in);
  const UInt32 asked = count;
  // A write that exactly fills the buffer stays in it. With capacity 8, offset 6 and 5 bytes to
  // write, 2 fill the window, 8 are flushed, and 3 start the next window.
  while (SInt64(count) > SInt64(capacity) - offset) {
    const UInt32 room = UInt32(SInt64(capacity) - offset);
    std::memcpy(buffer + offset, from, room);
    windowEnd = windowStart + capacity;
    dirty = true;
    Flush();
    windowStart = windowEnd;
    offset = 0;
    count -= room;
    from += room;
    if (count == 0) return asked;
  }
  std::memcpy(buffer + offset, from, count);
  offset += count;
  if (count > 0) dirty = true;
  // The end only grows, so overwriting the middle of a loaded window keeps the bytes after it
  // readable.
  if (windowStart + offset > windowEnd) windowEnd = windowStart + offset;
  return asked;
}

UInt32 ZBufferedFile::WriteInt32(SInt32 value) { return Write(&value, sizeof value); }

UInt32 ZBufferedFile::WriteInt16(SInt16 value) { return Write(&value, sizeof value); }

void ZBufferedFile::ResetWindow() {
  windowStart = 0;
  windowEnd = 0;
  offset = 0;
}

SInt64 ZBufferedFile::GetFlushedSize() {
  if (Writable()) Flush();
  return ZFile::GetSize();
}

}  // namespace tarvo

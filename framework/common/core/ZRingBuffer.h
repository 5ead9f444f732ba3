// ZRingBuffer: a byte ring whose size is a power of two, so that positions wrap with a mask. It
// is lenient: a read or write moves as many bytes as are stored or fit, and answers that count.
// ZFifoBuffer lays a strict sample FIFO over it.
//
// The two indices count modulo twice the size, so that empty (indices equal) and full (indices a
// size apart) differ and every byte of the storage is usable.
//
// Thread rule: one writer and one reader may use a ring at the same time, from two threads,
// without a lock. Each side moves only its own index, reads the other side's index once (acquire)
// before it copies, and publishes its own (release) only after its bytes are in place, so the
// other side never sees an index ahead of the bytes it announces. Reset, construction and
// destruction need exclusive access.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarvo {

class ZRingBuffer {
 public:
  // The largest size accepted, in bytes: twice the size must still count in 32 bits.
  static constexpr int32_t kMaxSize = int32_t(1) << 30;

  // `size` bytes of storage (uninitialised), empty. A size that is not a power of two raises
  // ZException -1; 0 passes and makes a ring that is
  // always empty and full. A negative size or one above kMaxSize raises ZException -1, storage
  // that cannot be had ZException 2; nothing is kept then.
  explicit ZRingBuffer(int32_t size);
  virtual ~ZRingBuffer();
  ZRingBuffer(const ZRingBuffer&) = delete;
  ZRingBuffer& operator=(const ZRingBuffer&) = delete;

  // Empties the ring; the storage is not touched. Exclusive access.
  void Reset();
  // Bytes stored, 0 to the size; either side.
  uint32_t BytesReadable() const;
  // Bytes of room, the size less what is stored; either side.
  uint32_t BytesWritable() const;
  // Copies up to `bytes` stored bytes, oldest first, to `destination` and answers how many it
  // copied (0 for a count of 0 or below). Reader only; audio thread, lock-free.
  int32_t Read(void* destination, int32_t bytes);
  // Appends up to `bytes` bytes from `source` and answers how many it appended. Writer only;
  // audio thread, lock-free.
  int32_t Write(const void* source, int32_t bytes);

  int32_t GetSize() const { return mSize; }  // bytes

 private:
  int32_t mSize;                       // bytes of storage
  std::atomic<uint32_t> mWriteIndex;   // byte index in [0, 2 * size); moved by the writer only
  std::atomic<uint32_t> mReadIndex;    // byte index in [0, 2 * size); moved by the reader only
  uint32_t mWrapMask;                  // 2 * size - 1
  uint32_t mPositionMask;              // size - 1
  uint8_t* mStorage;                   // size bytes, malloc'd; may be null for size 0
};

}  // namespace tarvo

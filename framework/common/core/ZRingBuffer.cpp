#include "ZRingBuffer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ZException.h"

namespace tarvo {

ZRingBuffer::ZRingBuffer(int32_t size)
    : mSize(size), mWriteIndex(0), mReadIndex(0), mWrapMask(0), mPositionMask(0), mStorage(nullptr) {
  const uint32_t bits = uint32_t(size);
  if (bits & (bits - 1u)) ZTHROW(-1, "Fifo Buffer must have power of 2 size");
  // The sign bit alone passes the power-of-two test, and the indices count to twice the size.
  if (size < 0 || size > kMaxSize)
    ZTHROW(-1, "Fifo Buffer of " + std::to_string(size) + " bytes is outside 0 to " + std::to_string(kMaxSize) +
                   " bytes");
  mWrapMask = 2u * uint32_t(size) - 1u;
  mPositionMask = uint32_t(size) - 1u;
  if (size > 0) {
    mStorage = static_cast<uint8_t*>(std::malloc(size_t(size)));
    if (!mStorage) ZTHROW(2, "Fifo Buffer of " + std::to_string(size) + " bytes cannot be allocated");
  }
}

ZRingBuffer::~ZRingBuffer() { std::free(mStorage); }

void ZRingBuffer::Reset() {
  mReadIndex.store(0, std::memory_order_release);
  mWriteIndex.store(0, std::memory_order_release);
}

uint32_t ZRingBuffer::BytesReadable() const {
  return (mWriteIndex.load(std::memory_order_acquire) - mReadIndex.load(std::memory_order_acquire)) & mWrapMask;
}

uint32_t ZRingBuffer::BytesWritable() const { return uint32_t(mSize) - BytesReadable(); }

int32_t ZRingBuffer::Read(void* destination, int32_t bytes) {
  const uint32_t read = mReadIndex.load(std::memory_order_relaxed);
  // Acquire: the bytes up to the writer's index are in place once the index is seen.
  const uint32_t stored = (mWriteIndex.load(std::memory_order_acquire) - read) & mWrapMask;
  const int32_t count = bytes <= int32_t(stored) ? bytes : int32_t(stored);
  if (count <= 0) return 0;
  const uint32_t position = read & mPositionMask;
  uint8_t* out = static_cast<uint8_t*>(destination);
  const uint32_t first = uint32_t(mSize) - position;  // bytes up to the end of the storage
  if (uint32_t(count) <= first) {
    std::memcpy(out, mStorage + position, size_t(count));
  } else {
    std::memcpy(out, mStorage + position, first);
    std::memcpy(out + first, mStorage, size_t(uint32_t(count) - first));
  }
  // Release: the writer may reuse these bytes only after the copy out of them is complete.
  mReadIndex.store((read + uint32_t(count)) & mWrapMask, std::memory_order_release);
  return count;
}

int32_t ZRingBuffer::Write(const void* source, int32_t bytes) {
  const uint32_t write = mWriteIndex.load(std::memory_order_relaxed);
  // Acquire: the reader has finished with the bytes it gave back.
  const uint32_t stored = (write - mReadIndex.load(std::memory_order_acquire)) & mWrapMask;
  const uint32_t room = uint32_t(mSize) - stored;
  const int32_t count = bytes <= int32_t(room) ? bytes : int32_t(room);
  if (count <= 0) return 0;
  const uint32_t position = write & mPositionMask;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  const uint32_t first = uint32_t(mSize) - position;
  if (uint32_t(count) <= first) {
    std::memcpy(mStorage + position, in, size_t(count));
  } else {
    std::memcpy(mStorage + position, in, first);
    std::memcpy(mStorage, in + first, size_t(uint32_t(count) - first));
  }
  // Release: the reader sees these bytes no later than the index that announces them.
  mWriteIndex.store((write + uint32_t(count)) & mWrapMask, std::memory_order_release);
  return count;
}

}  // namespace tarvo

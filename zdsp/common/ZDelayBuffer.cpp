#include "ZDelayBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ZBuffer.h"
#include "ZDebug.h"
#include "ZException.h"

namespace tarvo {

namespace {
const uint32_t kLargestRing = uint32_t(1) << 31;
}  // namespace

ZDelayBuffer::ZDelayBuffer() : ring(nullptr), writeIndex(0), size(0), mask(0), written(0) { SetName("ZDelayBuffer"); }

ZDelayBuffer::~ZDelayBuffer() { std::free(ring); }

ZDelayBuffer* ZDelayBuffer::Create(uint32_t n) {
  std::unique_ptr<ZDelayBuffer> line(new ZDelayBuffer);
  line->Init(n);
  return line.release();
}

void ZDelayBuffer::Init(uint32_t n) {
  if (n > kLargestRing) ZTHROW(2, "Unable to allocate zfloat buffer.");
  uint32_t newSize = 1;
  for (uint32_t v = n >= 2 ? n - 1 : n; v != 0; v /= 2) newSize *= 2;
  float* newRing = static_cast<float*>(std::calloc(newSize, sizeof(float)));
  if (!newRing) ZTHROW(2, "Unable to allocate zfloat buffer.");
  std::free(ring);
  ring = newRing;
  size = newSize;
  mask = newSize - 1;
  writeIndex = 0;
  written = 0;
}

// Each copy is at most two pieces: up to the end of the ring, then from its start. Positive zeros
// into a ring nothing was written to leave it untouched: they read as the zeros it holds. (Only
// +0.0 counts, so that a -0.0 still comes out as written.)
void ZDelayBuffer::Write(const ZBuffer* block) {
  const uint32_t n = block->GetLength();
  ZAssert(n <= size);
  const float* from = block->GetData();
  if (written == 0 && std::all_of(from, from + n, [](float x) { return x == 0.0f && !std::signbit(x); })) {
    writeIndex += n;
    return;
  }
  const uint32_t start = (writeIndex + 1) & mask;
  const uint32_t first = n < size - start ? n : size - start;
  std::memcpy(ring + start, from, size_t(first) * sizeof(float));
  std::memcpy(ring, from + first, size_t(n - first) * sizeof(float));
  writeIndex += n;
  written = n < size - written ? written + n : size;
}

void ZDelayBuffer::Read(ZBuffer* out, uint32_t delay) const {
  const uint32_t n = out->GetLength();
  ZAssert(n >= 1 && uint64_t(delay) + n <= size);
  float* to = out->GetData();
  if (delay >= written) {
    std::memset(to, 0, size_t(n) * sizeof(float));
    return;
  }
  const uint32_t start = (writeIndex - delay - n + 1) & mask;
  const uint32_t first = n < size - start ? n : size - start;
  std::memcpy(to, ring + start, size_t(first) * sizeof(float));
  std::memcpy(to + first, ring, size_t(n - first) * sizeof(float));
}

void ZDelayBuffer::Clear() {
  if (written > 0) std::memset(ring, 0, size_t(size) * sizeof(float));
  written = 0;
  writeIndex = 0;
}

}  // namespace tarvo

/*
 * Keeps the FIFOs as raw pointers in a locked list and frees them by hand, with unique_ptrs
 * holding new ones until the list has them.
 */
#include "ZFifoList.h"

#include <memory>
#include <vector>

#include "ZFifoBuffer.h"

namespace tarvo {

ZFifoList::ZFifoList(const char* lockName) : fifos(lockName) {}

ZFifoList::~ZFifoList() { DeleteAll(); }

void ZFifoList::Resize(int32_t channels, uint32_t frames) {
  std::vector<std::unique_ptr<ZFifoBuffer>> made;
  for (int32_t c = 0; c < channels; ++c) made.emplace_back(new ZFifoBuffer(frames));
  DeleteAll();
  for (std::unique_ptr<ZFifoBuffer>& fifo : made) {
    fifos.PushBack(fifo.get());
    // Released only after PushBack returns, so an exception there leaves this FIFO to its
    // unique_ptr.
    fifo.release();
  }
}

ZFifoBuffer* ZFifoList::Get(int32_t channel) const {
  if (channel < 0 || channel >= fifos.Count()) return nullptr;
  return fifos.GetAt(channel);
}

void ZFifoList::DeleteAll() {
  for (int i = 0; i < fifos.Count(); ++i) delete fifos.GetAt(i);
  fifos.Clear();
}

}  // namespace tarvo

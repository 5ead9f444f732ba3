// ZFifoList: the sample FIFOs of the signal looper's input or output bay, one per channel, in
// channel order. The list owns them and re-makes them all at once.
//
// Thread rule: Resize and destruction on the looper thread between blocks, never while a block is
// rendered or the host moves samples; Get on any thread, lock-free (it walks the list without its
// lock).
#pragma once

#include <cstdint>

#include "ZLockedList.h"

namespace tarvo {

class ZFifoBuffer;

class ZFifoList {
 public:
  // No FIFO until the first Resize; `lockName` names the list's lock.
  explicit ZFifoList(const char* lockName);
  ~ZFifoList();  // deletes every FIFO
  ZFifoList(const ZFifoList&) = delete;
  ZFifoList& operator=(const ZFifoList&) = delete;

  // Replaces every FIFO by a new empty one of `frames` frames, `channels` of them. The new ones
  // are made first: a capacity the FIFO refuses raises its ZException and keeps the old FIFOs.
  void Resize(int32_t channels, uint32_t frames);
  // The FIFO of a channel; null outside the list or before the first Resize.
  ZFifoBuffer* Get(int32_t channel) const;
  int32_t Count() const { return fifos.Count(); }

 private:
  void DeleteAll();

  ZLockedList<ZFifoBuffer*> fifos;  // owned
};

}  // namespace tarvo

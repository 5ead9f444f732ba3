// ZRenderHandOver<T>: passes an object made on the set-up thread (the thread that prepares the
// graph and delivers element changes) to the thread that renders it, which takes it at a block
// boundary, and passes the object it replaced back to be deleted on the set-up thread. Neither
// side ever waits, and the audio thread neither allocates nor frees.
//
// One atomic slot holds either an offer (made on the set-up thread, not yet taken) or the object
// the audio thread gave back, tagged in its lowest bit. The set-up thread deletes whatever a new
// offer displaces: an offer that was never taken, or a returned object. So the audio thread always
// finds the newest offer, an offer is never held up by an object nobody collected, and nothing is
// deleted while the audio thread can still reach it.
//
// Thread rule: Offer, Collect and Waiting on one set-up thread; Take on one audio thread,
// lock-free and allocation-free. The destructor runs when neither thread uses the hand-over.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvo {

template <typename T>
class ZRenderHandOver {
 public:
  ZRenderHandOver() : slot(0) {}
  ~ZRenderHandOver() { Delete(slot.exchange(0)); }
  ZRenderHandOver(const ZRenderHandOver&) = delete;
  ZRenderHandOver& operator=(const ZRenderHandOver&) = delete;

  // Set-up thread: `fresh` (not null) is what the next Take answers. An earlier offer that was
  // not taken, or an object the audio thread gave back, is deleted here.
  void Offer(std::unique_ptr<T> fresh) {
    const uintptr_t offer = reinterpret_cast<uintptr_t>(fresh.release());
    Delete(slot.exchange(offer, std::memory_order_acq_rel));
  }

  // Set-up thread: deletes an object the audio thread gave back; an offer stays.
  void Collect() {
    uintptr_t seen = slot.load(std::memory_order_acquire);
    if ((seen & kReturned) && slot.compare_exchange_strong(seen, 0, std::memory_order_acq_rel)) Delete(seen);
  }

  // Set-up thread: the offer not yet taken, or null. The audio thread may take it meanwhile, so
  // it is only read, and only until this thread's next Offer.
  const T* Waiting() const {
    const uintptr_t seen = slot.load(std::memory_order_acquire);
    return (seen & kReturned) ? nullptr : reinterpret_cast<const T*>(seen);
  }

  // Audio thread: when an offer waits, `current` becomes it and the object `current` held goes
  // back to the set-up thread; true then. Lock-free, allocation-free, never deletes.
  bool Take(std::unique_ptr<T>& current) {
    uintptr_t seen = slot.load(std::memory_order_acquire);
    if (seen == 0 || (seen & kReturned)) return false;
    const uintptr_t back = reinterpret_cast<uintptr_t>(current.get()) | kReturned;
    // A newer offer arriving in between makes this fail; the next boundary takes that one.
    if (!slot.compare_exchange_strong(seen, back, std::memory_order_acq_rel, std::memory_order_acquire))
      return false;
    current.release();
    current.reset(reinterpret_cast<T*>(seen));
    return true;
  }

 private:
  static_assert(alignof(T) >= 2, "the lowest address bit tags a returned object");
  static constexpr uintptr_t kReturned = 1;

  static void Delete(uintptr_t value) { delete reinterpret_cast<T*>(value & ~kReturned); }

  std::atomic<uintptr_t> slot;  // 0, an offer, or a returned object | kReturned
};

}  // namespace tarvo

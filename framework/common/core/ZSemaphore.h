// ZSemaphore: a named counting semaphore. With count 1 it serves as a lock, with count 0 as an
// event. It is not recursive, and waiters are released in arrival order.
//
// Thread rule: any thread.
#pragma once

#include <cstdint>
#include <string>

#include "mach/mach.h"

namespace tarvo {

class ZSemaphore {
 public:
  ZSemaphore(const char* name, int initialCount);
  ~ZSemaphore();
  ZSemaphore(const ZSemaphore&) = delete;
  ZSemaphore& operator=(const ZSemaphore&) = delete;

  int Wait();    // 0 on success, -1 on failure
  int Signal();  // 0 on success, -1 on failure
  // Gives up after the time; answers the Mach result: 0 when signalled, 49 on time-out.
  int TimedWait(uint64_t microseconds);
  // Takes the count when it is free now, without waiting, queueing or allocating: true when
  // taken. For the audio side, which must never wait.
  bool TryWait();

  const std::string& GetName() const { return name; }
  // The Mach semaphore, for a thread that must wait on it beyond this object's life.
  semaphore_t GetHandle() const { return semaphore; }

 private:
  std::string name;
  semaphore_t semaphore;
  task_t task;
};

// Holds a ZSemaphore for the lifetime of a scope.
class ZSemaphoreLocker {
 public:
  explicit ZSemaphoreLocker(ZSemaphore& semaphore) : semaphore(semaphore) { semaphore.Wait(); }
  ~ZSemaphoreLocker() { semaphore.Signal(); }
  ZSemaphoreLocker(const ZSemaphoreLocker&) = delete;
  ZSemaphoreLocker& operator=(const ZSemaphoreLocker&) = delete;

 private:
  ZSemaphore& semaphore;
};

}  // namespace tarvo

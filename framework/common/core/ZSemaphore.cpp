/*
 * Wraps a Mach semaphore whose waiters queue first in, first out. Wait and Signal reduce the
 * kernel's result to 0 or -1 and TryWait to a bool, while TimedWait hands the raw result back.
 */
#include "ZSemaphore.h"

#include <cmath>

namespace tarvo {

ZSemaphore::ZSemaphore(const char* name, int initialCount)
    : name(name ? name : ""), semaphore(0), task(mach_task_self()) {
  semaphore_create(task, &semaphore, SYNC_POLICY_FIFO, initialCount);
}

ZSemaphore::~ZSemaphore() {
  if (semaphore != 0) semaphore_destroy(task, semaphore);
  semaphore = 0;
}

int ZSemaphore::Wait() { return semaphore_wait(semaphore) == KERN_SUCCESS ? 0 : -1; }

int ZSemaphore::Signal() { return semaphore_signal(semaphore) == KERN_SUCCESS ? 0 : -1; }

int ZSemaphore::TimedWait(uint64_t microseconds) {
  mach_timespec_t wait;
  wait.tv_sec = static_cast<unsigned int>(microseconds / 1000000u);
  // Only the part below a second goes here: 2500000 microseconds give tv_sec 2 and tv_nsec 500000
  // * 1000 = 500000000.
  wait.tv_nsec = static_cast<int>(std::fmod(static_cast<double>(microseconds), 1e6)) * 1000;
  return semaphore_timedwait(semaphore, wait);
}

// A zero time-out is the Mach way to try: the stand-in answers it without queueing a waiter.
bool ZSemaphore::TryWait() {
  mach_timespec_t now;
  now.tv_sec = 0;
  now.tv_nsec = 0;
  return semaphore_timedwait(semaphore, now) == KERN_SUCCESS;
}

}  // namespace tarvo

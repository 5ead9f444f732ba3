#include "mach/SemaphoreProbe.h"
#include "mach/mach.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One counting semaphore. Waiters queue in arrival order; a signal hands the count straight to
// the longest waiter, so release is first in, first out. The queue is linked through the waiters,
// which live on their waiting threads' stacks: a semaphore is one small block, and every element
// and XML document of the framework makes one.
struct Semaphore {
  std::mutex lock;
  std::condition_variable wake;
  int count = 0;
  bool destroyed = false;
  struct Waiter {
    bool granted = false;
    Waiter* next = nullptr;
  };
  Waiter* first = nullptr;  // the longest waiter; null when none waits
  Waiter* last = nullptr;   // the newest waiter
  int waiting = 0;          // waiters queued

  void Enqueue(Waiter* waiter) {
    (last ? last->next : first) = waiter;
    last = waiter;
    ++waiting;
  }
  Waiter* Dequeue() {
    Waiter* waiter = first;
    first = waiter->next;
    if (!first) last = nullptr;
    --waiting;
    return waiter;
  }
  // Takes a waiter out wherever it stands (timed out or woken by the destruction); none if gone.
  void Remove(Waiter* waiter) {
    Waiter* previous = nullptr;
    for (Waiter* w = first; w; previous = w, w = w->next) {
      if (w != waiter) continue;
      (previous ? previous->next : first) = w->next;
      if (last == w) last = previous;
      --waiting;
      return;
    }
  }

  kern_return_t Wait(const std::chrono::steady_clock::time_point* deadline) {
    std::unique_lock<std::mutex> guard(lock);
    if (destroyed) return KERN_TERMINATED;
    if (count > 0 && !first) {
      --count;
      return KERN_SUCCESS;
    }
    // A time-out that has passed already (a zero wait: a try) queues nothing.
    if (deadline && *deadline <= std::chrono::steady_clock::now()) return KERN_OPERATION_TIMED_OUT;
    Waiter self;
    Enqueue(&self);
    auto ready = [&] { return self.granted || destroyed; };
    if (deadline) {
      if (!wake.wait_until(guard, *deadline, ready)) {
        Remove(&self);
        return KERN_OPERATION_TIMED_OUT;
      }
    } else {
      wake.wait(guard, ready);
    }
    if (self.granted) return KERN_SUCCESS;
    Remove(&self);
    return KERN_TERMINATED;
  }

  kern_return_t Signal() {
    std::lock_guard<std::mutex> guard(lock);
    if (destroyed) return KERN_TERMINATED;
    if (first) {
      Dequeue()->granted = true;
      wake.notify_all();
    } else {
      ++count;
    }
    return KERN_SUCCESS;
  }
};

std::mutex gTableLock;
std::map<semaphore_t, std::shared_ptr<Semaphore>>& Table() {
  static auto* table = new std::map<semaphore_t, std::shared_ptr<Semaphore>>;
  return *table;
}
semaphore_t gNextName = 1;

std::shared_ptr<Semaphore> Find(semaphore_t name) {
  std::lock_guard<std::mutex> guard(gTableLock);
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : it->second;
}

}  // namespace

task_t mach_task_self() { return 1; }

kern_return_t semaphore_create(task_t, semaphore_t* semaphore, int, int value) {
  if (!semaphore || value < 0) return KERN_INVALID_ARGUMENT;
  auto s = std::make_shared<Semaphore>();
  s->count = value;
  std::lock_guard<std::mutex> guard(gTableLock);
  *semaphore = gNextName++;
  Table()[*semaphore] = s;
  return KERN_SUCCESS;
}

kern_return_t semaphore_destroy(task_t, semaphore_t semaphore) {
  std::shared_ptr<Semaphore> s;
  {
    std::lock_guard<std::mutex> guard(gTableLock);
    auto it = Table().find(semaphore);
    if (it == Table().end()) return KERN_INVALID_ARGUMENT;
    s = it->second;
    Table().erase(it);
  }
  // Waiters still blocked on it return KERN_TERMINATED.
  std::lock_guard<std::mutex> guard(s->lock);
  s->destroyed = true;
  s->wake.notify_all();
  return KERN_SUCCESS;
}

kern_return_t semaphore_signal(semaphore_t semaphore) {
  auto s = Find(semaphore);
  return s ? s->Signal() : KERN_INVALID_ARGUMENT;
}

kern_return_t semaphore_wait(semaphore_t semaphore) {
  auto s = Find(semaphore);
  return s ? s->Wait(nullptr) : KERN_INVALID_ARGUMENT;
}

kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t wait) {
  auto s = Find(semaphore);
  if (!s) return KERN_INVALID_ARGUMENT;
  if (wait.tv_nsec < 0 || wait.tv_nsec >= 1000000000) return KERN_INVALID_ARGUMENT;
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(wait.tv_sec) + std::chrono::nanoseconds(wait.tv_nsec);
  return s->Wait(&deadline);
}

int __semaphore_waiters(semaphore_t semaphore) {
  auto s = Find(semaphore);
  if (!s) return 0;
  std::lock_guard<std::mutex> guard(s->lock);
  return s->waiting;
}

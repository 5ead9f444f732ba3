// recursive_lock: a POSIX recursive mutex for the named logs; a thread that holds it may take it
// again. Creating it raises std::runtime_error "could not create mutex" when the platform refuses.
//
// Thread rule: any thread.
#pragma once

#include <pthread.h>

namespace tarvo {

class recursive_lock {
 public:
  recursive_lock();
  ~recursive_lock();
  recursive_lock(const recursive_lock&) = delete;
  recursive_lock& operator=(const recursive_lock&) = delete;

  void lock();
  void unlock();

 private:
  pthread_mutex_t mutex;
};

// Holds a recursive_lock for the lifetime of a scope.
class recursive_lock_guard {
 public:
  explicit recursive_lock_guard(recursive_lock& lock) : held(lock) { held.lock(); }
  ~recursive_lock_guard() { held.unlock(); }
  recursive_lock_guard(const recursive_lock_guard&) = delete;
  recursive_lock_guard& operator=(const recursive_lock_guard&) = delete;

 private:
  recursive_lock& held;
};

}  // namespace tarvo

/*
 * Wraps a pthread mutex whose attribute makes it recursive: a thread must unlock as many times as
 * it locked before another thread can enter. Failures of locking and unlocking are not reported.
 */
#include "recursive_lock.h"

#include <stdexcept>

namespace tarvo {

recursive_lock::recursive_lock() {
  pthread_mutexattr_t attributes;
  bool made = pthread_mutexattr_init(&attributes) == 0;
  made = made && pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
         pthread_mutex_init(&mutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  if (!made) throw std::runtime_error("could not create mutex");
}

recursive_lock::~recursive_lock() { pthread_mutex_destroy(&mutex); }

void recursive_lock::lock() { pthread_mutex_lock(&mutex); }

void recursive_lock::unlock() { pthread_mutex_unlock(&mutex); }

}  // namespace tarvo

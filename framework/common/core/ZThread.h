// ZThread: a named thread that is created suspended and runs its entry function after Start.
// The owner ends the thread's loop by a flag of its own and Joins it before destroying the
// ZThread; the destructor only detaches.
//
// Priority classes (applied by SetPriority, failures of real-time policies tolerated):
//   0 round-robin at its lowest priority    1 round-robin at its middle priority
//   2 time-sharing at its middle priority   3, 4 out of time-sharing (extended policy)
//   5 first-in first-out at its highest priority; other values are only recorded.
//
// Thread rule: construct, SetPriority, Start, Join and destroy on the owner's thread.
#pragma once

#include <pthread.h>
#include <string>

#include "ZSemaphore.h"

namespace tarvo {

typedef void* (*ZThreadEntry)(void* argument);

class ZThread {
 public:
  ZThread(const char* name, ZThreadEntry entry, void* argument);
  ~ZThread();
  ZThread(const ZThread&) = delete;
  ZThread& operator=(const ZThread&) = delete;

  void SetPriority(int priorityClass);
  int Start();  // 0 or -1, the result of signalling the start gate
  int Join();   // waits for the entry function to return; 0

  const std::string& GetName() const { return name; }
  int GetPriority() const { return priorityClass; }

 private:
  std::string name;
  // Kept as the thread was made with; the start routine gets its own copy, so nothing reads these.
  [[maybe_unused]] ZThreadEntry entry;
  [[maybe_unused]] void* argument;
  ZSemaphore startSemaphore;
  pthread_t thread;
  bool created;
  bool joined;
  int priorityClass;
};

}  // namespace tarvo

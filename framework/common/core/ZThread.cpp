/*
 * Creates the pthread in the constructor but parks it on a semaphore of count 0, which Start
 * signals to let the entry function run. The new thread works from a heap record of its own and
 * never touches the ZThread.
 */
#include "ZThread.h"

#include <sched.h>

namespace tarvo {

namespace {
// What the new thread needs; it owns this record, so the ZThread may go away before it starts.
struct StartRecord {
  ZThreadEntry entry;
  void* argument;
  semaphore_t gate;
};

void* StartRoutine(void* p) {
  StartRecord record = *static_cast<StartRecord*>(p);
  // Freed before the wait, so the record is gone even when the gate ends the thread unrun.
  delete static_cast<StartRecord*>(p);
  // A gate destroyed before Start (the ZThread was deleted unstarted) ends the thread unrun.
  if (semaphore_wait(record.gate) != KERN_SUCCESS) return nullptr;
  return record.entry(record.argument);
}

void ApplyPolicy(pthread_t thread, int policy, int which) {
  int lo = sched_get_priority_min(policy);
  int hi = sched_get_priority_max(policy);
  sched_param param{};
  // Negative picks the lowest priority, positive the highest and 0 the midpoint: a range of 15 to
  // 47 gives 31.
  param.sched_priority = which < 0 ? lo : which > 0 ? hi : (lo + hi) / 2;
  pthread_setschedparam(thread, policy, &param);  // refused without the right; tolerated
}
}  // namespace

ZThread::ZThread(const char* name, ZThreadEntry entry, void* argument)
    : name(name ? name : ""), entry(entry), argument(argument), startSemaphore("thread sem", 0),
      thread(), created(false), joined(false), priorityClass(2) {
  auto* record = new StartRecord{entry, argument, startSemaphore.GetHandle()};
  created = pthread_create(&thread, nullptr, StartRoutine, record) == 0;
  // StartRoutine never ran, so the record is still owned here.
  if (!created) delete record;
}

ZThread::~ZThread() {
  if (created && !joined) pthread_detach(thread);
}

void ZThread::SetPriority(int priorityClass) {
  this->priorityClass = priorityClass;
  if (!created) return;
  switch (priorityClass) {
    case 0: ApplyPolicy(thread, SCHED_RR, -1); break;
    case 1: ApplyPolicy(thread, SCHED_RR, 0); break;
    case 2: ApplyPolicy(thread, SCHED_OTHER, 0); break;
    case 3:
    case 4: {
      thread_extended_policy_data_t policy{false};
      thread_policy_set(pthread_mach_thread_np(thread), THREAD_EXTENDED_POLICY,
                        reinterpret_cast<thread_policy_t>(&policy), THREAD_EXTENDED_POLICY_COUNT);
      break;
    }
    case 5: ApplyPolicy(thread, SCHED_FIFO, 1); break;
    default: break;
  }
}

int ZThread::Start() { return startSemaphore.Signal(); }

int ZThread::Join() {
  if (created && !joined) {
    // A pthread may be joined only once, hence the flag; a second Join returns at once. Joining
    // before Start blocks, since the thread is still waiting at its gate.
    pthread_join(thread, nullptr);
    joined = true;
  }
  return 0;
}

}  // namespace tarvo

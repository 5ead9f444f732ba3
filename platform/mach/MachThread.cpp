/*
 * Answers Mach thread calls with pthreads: a thread's port name is its pthread_t cast to an
 * integer type, and the policy call casts it back.
 */
#include <sched.h>

#include "mach/mach.h"

thread_act_t pthread_mach_thread_np(pthread_t thread) { return thread_act_t(thread); }

kern_return_t thread_policy_set(thread_act_t thread, thread_policy_flavor_t flavor,
                                thread_policy_t policy, mach_msg_type_number_t count) {
  if (flavor != THREAD_EXTENDED_POLICY || !policy || count < THREAD_EXTENDED_POLICY_COUNT)
    return KERN_INVALID_ARGUMENT;
  auto* extended = reinterpret_cast<thread_extended_policy_data_t*>(policy);
  // A time-sharing request succeeds without touching the thread's scheduling.
  if (extended->timeshare) return KERN_SUCCESS;
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_RR);
  return pthread_setschedparam(pthread_t(thread), SCHED_RR, &param) == 0 ? KERN_SUCCESS : KERN_FAILURE;
}

// Mach stand-in: counting semaphores with first-in first-out release and a timed wait, the task
// and thread handles, and the extended thread policy. Semaphores are handles into a table, so a
// wait on a destroyed semaphore answers an error instead of touching freed memory. Tests see how
// many threads wait on a semaphore through mach/SemaphoreProbe.h.
#pragma once

#include <cstdint>
#include <pthread.h>

typedef int kern_return_t;
enum : kern_return_t {
  KERN_SUCCESS = 0,
  KERN_INVALID_ARGUMENT = 4,
  KERN_FAILURE = 5,
  KERN_TERMINATED = 37,
  KERN_OPERATION_TIMED_OUT = 49,
};

typedef uintptr_t mach_port_t;
typedef mach_port_t task_t;
typedef mach_port_t semaphore_t;
typedef mach_port_t thread_act_t;
typedef int boolean_t;

enum { SYNC_POLICY_FIFO = 0 };

struct mach_timespec_t {
  unsigned int tv_sec;
  int tv_nsec;
};

task_t mach_task_self();

kern_return_t semaphore_create(task_t task, semaphore_t* semaphore, int policy, int value);
kern_return_t semaphore_destroy(task_t task, semaphore_t semaphore);
kern_return_t semaphore_signal(semaphore_t semaphore);
kern_return_t semaphore_wait(semaphore_t semaphore);
kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t wait);

// Thread policies: the extended policy with timeshare = false takes a thread out of time-sharing.
// Here that is the round-robin real-time class at its lowest priority, where the system allows
// it; the call answers KERN_FAILURE otherwise and the thread keeps its policy.
typedef int thread_policy_flavor_t;
typedef int* thread_policy_t;
typedef unsigned int mach_msg_type_number_t;
enum { THREAD_EXTENDED_POLICY = 1, THREAD_EXTENDED_POLICY_COUNT = 1 };
struct thread_extended_policy_data_t {
  boolean_t timeshare;
};

thread_act_t pthread_mach_thread_np(pthread_t thread);
kern_return_t thread_policy_set(thread_act_t thread, thread_policy_flavor_t flavor,
                                thread_policy_t policy, mach_msg_type_number_t count);

// Mach stand-in, test control: a look inside a semaphore (mach/mach.h), so that a concurrency test
// waits until its threads are blocked instead of sleeping. Not a Mach call.
//
// Thread rule: any thread.
#pragma once

#include "mach/mach.h"

// The number of threads blocked on the semaphore.
int __semaphore_waiters(semaphore_t semaphore);

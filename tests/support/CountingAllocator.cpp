/*
 * Replaces the program's global operator new and delete with versions over malloc, posix_memalign
 * and free. Allocations pass through Allocate and releases through Free, which consult per-thread
 * state. AudioThreadScope turns on counting there, and AllocationFailureScope installs a predicate
 * that makes chosen requests fail. Both affect only the thread that creates them, so each must be
 * destroyed on that same thread.
 */
#include "CountingAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

thread_local bool counting = false;
thread_local const std::function<bool(size_t, size_t)>* failing = nullptr;
thread_local int allocations = 0;
thread_local int frees = 0;

void* Allocate(size_t size, size_t alignment) {
  // A request is counted before the predicate sees it, so a refused one counts too.
  if (counting) ++allocations;
  // The predicate stays installed while it runs: if it used operator new itself, it would be
  // called again from within. For the forms without an alignment it receives 0.
  if (failing && (*failing)(size, alignment)) return nullptr;
  void* p = nullptr;
  // Alignment 0 takes this branch, while 64, say, goes to posix_memalign. Size 0 becomes 1 because
  // malloc(0) may return null, which callers here would take for failure.
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size ? size : 1);
  } else if (posix_memalign(&p, alignment, size ? size : 1) != 0) {
    // posix_memalign does not promise to leave the pointer null when it fails.
    p = nullptr;
  }
  return p;
}

void* AllocateOrThrow(size_t size, size_t alignment) {
  void* p = Allocate(size, alignment);
  // Throws at once, without calling an installed new-handler.
  if (!p) throw std::bad_alloc();
  return p;
}

void Free(void* p) {
  // Deleting null is allowed and releases nothing, so it is not counted.
  if (counting && p) ++frees;
  std::free(p);
}

}  // namespace

namespace tarvo {
namespace test {

// The counts start from zero here and remain readable until the thread's next scope. Scopes on one
// thread must not overlap: an inner one would zero the outer's counts, and its end would stop the
// counting.
AudioThreadScope::AudioThreadScope() {
  allocations = 0;
  frees = 0;
  counting = true;
}
AudioThreadScope::~AudioThreadScope() { counting = false; }
int AudioThreadScope::Allocations() const { return allocations; }
int AudioThreadScope::Frees() const { return frees; }

AllocationFailureScope::AllocationFailureScope(std::function<bool(size_t, size_t)> predicate)
    : fails(std::move(predicate)) {
  // Set only after the predicate has been moved into place, so storing it is not subject to it.
  // The pointer leads into this object, which must stay where it is.
  failing = &fails;
}
// Runs before the member `fails` is destroyed, so its own release finds no predicate installed.
AllocationFailureScope::~AllocationFailureScope() { failing = nullptr; }

}  // namespace test
}  // namespace tarvo

// The replacements pair every form of new with free, which the compiler cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) { return AllocateOrThrow(n, 0); }
void* operator new[](size_t n) { return AllocateOrThrow(n, 0); }
// The nothrow forms pass Allocate's null on to the caller, so a simulated failure shows there as
// null instead of bad_alloc.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new(size_t n, std::align_val_t a) { return AllocateOrThrow(n, size_t(a)); }
void* operator new[](size_t n, std::align_val_t a) { return AllocateOrThrow(n, size_t(a)); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate(n, size_t(a)); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate(n, size_t(a)); }
// Memory from malloc and posix_memalign both goes back through free, so the size and alignment
// arguments below are not needed.
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
#pragma GCC diagnostic pop

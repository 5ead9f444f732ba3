/*
 * Answers sysctlbyname for a small fixed set of names, with int32_t values found in the process
 * itself; no setting can be written.
 */
#include "accelerate/sysctl.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Answers whether the setting is known here and its value.
bool Lookup(const char* name, int32_t* value) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (std::strcmp(name, "hw.optional.sse") == 0) {
    *value = __builtin_cpu_supports("sse") ? 1 : 0;
    return true;
  }
  if (std::strcmp(name, "hw.optional.sse2") == 0) {
    *value = __builtin_cpu_supports("sse2") ? 1 : 0;
    return true;
  }
#endif
  // Known on every architecture; the SSE names exist in x86 builds alone and elsewhere end in
  // ENOENT.
  if (std::strcmp(name, "sysctl.proc_native") == 0) {
    *value = 1;
    return true;
  }
  return false;
}

}  // namespace

int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen) {
  int32_t value = 0;
  if (!name || !Lookup(name, &value)) {
    errno = ENOENT;
    return -1;
  }
  if (newp || newlen) {
    errno = EPERM;
    return -1;
  }
  if (!oldp) {
    if (oldlenp) *oldlenp = sizeof value;
    return 0;
  }
  // A larger buffer is accepted: 8 in *oldlenp on entry comes back as 4, the bytes written.
  if (!oldlenp || *oldlenp < sizeof value) {
    errno = ENOMEM;
    return -1;
  }
  std::memcpy(oldp, &value, sizeof value);
  *oldlenp = sizeof value;
  return 0;
}

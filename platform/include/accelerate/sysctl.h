// sysctl stand-in: the integer hardware settings by which the DSP toolkit picks its scalar or
// vector classes. Read-only; each setting is a 4-byte integer.
//
//   "hw.optional.sse", "hw.optional.sse2"  1 when the processor has the unit, 0 when it does not;
//                                          unknown (ENOENT) on processors outside the x86 family
//   "hw.optional.altivec"                  unknown (ENOENT): no processor here has AltiVec
//   "sysctl.proc_native"                   1: the process always runs natively
//
// Thread rule: any thread.
#pragma once

#include <cstddef>

// Answers 0 and writes the value (or, with a null oldp, only its size) to oldp; answers -1 with
// errno ENOENT for an unknown name, ENOMEM for a result buffer under 4 bytes, EPERM for a write.
int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);

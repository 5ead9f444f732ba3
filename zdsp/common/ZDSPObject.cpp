#include "ZDSPObject.h"

#include <atomic>
#include <cstdlib>

#include "ZString.h"
#include "accelerate/sysctl.h"

namespace tarvo {

ZDSPObject::ZDSPObject() : name(nullptr) {}

ZDSPObject::~ZDSPObject() { std::free(name); }

void ZDSPObject::SetName(const char* newName) {
  std::free(name);
  name = ZString::DuplicateCString(newName);
}

const char* ZDSPObject::GetName() const { return name; }

int ZDSPObject::ProbeProcessorType(const SettingReader& read) {
  // Each setting that can be read overwrites the answer, so a later "no" wipes an earlier "yes":
  // a processor that reports SSE but not SSE2 ends at scalar.
  int type = 0;
  int32_t value = 0;
  if (read("hw.optional.altivec", &value)) type = value == 1 ? kProcessorAltiVec : 0;
  if (read("hw.optional.sse", &value)) type = value == 1 ? kProcessorSSE : 0;
  if (read("hw.optional.sse2", &value)) type = value == 1 ? kProcessorSSE2 : 0;
  if (read("sysctl.proc_native", &value) && value == 0) type = kProcessorAltiVec;
  return type == 0 ? kProcessorScalar : type;
}

int ZDSPObject::GetProcessorType() {
  // Every thread that probes computes the same value, so a race on the first call is harmless.
  static std::atomic<int> cached(0);
  int type = cached.load(std::memory_order_relaxed);
  if (type != 0) return type;
  type = ProbeProcessorType([](const char* setting, int32_t* value) {
    size_t size = sizeof *value;
    return sysctlbyname(setting, value, &size, nullptr, 0) == 0 && size == sizeof *value;
  });
  cached.store(type, std::memory_order_relaxed);
  return type;
}

}  // namespace tarvo

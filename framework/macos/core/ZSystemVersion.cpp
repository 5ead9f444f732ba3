/*
 * Asks the system version when a check first needs it and keeps the answer; one object, built on
 * first use, serves the free functions.
 */
#include "ZSystemVersion.h"

#include "carbon/Gestalt.h"

namespace tarvo {

namespace {
constexpr int32_t kBefore104 = 0x1030;
constexpr int32_t kLast103 = 0x103F;

ZSystemVersion& ProcessVersion() {
  static ZSystemVersion version;
  return version;
}
}  // namespace

ZSystemVersion::ZSystemVersion() : mVersion(0) {}

int32_t ZSystemVersion::Version() {
  // A failed call stores a nonzero fallback, so Gestalt is not asked again.
  if (mVersion == 0) {
    SInt32 answer = 0;
    mVersion = Gestalt(gestaltSystemVersion, &answer) == noErr ? answer : kBefore104;
  }
  return mVersion;
}

// 0x1040 (10.4.0) passes, 0x1039 does not.
bool ZSystemVersion::IsSystem104OrLater() { return Version() > kLast103; }

bool ZSystemVersion::IsSystemBefore104() { return !(Version() > kLast103); }

bool IsSystem104OrLater() { return ProcessVersion().IsSystem104OrLater(); }

bool IsSystemBefore104() { return ProcessVersion().IsSystemBefore104(); }

}  // namespace tarvo

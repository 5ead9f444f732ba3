// The bundles the host program's tests load, where the build put them. Only that test program
// includes this header: its build defines CANTOREL_BUNDLE and TESTGAIN_BUNDLE.
#pragma once

#include <dlfcn.h>
#include <string>

#include "posix/BundleCode.h"
#include "posix/PathWalk.h"

namespace tarvo {
namespace test {

// The product's bundle.
const std::string kBundle = CANTOREL_BUNDLE;
// The test plug-in's gain bundle.
const std::string kTestGain = TESTGAIN_BUNDLE;

// The product's bundle's code kept loaded while a suite's cases run, as a host keeps a plug-in it
// uses: each command a case runs in the test's own process loads the bundle, and then finds its
// code in place instead of mapping, relocating and initialising it anew, which was a quarter to a
// third of such a case's time in the checked build. The bundle is still entered, given its instances and closed
// by each command as before. A case that checks what the bundle's unload leaves lets the code go
// first, in a copy of the process (Release).
class KeptBundleCode {
 public:
  // For SetUpTestSuite.
  static void Keep() {
    posix::BundleCode code;
    if (!Handle() && code.Find(kBundle, posix::WalkPath(kBundle))) Handle() = code.Load();
  }
  // For TearDownTestSuite.
  static void Release() {
    if (Handle()) dlclose(Handle());
    Handle() = nullptr;
  }

 private:
  static void*& Handle() {
    static void* handle = nullptr;
    return handle;
  }
};

}  // namespace test
}  // namespace tarvo

// The product's bundle and the wrapper's test bundles (testbundle/) as the tests reach them:
// through the host side only, as a DAW does; and the process settings that bundles read.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "protools/host/PlugInBundle.h"

namespace tarvo {
namespace test {

// Cantorel.bundle of this build.
inline std::shared_ptr<protools::PlugInBundle> LoadCantorel() { return protools::PlugInBundle::Load(CANTOREL_BUNDLE); }

// "CantorelNoProcessing": instances can make no processing application. "CantorelNoView": no view
// application. "CantorelNoAudioManager": the processing resource has no audio manager.
// "CantorelDelay700": the processing document delays both channels by 700 frames.
// "CantorelNoViewResource": the view application names a resource the bundle lacks.
// "CantorelUnknownViewClass": the editor window names a view class nobody registered.
inline std::shared_ptr<protools::PlugInBundle> LoadCantorelTestBundle(const std::string& name) {
  return protools::PlugInBundle::Load(std::string(CANTOREL_TEST_BUNDLE_DIR) + "/" + name + ".bundle");
}

// Sets (or, with null, removes) an environment variable for the life of the object, then restores
// it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name(name) {
    if (const char* old = std::getenv(name)) saved.reset(new std::string(old));
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name, value.c_str()) {}
  ~ScopedEnvironment() {
    if (saved)
      setenv(name, saved->c_str(), 1);
    else
      unsetenv(name);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name;
  std::unique_ptr<std::string> saved;
};

}  // namespace test
}  // namespace tarvo

// The product's bundle and the wrapper's test bundles (testbundle/) as the tests reach them:
// through the host side only, as a DAW does.
#pragma once

#include <memory>
#include <string>

#include "protools/host/PlugInBundle.h"

namespace tarvo {
namespace test {

// Cantorel.bundle of this build.
inline std::shared_ptr<protools::PlugInBundle> LoadCantorel() { return protools::PlugInBundle::Load(CANTOREL_BUNDLE); }

// "CantorelNoProcessing": instances can make no processing application. "CantorelNoView": no view
// application.
inline std::shared_ptr<protools::PlugInBundle> LoadCantorelTestBundle(const std::string& name) {
  return protools::PlugInBundle::Load(std::string(CANTOREL_TEST_BUNDLE_DIR) + "/" + name + ".bundle");
}

}  // namespace test
}  // namespace tarvo

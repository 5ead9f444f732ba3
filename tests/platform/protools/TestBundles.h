// The test plug-in's bundles (testplugin/) as the tests reach them: through the host side only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace test {

// TestGain: the four gain types 'tmAS', 'tsAS', 'tmRT', 'tsRT'. TestFaulty: the same, then the
// misbehaving types (testplugin/TestGainGroup.h). NoEntry: a library without entry point.
std::string TestBundlePath(const std::string& name);
std::shared_ptr<protools::PlugInBundle> LoadTestBundle(const std::string& name);

// An instance of the type with that 4-character id, initialised; fails the test when it cannot
// be made or initialised.
std::unique_ptr<protools::PlugInInstance> NewInitializedInstance(protools::PlugInBundle& bundle, const char* typeID,
                                                                 const protools::InstanceSetup& setup = {});

// The bytes of a chunk after its 56-byte header, as text.
std::string ChunkText(const std::vector<uint8_t>& chunk);
// The value of "key=" in the instance's 'info' chunk, the rest of that line; "?" when absent.
std::string InstanceInfo(protools::PlugInInstance& instance, const std::string& key);

// A control's 32-bit value for a value in its own terms.
int32_t ControlValueFor(protools::PlugInInstance& instance, int32_t control, double native);

}  // namespace test
}  // namespace tarvo

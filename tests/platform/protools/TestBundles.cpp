/*
 * Loads the test bundles, makes ready instances and reads the plug-in's own record of what reached
 * it, which it gives as lines of key=value text in its 'info' chunk. InstanceInfo fetches that
 * chunk and ChunkText strips its header.
 */
#include "TestBundles.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace test {

using namespace protools;

std::string TestBundlePath(const std::string& name) { return std::string(TEST_BUNDLE_DIR) + "/" + name + ".bundle"; }

std::shared_ptr<PlugInBundle> LoadTestBundle(const std::string& name) { return PlugInBundle::Load(TestBundlePath(name)); }

std::unique_ptr<PlugInInstance> NewInitializedInstance(PlugInBundle& bundle, const char* typeID,
                                                       const InstanceSetup& setup) {
  std::unique_ptr<PlugInInstance> instance;
  int32_t type = bundle.FindType(FourCC(typeID));
  EXPECT_GE(type, 0) << typeID;
  EXPECT_EQ(bundle.NewInstance(type, setup, &instance), kDAENoErr) << typeID;
  if (instance) {
    // EXPECT lets the function go on, so a caller may receive an empty pointer or an uninitialised
    // instance along with the failure.
    EXPECT_EQ(instance->Initialize(), kDAENoErr) << typeID;
  }
  return instance;
}

std::string ChunkText(const std::vector<uint8_t>& chunk) {
  return chunk.size() > 56 ? std::string(chunk.begin() + 56, chunk.end()) : std::string();
}

std::string InstanceInfo(PlugInInstance& instance, const std::string& key) {
  std::vector<uint8_t> chunk;
  if (instance.GetChunk(FourCC("info"), &chunk) != kDAENoErr) return "?";
  // The added newline lets the first line match too, and ties the key to a line's start.
  std::string text = "\n" + ChunkText(chunk);
  size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "?";
  size_t start = at + key.size() + 2;
  // On a last line without newline, find gives npos and substr stops at the text's end.
  return text.substr(start, text.find('\n', start) - start);
}

int32_t ControlValueFor(PlugInInstance& instance, int32_t control, double native) {
  int32_t value = 0;
  EXPECT_EQ(instance.NativeToControlValue(control, native, &value), kDAENoErr);
  return value;
}

}  // namespace test
}  // namespace tarvo

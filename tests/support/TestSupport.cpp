/*
 * Signs test texts with the build's private key, read on the first call and kept, and locates
 * signed resources.
 */
#include "TestSupport.h"

#include "ResourceSigner.h"

namespace tarvo {
namespace test {

std::string SignWithBuildKey(const std::string& text) {
  static const std::string key = ReadWholeFile(TARVO_TEST_PRIVATE_KEY);
  return SignResource(text, key);
}

std::string SignedResourcePath(const std::string& name) {
  return std::string(TARVO_SIGNED_RESOURCE_DIR) + "/" + name;
}

}  // namespace test
}  // namespace tarvo

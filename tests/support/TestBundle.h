// A bundle folder made for a test and registered with the Core Foundation stand-in, as a loaded
// plug-in bundle is: Contents/Info.ini names its identifier (and version), Contents/Resources holds
// the resource files. Bundles stay registered for the rest of the process, so each one gets an
// identifier no other test uses.
#pragma once

#include <string>

#include "TempFolder.h"
#include "corefoundation/CFBundle.h"

namespace tarvo {
namespace test {

class TestBundle {
 public:
  // Made inside `folder` (which outlives the bundle's use); `stem` starts the identifier, to which
  // a number unique in the process is added. An empty version writes none.
  TestBundle(const TempFolder& folder, const std::string& stem, const std::string& version = std::string());

  // Writes (replacing) a resource file and answers its path.
  std::string AddResource(const std::string& name, const std::string& bytes) const;
  const std::string& Identifier() const { return identifier; }
  const std::string& Path() const { return path; }
  // A new file URL of the bundle folder; the caller releases it.
  CFURLRef CopyURL() const;

 private:
  std::string path;
  std::string identifier;
};

}  // namespace test
}  // namespace tarvo

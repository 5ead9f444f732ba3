// The build's generated artwork in a test bundle whose identifier the application uses while the
// fixture lives, so that controls loading their skins by name get the real pictures at their real
// sizes. The artwork is drawn by the build before the tests run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "TestBundle.h"
#include "ZApp.h"

namespace tarvo {
namespace test {

class SkinBundle {
 public:
  SkinBundle() : saved(ZApp::GetApplicationIdentifier()), bundle(new TestBundle(folder, "org.tarvo.test.skins")) {
    for (const auto& entry : std::filesystem::directory_iterator(ArtworkFolder()))
      if (entry.path().extension() == ".png")
        bundle->AddResource(entry.path().filename().string(), TempFolder::Read(entry.path().string()));
    ZApp::SetIdentifier(ZString(bundle->Identifier()));
  }
  ~SkinBundle() { ZApp::SetIdentifier(saved); }

  static std::string ArtworkFolder() { return std::string(TARVO_BINARY_DIR) + "/artwork"; }

 private:
  ZString saved;
  TempFolder folder;
  std::unique_ptr<TestBundle> bundle;
};

}  // namespace test
}  // namespace tarvo

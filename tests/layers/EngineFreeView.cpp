// A program that links what the view deliverable links: the framework and the product's
// documents and views, without the pitch-correction engine. It building at all is the check; run,
// it makes the product document by its class name, which needs no engine.
#include <cstdio>

#include "MorwickDocument.h"
#include "MorwickProductHooks.h"
#include "ZApp.h"
#include "ZClassRegistry.h"
#include "ZStandardCreator.h"

using namespace tarvo;

namespace {

// A view application without resources.
class ViewApp : public ZApp {
 public:
  void AddAudioManager(boost::shared_ptr<ZXMLElement>) override {}
  void LoadXMLSetup() override {}
  int32_t InstallAppleEventHandlers() override { return 0; }
};

}  // namespace

int main() {
  try {
    ViewApp app;
    RegisterViewClasses(&app);
    app.GetClassRegistry()->Register("MorwickDocumentClass", new ZStandardCreator<MorwickDocument>(&app));
    const bool registered = app.GetClassRegistry()->IsRegistered("MorwickDocumentClass");
    std::printf("%s: the document class is %s\n", GetProductName(), registered ? "registered" : "missing");
    return registered ? 0 : 1;
  } catch (...) {
    std::fprintf(stderr, "the engine-free view program failed\n");
    return 1;
  }
}

// The view component's entry, the only symbol the view bundle exports, and the bundle's message
// registry, which lives from load to unload so that the view XML can name the product's messages.
#include "MorwickAUView.h"
#include "MorwickProductHooks.h"
#include "ZMessageRegistry.h"

namespace {

struct MessageRegistryLifetime {
  MessageRegistryLifetime() {
    tarvo::ZMessageRegistry::Create();
    tarvo::RegisterCustomScaleMessages();
  }
  ~MessageRegistryLifetime() { tarvo::ZMessageRegistry::Destroy(); }
} gMessageRegistry;

}  // namespace

extern "C" __attribute__((visibility("default"))) ComponentResult MorwickAUViewEntry(ComponentParameters* params,
                                                                                    Handle storage) {
  return tarvo::ZAudioUnitEditor::ComponentEntry<tarvo::MorwickAUView>(params, storage);
}

// MorwickAUView: the product's Audio Unit editor; registers the product's view document class
// ("MorwickAUViewDocumentClass") in the view application before its XML is read.
//
// Thread rule: the host's main thread.
#pragma once

#include "ZAudioUnitEditor.h"

namespace tarvo {

class MorwickAUView : public ZAudioUnitEditor {
 public:
  explicit MorwickAUView(AudioUnitCarbonView instance);
  ~MorwickAUView() override;

  void RegisterDocumentClass(ZApp* app) override;
};

}  // namespace tarvo

// The view component's entry: open, close, can-do, version and the two view selectors.
extern "C" ComponentResult MorwickAUViewEntry(ComponentParameters* params, Handle storage);

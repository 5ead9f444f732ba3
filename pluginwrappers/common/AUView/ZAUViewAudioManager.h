// ZAUViewAudioManager: the audio manager of the Audio Unit view application. The audio runs in
// the Audio Unit, so a document is never attached: its format, play state and networks are left
// as the unit set them. It is never written to XML (ZException -2).
//
// Thread rule: the host's main thread.
#pragma once

#include "ZPluginAudioManager.h"

namespace tarvo {

class ZAUViewAudioManager : public ZPluginAudioManager {
 public:
  ZAUViewAudioManager(boost::shared_ptr<ZXMLElement> element, ZApp* app);
  ~ZAUViewAudioManager() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // Does nothing: the view's document is never routed or reconfigured by the view.
  void AttachDocument(ZAudioDocument* document) override;
};

}  // namespace tarvo

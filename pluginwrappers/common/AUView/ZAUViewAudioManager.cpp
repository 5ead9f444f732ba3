/*
 * Serves a view whose audio runs elsewhere: both XML extraction methods raise instead of returning
 * a result, and attaching a document leaves it as it was.
 */
#include "ZAUViewAudioManager.h"

#include "ZException.h"

namespace tarvo {

ZAUViewAudioManager::ZAUViewAudioManager(boost::shared_ptr<ZXMLElement> element, ZApp* app)
    : ZPluginAudioManager(element, app) {}

ZAUViewAudioManager::~ZAUViewAudioManager() {}

boost::shared_ptr<ZXMLElement> ZAUViewAudioManager::ExtractHeader() {
  ZTHROW(-2, "Implement ExtractHeader in ZPluginAudioManager\n");
}

void ZAUViewAudioManager::ExtractBody(boost::shared_ptr<ZXMLElement>) {
  ZTHROW(-2, "Implement ExtractBody in ZPluginAudioManager\n");
}

void ZAUViewAudioManager::AttachDocument(ZAudioDocument*) {}

}  // namespace tarvo

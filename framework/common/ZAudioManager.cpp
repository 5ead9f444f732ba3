/*
 * Passes the element and application to the handler base; it builds no engine.
 */
#include "ZAudioManager.h"

#include "ZApp.h"

namespace tarvo {

ZAudioManager::ZAudioManager(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZHandler(xml, app) {}

ZAudioManager::~ZAudioManager() {}

}  // namespace tarvo

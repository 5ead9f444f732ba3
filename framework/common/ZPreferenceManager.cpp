/*
 * Adds no state of its own; construction goes entirely to the handler base.
 */
#include "ZPreferenceManager.h"

#include "ZLooper.h"

namespace tarvo {

ZPreferenceManager::ZPreferenceManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZHandler(xml, looper) {}

ZPreferenceManager::~ZPreferenceManager() {}

}  // namespace tarvo

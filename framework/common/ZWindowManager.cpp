/*
 * Hands the XML element and the looper straight on to ZHandler.
 */
#include "ZWindowManager.h"

#include "ZLooper.h"

namespace tarvo {

ZWindowManager::ZWindowManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZHandler(xml, looper) {}

ZWindowManager::~ZWindowManager() {}

}  // namespace tarvo

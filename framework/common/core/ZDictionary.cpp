/*
 * Builds and destroys a message whose id is fixed to ZOK.
 */
#include "ZDictionary.h"

namespace tarvo {

ZDictionary::ZDictionary() : ZMessage(ZOK) {}

ZDictionary::~ZDictionary() {}

}  // namespace tarvo

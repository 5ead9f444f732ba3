/*
 * Builds the real-time effect type on the kit's base and adds its selectors during construction.
 */
#include "CTemplateProcessTypeRTAS.h"

CTemplateProcessTypeRTAS::CTemplateProcessTypeRTAS(OSType typeID, OSType productID, int32_t typeValue)
    : CEffectTypeRTAS(typeID, productID, typeValue) {
  for (int32_t selector : {8, 30, 48}) AddGestalt(selector);
}

CTemplateProcessTypeRTAS::~CTemplateProcessTypeRTAS() {}

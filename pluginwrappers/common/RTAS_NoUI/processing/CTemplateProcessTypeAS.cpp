/*
 * Builds the AudioSuite effect type on the kit's base and adds its selectors during construction.
 */
#include "CTemplateProcessTypeAS.h"

CTemplateProcessTypeAS::CTemplateProcessTypeAS(OSType typeID, OSType productID, int32_t typeValue)
    : CEffectTypeAS(typeID, productID, typeValue) {
  for (int32_t selector : {8, 30, 2, 61}) AddGestalt(selector);
}

CTemplateProcessTypeAS::~CTemplateProcessTypeAS() {}

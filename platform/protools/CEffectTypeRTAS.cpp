/*
 * An effect type of the RTAS kind, for which DAEInstance::Create demands a CEffectProcessRTAS.
 */
#include "protools/CEffectTypeRTAS.h"

#include "protools/DAEPlugInInterface.h"

CEffectTypeRTAS::CEffectTypeRTAS(OSType typeID, OSType productID, int32_t typeValue)
    : CEffectType(typeID, productID, typeValue) {}

int32_t CEffectTypeRTAS::GetKind() const { return kDAEKind_RTAS; }

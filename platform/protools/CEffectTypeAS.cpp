/*
 * An effect type of the AudioSuite kind, for which DAEInstance::Create demands a CEffectProcessAS.
 */
#include "protools/CEffectTypeAS.h"

#include "protools/DAEPlugInInterface.h"

CEffectTypeAS::CEffectTypeAS(OSType typeID, OSType productID, int32_t typeValue)
    : CEffectType(typeID, productID, typeValue) {}

int32_t CEffectTypeAS::GetKind() const { return kDAEKind_AudioSuite; }

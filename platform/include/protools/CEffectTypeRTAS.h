// A real-time (RTAS) effect type: its processes derive from CEffectProcessRTAS.
#pragma once

#include "protools/CEffectType.h"

class CEffectTypeRTAS : public CEffectType {
 public:
  CEffectTypeRTAS(OSType typeID, OSType productID, int32_t typeValue);
  int32_t GetKind() const override;
};

// An AudioSuite (offline) effect type: its processes derive from CEffectProcessAS.
#pragma once

#include "protools/CEffectType.h"

class CEffectTypeAS : public CEffectType {
 public:
  CEffectTypeAS(OSType typeID, OSType productID, int32_t typeValue);
  int32_t GetKind() const override;
};

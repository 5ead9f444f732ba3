// CTemplateProcessTypeRTAS: a real-time (RTAS) effect type with the maker's gestalt selectors 8,
// 30 and 48, added in that order after the kit's type is made.
#pragma once

#include "protools/CEffectTypeRTAS.h"

class CTemplateProcessTypeRTAS : public CEffectTypeRTAS {
 public:
  CTemplateProcessTypeRTAS(OSType typeID, OSType productID, int32_t typeValue);
  ~CTemplateProcessTypeRTAS() override;
};

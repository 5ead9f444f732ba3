// CTemplateProcessTypeAS: an AudioSuite effect type with the maker's gestalt selectors 8, 30, 2
// and 61, added in that order after the kit's type is made.
#pragma once

#include "protools/CEffectTypeAS.h"

class CTemplateProcessTypeAS : public CEffectTypeAS {
 public:
  CTemplateProcessTypeAS(OSType typeID, OSType productID, int32_t typeValue);
  ~CTemplateProcessTypeAS() override;
};

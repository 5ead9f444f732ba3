// MorwickCustomScales: what the product's document asks of the bay that keeps the custom scales.
// The document finds the bay by name and reaches it through this interface alone, so the
// document and the views link without the pitch-correction engine (ZPsolaBay answers it).
//
// Thread rule: graph thread, as the bay's other set-up calls.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvo {

class ZString;

class MorwickCustomScales {
 public:
  virtual ~MorwickCustomScales() = default;

  // Adds a custom scale: its name to the scale list, its degrees (0 to 11; others are dropped)
  // to the scale table.
  virtual void AddCustomScale(const ZString& name, const std::vector<int32_t>& degrees) = 0;
};

}  // namespace tarvo

// The product's answers to the framework's hooks (ZProductHooks.h). Both deliverables answer alike.
#include "ZProductHooks.h"

namespace tarvo {

// Cantorel's presets are version "1.0".
const char* GetProductVersion() { return "1.0"; }

}  // namespace tarvo

/*
 * Supplies the preset version as a string literal, so callers never free it.
 */
#include "MorwickIdentity.h"

namespace tarvo {

const char* GetProductVersion() { return "1.0"; }

}  // namespace tarvo

// ZProductHooks: what the framework asks of the product it is built into, before it reads any
// resource. The framework declares each hook here and calls it; every product defines it once
// (Cantorel in morwick/common/MorwickIdentity.cpp), so no framework file needs a product header.
//
// Thread rule: any thread; the hooks keep no state and take no lock.
#pragma once

namespace tarvo {

// The preset version: written as the `version` of every preset the audio document writes and
// compared with a preset's own when one is loaded. A constant C string with static lifetime.
const char* GetProductVersion();

}  // namespace tarvo

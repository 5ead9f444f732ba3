// The product's identity hooks: free functions that answer what the framework must know of the
// product before it reads any resource. Both deliverables answer alike for the hooks here.
//
// Thread rule: any thread; no state, no lock.
#pragma once

namespace tarvo {

// The preset version, "1.0": written as the `version` of every preset the audio document writes
// and compared with a preset's own when one is loaded. A constant with static lifetime.
const char* GetProductVersion();

}  // namespace tarvo

// The concrete bays, registered on an application's class registry: "ZElementBayClass",
// "ZThruBayClass", "ZMeterBayClass". A name registered before keeps its first creator.
#pragma once

namespace tarvo {

class ZClassRegistry;

void RegisterSignalBayClasses(ZClassRegistry* registry);

}  // namespace tarvo

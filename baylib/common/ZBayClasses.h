// The bay layer's classes, registered on an application's class registry: "ZSignalBayClass". A
// name registered before keeps its first creator.
#pragma once

namespace tarvo {

class ZClassRegistry;

void RegisterBayClasses(ZClassRegistry* registry);

}  // namespace tarvo

// The element layer's classes, registered on an application's class registry (the application's
// constructor does it): "ZElementClass". A name registered before keeps its first creator.
#pragma once

namespace tarvo {

class ZClassRegistry;

void RegisterElementClasses(ZClassRegistry* registry);

}  // namespace tarvo

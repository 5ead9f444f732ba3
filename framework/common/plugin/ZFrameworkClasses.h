// The classes of every layer of the framework on an application's class registry, layer by layer
// from the bottom: elements, bays, concrete bays, audio data, audio, user interface (each layer's
// own registration function lists its rows). A concrete application calls it from its
// constructor, before the product registers its own classes; ZPlugin does. A name registered
// before keeps its first creator.
#pragma once

namespace tarvo {

class ZClassRegistry;

void RegisterFrameworkClasses(ZClassRegistry* registry);

}  // namespace tarvo

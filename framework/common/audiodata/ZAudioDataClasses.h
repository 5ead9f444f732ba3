// The audio data classes that XML names, registered on an application's class registry:
// "ZAudioBlend" (registered without the "Class" suffix, and named so in XML). A name registered
// before keeps its first creator.
#pragma once

namespace tarvo {

class ZClassRegistry;

void RegisterAudioDataClasses(ZClassRegistry* registry);

}  // namespace tarvo

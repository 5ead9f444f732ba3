// The audio layer's classes, registered on an application's class registry:
// "ZAudioDocumentClass", and as the default for "ZPasteDataManagerClass" (ZClassRegistry) the
// clipboard history. A name registered before keeps its first creator.
#pragma once

namespace tarvo {

class ZClassRegistry;

void RegisterAudioClasses(ZClassRegistry* registry);

}  // namespace tarvo

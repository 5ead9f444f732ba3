/*
 * Binds two class names to creators that carry the registry's owner, so callers can make these
 * objects without including their headers.
 */
#include "ZAudioClasses.h"

#include "ZAudioDocument.h"
#include "ZClassRegistry.h"
#include "ZPasteDataManager.h"
#include "ZStandardCreator.h"

namespace tarvo {

void RegisterAudioClasses(ZClassRegistry* registry) {
  ZApp* owner = registry->GetOwner();
  registry->Register("ZAudioDocumentClass", new ZStandardCreator<ZAudioDocument>(owner));
  registry->RegisterDefault("ZPasteDataManagerClass", new ZStandardCreator<ZPasteDataManager>(owner));
}

}  // namespace tarvo

/*
 * Registers a standard creator for blends, built with the registry's owner, so XML can name them.
 */
#include "ZAudioDataClasses.h"

#include "ZAudioBlend.h"
#include "ZClassRegistry.h"
#include "ZStandardCreator.h"

namespace tarvo {

void RegisterAudioDataClasses(ZClassRegistry* registry) {
  ZApp* owner = registry->GetOwner();
  registry->Register("ZAudioBlend", new ZStandardCreator<ZAudioBlend>(owner));
}

}  // namespace tarvo

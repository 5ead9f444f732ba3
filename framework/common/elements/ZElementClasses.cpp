/*
 * Ties the name "ZElementClass" to a creator of ZElement objects, built with the registry's owner.
 */
#include "ZElementClasses.h"

#include "ZClassRegistry.h"
#include "ZElement.h"
#include "ZStandardCreator.h"

namespace tarvo {

void RegisterElementClasses(ZClassRegistry* registry) {
  ZApp* owner = registry->GetOwner();
  registry->Register("ZElementClass", new ZStandardCreator<ZElement>(owner));
}

}  // namespace tarvo

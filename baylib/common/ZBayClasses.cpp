/*
 * Lets graph XML name ZSignalBay as a class, through a creator bound to the registry's owner.
 */
#include "ZBayClasses.h"

#include "ZClassRegistry.h"
#include "ZSignalBay.h"
#include "ZStandardCreator.h"

namespace tarvo {

void RegisterBayClasses(ZClassRegistry* registry) {
  ZApp* owner = registry->GetOwner();
  registry->Register("ZSignalBayClass", new ZStandardCreator<ZSignalBay>(owner));
}

}  // namespace tarvo

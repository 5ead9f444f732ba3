/*
 * Ties each class name to a creator for its bay type, built with the registry's owner; ZMeterBay
 * writes the same name as its "class" attribute.
 */
#include "ZSignalBayClasses.h"

#include "ZClassRegistry.h"
#include "ZElementBay.h"
#include "ZMeterBay.h"
#include "ZStandardCreator.h"
#include "ZThruBay.h"

namespace tarvo {

void RegisterSignalBayClasses(ZClassRegistry* registry) {
  ZApp* owner = registry->GetOwner();
  registry->Register("ZElementBayClass", new ZStandardCreator<ZElementBay>(owner));
  registry->Register("ZThruBayClass", new ZStandardCreator<ZThruBay>(owner));
  registry->Register("ZMeterBayClass", new ZStandardCreator<ZMeterBay>(owner));
}

}  // namespace tarvo

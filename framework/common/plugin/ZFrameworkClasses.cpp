#include "ZFrameworkClasses.h"

#include "ZAudioClasses.h"
#include "ZAudioDataClasses.h"
#include "ZBayClasses.h"
#include "ZElementClasses.h"
#include "ZSignalBayClasses.h"
#include "ZUIClasses.h"

namespace tarvo {

void RegisterFrameworkClasses(ZClassRegistry* registry) {
  RegisterElementClasses(registry);
  RegisterBayClasses(registry);
  RegisterSignalBayClasses(registry);
  RegisterAudioDataClasses(registry);
  RegisterAudioClasses(registry);
  RegisterUIClasses(registry);
}

}  // namespace tarvo

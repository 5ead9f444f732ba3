// The entry and close functions that every bundle exports (DAEPlugInInterface.h describes them)
// and the one function a bundle must define for them: the factory of its group.
#pragma once

#include "protools/DAEPlugInInterface.h"

class CEffectGroup;

// Defined once by every bundle: makes the bundle's group, or answers null when it cannot. The
// library calls it on the first entry, then the group's Initialize; it deletes the group when the
// last user has closed and the last instance is gone. A CDAEError it raises is handed to the host
// as the entry's answer.
CEffectGroup* CreatePlugInGroup();

extern "C" {
__attribute__((visibility("default"))) int32_t DAEPlugInEntry(uint32_t hostInterfaceVersion,
                                                              const DAEPlugInInterface** outInterface);
__attribute__((visibility("default"))) void DAEPlugInClose(void);
}

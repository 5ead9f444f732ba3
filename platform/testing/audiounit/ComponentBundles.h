// Component Manager stand-in, test control: a bundle's component registered from its folder
// (audiounit/Components.h), as a host program finds the Audio Units it may open. The host programs
// and benchmarks register the bundles they load; nothing scans a folder by itself.
//
// Thread rule: any thread.
#pragma once

#include <string>

#include "audiounit/Components.h"

namespace audiounit {
// Loads the code of the bundle at `bundlePath` and registers the component its Info.ini describes:
//   AudioComponentType, AudioComponentSubType, AudioComponentManufacturer   four-character codes
//   AudioComponentEntry    the exported entry function's name
//   AudioComponentName     the component's name
// The code is Contents/Linux/lib<Name>.so for a bundle folder <Name>.bundle. Null, with the reason in
// `error` when it is given, when the bundle, a key, the code or the entry is missing.
Component RegisterComponentBundle(const std::string& bundlePath, std::string* error = nullptr);
}  // namespace audiounit

// Component Manager stand-in, test control: a bundle's component registered from its folder
// (audiounit/Components.h), as a host program finds the Audio Units it may open. The host programs
// and benchmarks register the bundles they load; nothing scans a folder by itself.
//
// Thread rule: any thread.
#pragma once

#include <string>

#include "audiounit/Components.h"
#include "posix/PathWalk.h"

namespace audiounit {
// Loads the code of the bundle at `bundlePath` and registers the component its Info.ini describes:
//   AudioComponentType, AudioComponentSubType, AudioComponentManufacturer   four-character codes
//   AudioComponentEntry    the exported entry function's name
//   AudioComponentName     the component's name
// The code is Contents/Linux/lib<Name>.so for a bundle folder <Name>.bundle, loaded through the walk
// of the bundle's name (posix/BundleCode.h). Null, with the reason in `error` when it is given,
// when the walk refuses the bundle (another user's link planted in a sticky folder: before any of
// its code runs), or the bundle, a key, the code or the entry is missing.
Component RegisterComponentBundle(const std::string& bundlePath, std::string* error = nullptr);
// The same for a name `given` whose walk (posix/PathWalk.h) ended at `walked`: not walked again.
Component RegisterComponentBundle(const std::string& given, const posix::PathEnd& walked,
                                  std::string* error = nullptr);
}  // namespace audiounit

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
// What a host asks a bundle's component to be: an Audio Unit (a component of any type but a
// view's), a Carbon view of one (the type 'auvw'), or either.
enum class ComponentKind { kEither, kUnit, kView };
const OSType kViewComponentType = (OSType('a') << 24) | (OSType('u') << 16) | (OSType('v') << 8) | OSType('w');

// Loads the code of the bundle at `bundlePath` and registers the component its Info.ini describes:
//   AudioComponentType, AudioComponentSubType, AudioComponentManufacturer   four-character codes
//   AudioComponentEntry    the exported entry function's name
//   AudioComponentName     the component's name
// The code is Contents/Linux/lib<Name>.so for a bundle folder <Name>.bundle, loaded through the walk
// of the bundle's name (posix/BundleCode.h). Null, with the reason in `error` when it is given,
// when the walk refuses the bundle (another user's link planted in a sticky folder: before any of
// its code runs), or the bundle, a key, the code or the entry is missing, or the component is not
// of the kind `kind` asks for: "BUNDLE: its Contents/Info.ini describes a view (AudioComponentType
// 'auvw'), not an Audio Unit", or "... an Audio Unit (AudioComponentType 'aufx'), not a view", before
// any of its code is loaded.
Component RegisterComponentBundle(const std::string& bundlePath, std::string* error = nullptr,
                                  ComponentKind kind = ComponentKind::kEither);
// The same for a name `given` whose walk (posix/PathWalk.h) ended at `walked`: not walked again.
Component RegisterComponentBundle(const std::string& given, const posix::PathEnd& walked, std::string* error = nullptr,
                                  ComponentKind kind = ComponentKind::kEither);
}  // namespace audiounit

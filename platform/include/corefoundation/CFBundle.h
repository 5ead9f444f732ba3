// Core Foundation stand-in: bundles are directories.
//
//   Name.bundle/Contents/Info.ini        identity: "CFBundleIdentifier=..." and "CFBundleVersion=..."
//   Name.bundle/Contents/Linux/          the loadable code
//   Name.bundle/Contents/Resources/      resources, found by file name
//
// Info.ini is read through the one walk (posix/PathWalk.h), at most 64 KiB of it; a bundle whose
// Info.ini cannot be read so has no identity. A bundle made with CFBundleCreate is registered under
// its identifier, so that CFBundleGetBundleWithIdentifier finds it, as it finds a loaded bundle on
// the Mac. Tests put a bundle of theirs in place of the program's own (corefoundation/MainBundle.h).
#pragma once

#include <map>
#include <string>

#include "corefoundation/CFURL.h"

struct __CFBundle : __CFObject {
  std::string root;           // the bundle directory
  std::string resourcesPath;  // where resources are looked up
  std::map<std::string, CFStringRef> info;
  ~__CFBundle() override;
};
typedef __CFBundle* CFBundleRef;

// Opens the bundle at the URL (or answers the one already open there); null when the directory
// does not exist.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
// The bundle registered under the identifier, not retained; null when none is.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
// The bundle of the running program: the enclosing ".bundle" or ".app" directory of the
// executable, else the executable's own directory. Not retained.
CFBundleRef CFBundleGetMainBundle();
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// The URL of Resources/[subDir/]name[.type] when that file exists, else null. A name or sub-folder
// holding "/" or ".." is refused (null): a resource name never leaves the bundle.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subDir);

// BundleCode: the code of a bundle folder "<Name>.bundle", Contents/Linux/lib<Name>.so, found and
// loaded as every other file the programs open. Not a Mac interface: the system service beneath
// the one loader of bundles (corefoundation::LoadBundleEntries, which the plug-in host's
// PlugInBundle and the Component Manager's RegisterComponentBundle call).
//
// The bundle's name is walked once (posix/PathWalk.h) and must end at a folder; the library is
// walked from that folder's descriptor, never through the bundle's name again, and loaded through
// the descriptor that walk opened, never by its path. So another user's link planted in a folder
// that others may write to, at the end of the bundle's name, in the middle of it
// ("S/c/Cantorel.bundle" with "S/c -> /proc/self/cwd") or inside the bundle, is refused, in the
// walk's words, before any code of the bundle runs; and what the walk found is what is loaded,
// whatever has the name by then. Before that, both walks' ends are held to the trust rule
// (posix/Trust.h), to root too: every folder that holds the bundle and its library, from the top
// down, and the library itself, is root's or the process user's and nobody else may write to it
// (but a sticky folder, /tmp), and every name the walks took is root's or the process user's,
// however the bundle was named (a relative name from inside another user's folder, "./", "..",
// /proc/self/cwd/, /dev/fd/N/, a link). Another user's "/tmp/Cantorel.bundle", a bundle in
// "/tmp/theirs" or in a folder root:B of mode 0775 are refused; the user's own bundles and root's,
// in the user's own folders, in the build tree and in /tmp itself, load.
//
// The system's loader takes the library by the name the system gives the descriptor
// (/proc/self/fd/N), and knows a loaded library by the name it took it by: that number, used
// again for another library, would answer the first. So the descriptor of each library file loaded
// stays open for the rest of the process, one for each file (a second load of the same file uses
// it again). The libraries the code itself names (the platform's, the system's) are the loader's
// to find, as for any program.
//
// What the bundle's code reads of its own (its Info.ini, resources, pictures and fonts) lies
// beneath the folder the walk found, and is walked from that folder's descriptor by the platform's
// bundle registry, which the loader gives the same walk (corefoundation::CreateBundle). The loaders
// read Info.ini before the code runs, and what it says chooses the code's entry: it is held to the
// same rule as the library (another user's Info.ini in a sticky Contents is refused before any
// entry is looked up), and an entry is looked up in the bundle's own library alone, never in the
// libraries it or the process holds besides (libc's abort named as an entry is no entry). Without
// it: another user's Info.ini naming abort ended cantorel-auhost, status 134
// (CantorelHostRootFolderTrustTest.ABundlesInfoIniIsTrustedAsItsCodeIsAndNamesAnEntryOfItsOwnLibrary).
//
// Thread rule: one thread at a time per object; loads in any number of threads.
#pragma once

#include <string>

#include "posix/PathWalk.h"

namespace posix {

class BundleCode {
 public:
  // Takes where the walk of the bundle's name `given` ended, and walks its library from there.
  // False with Why() set: "no bundle at GIVEN" when nothing or no folder has the name, "cannot
  // load the bundle GIVEN: REASON" when the walk refused it (Unreached: another user's planted
  // link, a loop, ...) or what it reached may not be trusted as code ("...: the folder 'P' belongs to
  // another user (uid N); no code is loaded from there": Untrusted), "bundle GIVEN
  // has no library Contents/Linux/lib<Name>.so", or "cannot load GIVEN/Contents/Linux/lib<Name>.so:
  // REASON" when the library's walk refused it or took such a name. GIVEN loses its trailing
  // slashes; <Name> is its last name without ".bundle".
  bool Find(const std::string& given, const PathEnd& end);
  // The bundle's name as given, without trailing slashes, for messages.
  const std::string& Given() const { return fGiven; }
  // Loads the library Find found (RTLD_NOW | RTLD_LOCAL) through its descriptor: the dlopen
  // handle, or null with Why() set ("cannot load GIVEN/Contents/Linux/lib<Name>.so: REASON", the
  // loader's reason).
  void* Load();
  const std::string& Why() const { return fWhy; }
  // Why the platform has no record of the bundle Find found (corefoundation::CreateBundle): "no
  // bundle at GIVEN" when `untrusted` is empty, else "cannot load the bundle GIVEN: UNTRUSTED; no
  // code is loaded from there".
  std::string Unregistered(const std::string& untrusted) const;
  // The address of the function or object `name` that the library Load loaded defines itself:
  // null when it defines none, though a library it depends on, or the process, does, with Why()
  // set: "GIVEN/Contents/Linux/lib<Name>.so: no entry NAME".
  void* Entry(const std::string& name);

 private:
  bool Fail(const std::string& why);

  std::string fGiven;
  std::string fLibraryName;  // "GIVEN/Contents/Linux/lib<Name>.so", for messages
  PathEnd fLibrary;
  void* fHandle = nullptr;  // what Load loaded
  std::string fWhy;
};

}  // namespace posix

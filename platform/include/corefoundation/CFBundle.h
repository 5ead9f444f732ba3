// Core Foundation stand-in: bundles are directories.
//
//   Name.bundle/Contents/Info.ini        identity: "CFBundleIdentifier=..." and "CFBundleVersion=..."
//   Name.bundle/Contents/Linux/          the loadable code
//   Name.bundle/Contents/Resources/      resources, found by file name
//
// A bundle is the folder a walk of its name found (posix/PathWalk.h), held by its descriptor for
// the rest of the process. What the bundle's code reads of its own lies beneath it and is walked
// from that descriptor, one name at a time under the walk's rules, never through the bundle's name
// again: another user's link in a folder that others may write to (a shared bundle folder, or its
// Resources), a loop of links, is refused like any other name's, and a folder put at the
// bundle's name or on its path afterwards is not read. Info.ini is read through its walk, at most
// 64 KiB of it; a bundle whose Info.ini cannot be read so has no identity. A resource's URL holds
// the descriptor its walk opened (corefoundation/CFURL.h), and what reads it reads through that,
// whatever has its name by then.
//
// A bundle made with CFBundleCreate is registered under its identifier, so that
// CFBundleGetBundleWithIdentifier finds it, as it finds a loaded bundle on the Mac. Tests put a
// bundle of theirs in place of the program's own (corefoundation/MainBundle.h).
//
// Thread rule: any thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "corefoundation/CFURL.h"

namespace posix {
struct PathEnd;
}

struct __CFBundle : __CFObject {
  int folder = -1;            // the bundle folder its walk found (O_PATH), held for the process
  struct stat status {};      // what that folder is: a bundle is opened once however it is named
  std::string root;           // the bundle folder's path as its walk found it (no link in it)
  std::string resources;      // where resources are looked up, beneath the folder
  std::map<std::string, CFStringRef> info;
  ~__CFBundle() override;
};
typedef __CFBundle* CFBundleRef;

// Opens the bundle whose folder the walk of the URL's path finds (or answers the one already open
// there); null when that walk finds no folder.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
// The bundle registered under the identifier, not retained; null when none is.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
// The bundle of the running program: the enclosing ".bundle" or ".app" directory of the
// executable, else the executable's own directory. Not retained.
CFBundleRef CFBundleGetMainBundle();
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// The URL of Resources/[subDir/]name[.type] when its walk from the bundle folder ends at an
// ordinary file that the trust rule takes (posix/Trust.h, as for the bundle's code: root's or the
// user's, in folders no one else may write to but a sticky one), holding the descriptor that walk
// opened; else null (nothing there, a folder, a FIFO, a refused link, a file the rule refuses: the
// last two noted for the host program, corefoundation/RefusedFiles.h). A name or sub-folder holding
// "/" or ".." is refused (null): a resource name never leaves the bundle.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subDir);

namespace corefoundation {

// Not a Mac interface: opens the bundle at the folder a walk of its name already found (kFolder),
// as CFBundleCreate does, through that walk's descriptor: for a loader that walked the name once
// (posix/BundleCode.h). Null for a walk that ended elsewhere, and for a bundle whose
// Contents/Info.ini may not be trusted as its code may not (posix::Untrusted: another user's in a
// sticky Contents, one that others may write to, a link the walk refuses; `refused`, when given,
// says why): what it says chooses the code's entry, so none of it is read. Every bundle opened,
// by CFBundleCreate too, reads its Info.ini so.
CFBundleRef CreateBundle(const posix::PathEnd& folder, std::string* refused = nullptr);

// Not a Mac interface: what a loader takes from a bundle whose code it runs.
struct BundleEntries {
  std::string given;             // its name as given, without trailing slashes, for messages
  CFBundleRef bundle = nullptr;  // the platform's record of it (CreateBundle), retained for the caller
  void* library = nullptr;       // its library as dlopen loaded it, for the rest of the process
  std::vector<void*> entries;    // the entries named, in their order
};
// What the record's Info.ini names to be looked up: fills `names`, or answers false with `why`
// saying why the bundle offers none ("no AudioComponentEntry in Contents/Info.ini").
typedef std::function<bool(CFBundleRef bundle, std::vector<std::string>* names, std::string* why)> EntryNames;

// Not a Mac interface: the one loader of a bundle's code, for the plug-in host and the Component
// Manager alike, in the order that keeps what may not be trusted from choosing or running code. It
// finds the bundle the walk `walked` of its name `given` ended at and its library, both walked and
// held to the trust rule (posix::BundleCode::Find); opens its record, whose Info.ini is held to the
// rule before it is read (CreateBundle); asks `names` what to look up, from what Info.ini says,
// before any of the bundle's code is loaded; loads the library through its walk's descriptor; and
// looks each entry up in the library itself, never in the libraries it or the process holds
// besides (posix::BundleCode::Entry). False with `why`, one line, at the first step that stops it:
// posix::BundleCode's words ("no bundle at GIVEN", "cannot load the bundle GIVEN: ...; no code is
// loaded from there", ...), "GIVEN: WHY" for what `names` found missing, and for an entry the
// library does not define "GIVEN/Contents/Linux/lib<Name>.so: no entry NAME". The record is then
// released and the library closed.
bool LoadBundleEntries(const std::string& given, const posix::PathEnd& walked, const EntryNames& names,
                       BundleEntries* loaded, std::string* why);

// Not a Mac interface: what the code of the bundle at the folder a walk found (kFolder) reads of
// its own, as its reads reach it: the folders it reads from (the bundle folder, Contents,
// Contents/Linux, the folder its resources lie in and each folder in that) and the ordinary files
// in them (Info.ini, the library, the resources), each walked from the bundle folder under the
// walk's rules and so through the bundle's own links (Contents/Linux -> ../../lin), by their
// statuses: for a program that keeps its outputs off a bundle it loads, however they are named.
// Empty for a walk that ended elsewhere.
std::vector<struct stat> BundleReach(const posix::PathEnd& folder);

}  // namespace corefoundation

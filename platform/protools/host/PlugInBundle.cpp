/*
 * Loads a plug-in bundle's code, checks the interface table its entry returns, and copies what the
 * table says of the group and its effect types into host-side structures. Load does this in one
 * pass and throws HostError at the first failure, so a bundle it returns has an accepted table and
 * a full type list. The table's functions live in the loaded library, so NewInstance gives each
 * instance a shared pointer that keeps the bundle alive. The destructor closes the plug-in before
 * it lets go of the library.
 */
#include "protools/host/PlugInBundle.h"

#include <dlfcn.h>

#include "corefoundation/CFBundle.h"
#include "corefoundation/CFRunLoop.h"
#include "protools/host/HostError.h"
#include "protools/host/PlugInInstance.h"

namespace tarvo {
namespace protools {

namespace {
// The value follows Core Foundation's Get rule and is borrowed; only the key string created here
// is released. An absent key gives an empty string.
std::string InfoValue(CFBundleRef bundle, const char* key) {
  CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, name);
  CFRelease(name);
  return value ? __CFStringToUTF8(static_cast<CFStringRef>(value)) : std::string();
}

// A std::string must not be built from null, so a null text from the plug-in becomes an empty one.
std::string Text(const char* text) { return text ? text : ""; }
}  // namespace

std::shared_ptr<PlugInBundle> PlugInBundle::Load(const std::string& path) { return Load(path, posix::WalkPath(path)); }

std::shared_ptr<PlugInBundle> PlugInBundle::Load(const std::string& given, const posix::PathEnd& walked) {
  // Registered with the platform before the code runs, as the Mac registers a bundle it loads: the
  // folder the walk found, from whose descriptor the code's own files are walked.
  corefoundation::BundleEntries loaded;
  std::string why;
  const corefoundation::EntryNames names = [](CFBundleRef, std::vector<std::string>* entries, std::string*) {
    *entries = {kDAEPlugInEntryName, kDAEPlugInCloseName};
    return true;
  };
  if (!corefoundation::LoadBundleEntries(given, walked, names, &loaded, &why)) throw HostError(why);
  const std::string& path = loaded.given;

  // From here on the object owns what was loaded: a throw below destroys it, and its destructor
  // releases the library and the bundle reference.
  std::shared_ptr<PlugInBundle> bundle(new PlugInBundle);
  bundle->fPath = path;
  bundle->fBundleRef = loaded.bundle;
  bundle->fIdentifier = InfoValue(loaded.bundle, "CFBundleIdentifier");
  bundle->fVersion = InfoValue(loaded.bundle, "CFBundleVersion");
  bundle->fLibrary = loaded.library;
  auto entry = reinterpret_cast<DAEPlugInEntryProc>(loaded.entries[0]);
  auto close = reinterpret_cast<DAEPlugInCloseProc>(loaded.entries[1]);
  const DAEPlugInInterface* table = nullptr;
  Status status = entry(kDAEPlugInInterfaceVersion, &table);
  if (status != kDAENoErr || !table)
    throw HostError("bundle " + path + " refused its entry (" + std::to_string(status) + ")", status);
  // Set only after the entry has succeeded, so a plug-in that refused its entry is not closed,
  // while one turned away further down is.
  bundle->fClose = close;
  bundle->fInterface = table;
  // The upper 16 bits are the major version and must match. The lower 16 may differ: 0x00010000
  // and 0x00010001 agree here.
  if ((table->version >> 16) != (kDAEPlugInInterfaceVersion >> 16))
    throw HostError("bundle " + path + " speaks another interface version", kDAEErr_InterfaceVersion);

  DAEGroupInfo group{};
  status = table->GetGroupInfo(&group);
  if (status != kDAENoErr) throw HostError("bundle " + path + " describes no group", status);
  bundle->fGroup.manufacturerNames = Text(group.manufacturerNames);
  bundle->fGroup.manufacturerID = group.manufacturerID;
  bundle->fGroup.groupNames = Text(group.groupNames);
  bundle->fGroup.groupNameFlags = group.groupNameFlags;
  bundle->fGroup.usesMIDI = group.usesMIDI != 0;
  if (group.gestalts) bundle->fGroup.gestalts.assign(group.gestalts, group.gestalts + group.gestaltCount);
  // Types are stored in index order, so fTypes[i].index equals i. NewInstance relies on this when
  // it uses a type index as a position in fTypes.
  for (int32_t i = 0; i < group.typeCount; ++i) {
    DAETypeInfo type{};
    status = table->GetTypeInfo(i, &type);
    if (status != kDAENoErr) throw HostError("bundle " + path + " does not describe type " + std::to_string(i), status);
    EffectTypeInfo info;
    info.index = i;
    info.kind = type.kind;
    info.typeID = type.typeID;
    info.productID = type.productID;
    info.typeValue = type.typeValue;
    info.names = Text(type.names);
    info.category = type.category;
    info.inputStemFormat = type.inputStemFormat;
    info.outputStemFormat = type.outputStemFormat;
    info.sideChainStemFormat = type.sideChainStemFormat;
    info.inputChannels = type.inputChannels;
    info.outputChannels = type.outputChannels;
    info.pageTableName = Text(type.pageTableName);
    if (type.gestalts) info.gestalts.assign(type.gestalts, type.gestalts + type.gestaltCount);
    bundle->fTypes.push_back(info);
  }
  return bundle;
}

PlugInBundle::~PlugInBundle() {
  // The close procedure is code inside the library, so it must run before dlclose. Each member is
  // tested because Load may have thrown before setting it.
  if (fClose) fClose();
  if (fLibrary) dlclose(fLibrary);
  if (fBundleRef) CFRelease(static_cast<CFBundleRef>(fBundleRef));
}

// The first type with this ID wins. The -1 for no match is refused by NewInstance as an
// out-of-range index.
int32_t PlugInBundle::FindType(uint32_t typeID) const {
  for (const EffectTypeInfo& type : fTypes)
    if (type.typeID == typeID) return type.index;
  return -1;
}

Status PlugInBundle::NewInstance(int32_t typeIndex, const InstanceSetup& setup, std::unique_ptr<PlugInInstance>* out) {
  if (!out) return kDAEErr_Param;
  // Emptied before anything can fail, so a caller never mistakes an older instance for the new
  // one.
  out->reset();
  if (typeIndex < 0 || size_t(typeIndex) >= fTypes.size()) return kDAEErr_Param;
  std::unique_ptr<PlugInInstance> instance(new PlugInInstance(shared_from_this(), fTypes[size_t(typeIndex)]));
  Status status = instance->Create(setup);
  // On failure the half-made instance is destroyed here and *out stays empty.
  if (status == kDAENoErr) *out = std::move(instance);
  return status;
}

void PlugInBundle::RunMainLoop(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }

}  // namespace protools
}  // namespace tarvo

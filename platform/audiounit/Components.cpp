/*
 * Keeps the process's table of components and open instances, and carries calls on an instance to
 * its component's entry routine. Registering adds a record whose address serves as the Component.
 * Opening adds an instance and then sends the entry its open selector, during which the entry can
 * store its own data as the instance's storage, and later calls hand that storage back. One mutex
 * guards both tables and is released before an entry runs, because entries call back into these
 * functions. Registering a bundle reads its description, loads its code and ends in the same
 * registration.
 */
#include "audiounit/Components.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "audiounit/ComponentBundles.h"
#include "audiounit/ComponentParameters.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFString.h"
#include "corefoundation/SerialHandles.h"
#include "posix/PathWalk.h"

// Callers hold the address of a record as their Component, so records must not move: std::list
// keeps addresses stable while others are added.
struct ComponentRecord {
  ComponentDescription description;
  ComponentRoutineProcPtr entry;
  std::string name;
  // Goes from true to false once. Registering the same component again makes a new record instead
  // of reviving this one.
  bool registered;
};

namespace {

struct Instance {
  Component component;
  // Null until the entry calls SetComponentInstanceStorage, usually while it handles the open
  // selector.
  Handle storage;
};

struct Registry {
  std::mutex lock;
  // Records are never freed while the process runs: an instance of an unregistered component
  // still points at its record, which then refuses it.
  std::list<ComponentRecord> components;
  // Open instances by their references, which are serials: a closed instance's reference is
  // refused even once a later instance takes its memory.
  corefoundation::SerialHandles<ComponentInstance, std::unique_ptr<Instance>> instances;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static destructor that closes one
  return *registry;
}

// A zero field in `want` accepts any value: type 'aufx' with subtype and manufacturer 0 matches
// every 'aufx' component. A zero in `have` is no wildcard.
bool Matches(const ComponentDescription& have, const ComponentDescription& want) {
  return (!want.componentType || want.componentType == have.componentType) &&
         (!want.componentSubType || want.componentSubType == have.componentSubType) &&
         (!want.componentManufacturer || want.componentManufacturer == have.componentManufacturer);
}

// The entry of a live instance of a registered component, or null.
ComponentRoutineProcPtr EntryOf(ComponentInstance instance, Handle* storage) {
  // Entry and storage are copied out under the lock, which is released on return, so the caller
  // runs the entry unlocked. On failure *storage is left as it was.
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  const Instance* found = r.instances.Find(instance);
  if (!found || !found->component->registered) return nullptr;
  if (storage) *storage = found->storage;
  return found->component->entry;
}

}  // namespace

Component RegisterComponent(const ComponentDescription* description, ComponentRoutineProcPtr entry,
                            const char* name) {
  if (!description || !entry) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // Registering the same entry with the same three codes again returns the existing Component. The
  // name is neither compared nor updated.
  for (ComponentRecord& c : r.components) {
    if (c.registered && c.entry == entry && c.description.componentType == description->componentType &&
        c.description.componentSubType == description->componentSubType &&
        c.description.componentManufacturer == description->componentManufacturer)
      return &c;
  }
  r.components.push_back(ComponentRecord{*description, entry, name ? name : "", true});
  return &r.components.back();
}

// Open instances stay in the table, but EntryOf stops finding an entry for them, so calls on them
// answer badComponentInstance.
OSErr UnregisterComponent(Component component) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // The argument is compared with known addresses and not dereferenced, so a null or stale
  // Component ends in invalidComponentID.
  for (ComponentRecord& c : r.components) {
    if (&c == component && c.registered) {
      c.registered = false;
      return noErr;
    }
  }
  return invalidComponentID;
}

// Walks in registration order: null starts at the front, and a previous result resumes just after
// it. That result may have been unregistered meanwhile, since its record keeps its place in the
// list. A null `looking` acts as an all-zero description and matches every registered component.
Component FindNextComponent(Component previous, const ComponentDescription* looking) {
  ComponentDescription any{};
  const ComponentDescription& want = looking ? *looking : any;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto it = r.components.begin();
  if (previous) {
    while (it != r.components.end() && &*it != previous) ++it;
    // A `previous` that is not in the list ends the walk instead of restarting it, so a caller's
    // loop terminates.
    if (it == r.components.end()) return nullptr;
    ++it;
  }
  for (; it != r.components.end(); ++it)
    if (it->registered && Matches(it->description, want)) return &*it;
  return nullptr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* outDescription) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  for (ComponentRecord& c : r.components) {
    if (&c == component && c.registered) {
      // With a null outDescription the call only tells whether the component is registered.
      if (outDescription) *outDescription = c.description;
      return noErr;
    }
  }
  return invalidComponentID;
}

long CountComponents(const ComponentDescription* looking) {
  long count = 0;
  // FindNextComponent takes the lock at each step, so it must not be held here: std::mutex is not
  // recursive.
  for (Component c = FindNextComponent(nullptr, looking); c; c = FindNextComponent(c, looking)) ++count;
  return count;
}

OSErr OpenAComponent(Component component, ComponentInstance* outInstance) {
  if (!outInstance) return paramErr;
  *outInstance = nullptr;
  Registry& r = TheRegistry();
  ComponentInstance instance;
  {
    // The block ends the lock before CallComponent, which locks the same mutex again through
    // EntryOf.
    std::lock_guard<std::mutex> hold(r.lock);
    bool known = false;
    for (ComponentRecord& c : r.components) known = known || (&c == component && c.registered);
    if (!known) return invalidComponentID;
    // The instance enters the table before the open call, because CallComponent looks it up there
    // and the entry files its storage under this reference.
    instance = r.instances.Add(std::make_unique<Instance>(Instance{component, nullptr}));
  }
  // The open call carries the instance as its first parameter; AUComponentBase::Dispatch reads it
  // from there to construct its unit.
  ComponentParameters p = audiounit::MakeParameters(instance);
  ComponentResult result = CallComponent(instance, kComponentOpenSelect, &p);
  // A refused open takes the instance out again without sending the close selector, and
  // *outInstance stays null.
  if (result != noErr) {
    std::lock_guard<std::mutex> hold(r.lock);
    r.instances.Remove(instance);
    return (OSErr)result;
  }
  *outInstance = instance;
  return noErr;
}

OSErr CloseComponent(ComponentInstance instance) {
  Registry& r = TheRegistry();
  {
    std::lock_guard<std::mutex> hold(r.lock);
    // A second close of the same reference stops here, so the entry is not asked to free its
    // storage twice.
    if (!r.instances.Contains(instance)) return (OSErr)badComponentInstance;
  }
  ComponentParameters p = audiounit::MakeParameters(instance);
  // The entry runs while the instance is still in the table; removing it first would leave EntryOf
  // nothing to find.
  ComponentResult result = CallComponent(instance, kComponentCloseSelect, &p);
  std::lock_guard<std::mutex> hold(r.lock);
  // The reference ends here whatever the entry answered; the result is only passed on.
  r.instances.Remove(instance);
  return (OSErr)result;
}

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // An unknown or closed reference is ignored silently.
  if (Instance* found = r.instances.Find(instance)) found->storage = storage;
}

Handle GetComponentInstanceStorage(ComponentInstance instance) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  const Instance* found = r.instances.Find(instance);
  return found ? found->storage : nullptr;
}

Component GetComponentOfInstance(ComponentInstance instance) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  const Instance* found = r.instances.Find(instance);
  // Still answers for an unregistered component, unlike CallComponent.
  return found ? found->component : nullptr;
}

ComponentResult CallComponent(ComponentInstance instance, int16_t what, ComponentParameters* params) {
  Handle storage = nullptr;
  // Storage is read before the entry runs, so the open call passes null even though the entry sets
  // the storage during that call.
  ComponentRoutineProcPtr entry = EntryOf(instance, &storage);
  if (!entry) return badComponentInstance;
  ComponentParameters none{};
  // Entries read params->what without a null test, so a null argument is replaced by a zeroed
  // block.
  if (!params) params = &none;
  // Overwrites the selector in the caller's own block.
  params->what = what;
  return entry(params, storage);
}

ComponentResult CallComponentCanDo(ComponentInstance instance, int16_t selector) {
  // Widened to fill a whole parameter slot; the entries narrow it back to int16_t.
  ComponentParameters p = audiounit::MakeParameters((intptr_t)selector);
  return CallComponent(instance, kComponentCanDoSelect, &p);
}

ComponentResult CallComponentVersion(ComponentInstance instance) {
  ComponentParameters p{};
  return CallComponent(instance, kComponentVersionSelect, &p);
}

namespace audiounit {

namespace {

// Returns false so that a check can fail and give its reason in one statement. A null `error`
// drops the reason.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// A four-character code from its text, as the Mac writes 'aufx'.
bool FourCharCode(CFStringRef text, OSType* out) {
  std::string s = text ? __CFStringToUTF8(text) : std::string();
  // Counts UTF-8 bytes, not characters. The first byte goes highest: 'aufx' gives 0x61756678. On
  // failure *out is not written.
  if (s.size() != 4) return false;
  *out = (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) | uint8_t(s[3]);
  return true;
}

// Why a component of type `type` is not of the kind `kind`; empty when it is.
std::string OtherKind(OSType type, ComponentKind kind) {
  const bool view = type == kViewComponentType;
  // Passes when both sides agree: a view type where a view is wanted, or another type where one is
  // not.
  if (kind == ComponentKind::kEither || view == (kind == ComponentKind::kView)) return std::string();
  std::string code;
  // Undoes FourCharCode from the top byte down: 0x61756678 gives "aufx".
  for (int shift = 24; shift >= 0; shift -= 8) code += char((type >> shift) & 0xFF);
  return std::string("its Contents/Info.ini describes ") + (view ? "a view" : "an Audio Unit") +
         " (AudioComponentType '" + code + "'), not " + (view ? "an Audio Unit" : "a view");
}

}  // namespace

Component RegisterComponentBundle(const std::string& bundlePath, std::string* error, ComponentKind kind) {
  return RegisterComponentBundle(bundlePath, posix::WalkPath(bundlePath), error, kind);
}

Component RegisterComponentBundle(const std::string& given, const posix::PathEnd& walked, std::string* error,
                                  ComponentKind kind) {
  // Filled by the callback below while LoadBundleEntries runs, and used once it has succeeded.
  ComponentDescription description{};
  std::string componentName;
  // What Info.ini describes, read once it is trusted and before the bundle's code is loaded.
  const auto described = [&](CFBundleRef bundle, std::vector<std::string>* entries, std::string* missing) {
    auto value = [bundle](const char* key) {
      return (CFStringRef)CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR(key));
    };
    if (!FourCharCode(value("AudioComponentType"), &description.componentType) ||
        !FourCharCode(value("AudioComponentSubType"), &description.componentSubType) ||
        !FourCharCode(value("AudioComponentManufacturer"), &description.componentManufacturer))
      return Fail(missing, "no component description in Contents/Info.ini");
    const std::string other = OtherKind(description.componentType, kind);
    if (!other.empty()) return Fail(missing, other);
    CFStringRef entry = value("AudioComponentEntry");
    if (!entry) return Fail(missing, "no AudioComponentEntry in Contents/Info.ini");
    // The one entry name asked for, which is why entries.front() is the component's routine
    // further down.
    entries->push_back(__CFStringToUTF8(entry));
    if (CFStringRef name = value("AudioComponentName")) componentName = __CFStringToUTF8(name);
    return true;
  };
  // Loaded for the rest of the process, as the Component Manager keeps its components' code.
  corefoundation::BundleEntries loaded;
  std::string why;
  // The comma operator discards Fail's false and returns a null Component.
  if (!corefoundation::LoadBundleEntries(given, walked, described, &loaded, &why)) return Fail(error, why), nullptr;
  // Without AudioComponentName the name comes from the path: "/a/Echo.bundle" gives "Echo". With
  // no slash, npos + 1 wraps to 0 and the whole text is used; with no ".bundle", nothing is cut.
  if (componentName.empty()) {
    componentName = loaded.given.substr(loaded.given.find_last_of('/') + 1);
    componentName = componentName.substr(0, componentName.rfind(".bundle"));
  }
  return RegisterComponent(&description, (ComponentRoutineProcPtr)loaded.entries.front(), componentName.c_str());
}

}  // namespace audiounit

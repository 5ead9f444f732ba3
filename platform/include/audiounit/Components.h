// Component Manager stand-in: components are entry functions registered under a description; an
// opened component is an instance whose calls all go through its entry with a parameter block.
//
// The entry receives the parameter block and the instance's storage. Arguments travel in
// params[0..n-1] in the order of the call, each widened to a pointer-sized integer (pointers as
// they are, integers sign-extended, floats by pointer). Every instance is opened by sending the
// open selector with the new instance in params[0]; its close sends the close selector the same way.
//
// The stand-in's own calls build their parameter blocks with audiounit::MakeParameters
// (audiounit/ComponentParameters.h); a host program registers a bundle's component with
// audiounit::RegisterComponentBundle (audiounit/ComponentBundles.h).
//
// Thread rule: any thread; the registry and the instance table are guarded by one lock, which is
// not held while an entry runs, so an entry may open, call and close other components.
#pragma once

#include <cstdint>

#include "carbon/CarbonTypes.h"

typedef int32_t ComponentResult;
typedef char** Handle;
typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;

enum : int16_t {
  kComponentOpenSelect = -1,
  kComponentCloseSelect = -2,
  kComponentCanDoSelect = -3,
  kComponentVersionSelect = -4,
};

enum : ComponentResult {
  invalidComponentID = -3000,
  badComponentInstance = (ComponentResult)0x80008001,
  badComponentSelector = (ComponentResult)0x80008002,
};

struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  uint32_t componentFlags;
  uint32_t componentFlagsMask;
};

enum { kComponentMaxParams = 8 };

struct ComponentParameters {
  uint8_t flags;
  uint8_t paramSize;  // bytes of params in use
  int16_t what;       // the selector
  intptr_t params[kComponentMaxParams];
};

typedef ComponentResult (*ComponentRoutineProcPtr)(ComponentParameters* params, Handle storage);

// Registers an entry under the description (its flags are kept; the mask is ignored) and a name.
// The same entry and description registered again answers the component already registered.
Component RegisterComponent(const ComponentDescription* description, ComponentRoutineProcPtr entry,
                            const char* name);
// Removes the component; its open instances are refused from then on. noErr or invalidComponentID.
OSErr UnregisterComponent(Component component);
// The next registered component after `previous` (null: the first) matching the description;
// zero fields of the description match anything. Null when there is none.
Component FindNextComponent(Component previous, const ComponentDescription* looking);
OSErr GetComponentInfo(Component component, ComponentDescription* outDescription);
long CountComponents(const ComponentDescription* looking);

// Makes an instance and sends it the open selector; the entry's error closes nothing and is
// answered, the instance then being gone.
OSErr OpenAComponent(Component component, ComponentInstance* outInstance);
// Sends the close selector, then forgets the instance: badComponentInstance for an unknown one.
// Instances are serial numbers, never reused: a closed instance never names a later one.
OSErr CloseComponent(ComponentInstance instance);

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage);
Handle GetComponentInstanceStorage(ComponentInstance instance);
Component GetComponentOfInstance(ComponentInstance instance);

// Calls the instance's entry with the selector and the arguments as they stand in params (what
// and paramSize are filled in here); badComponentInstance for an unknown instance.
ComponentResult CallComponent(ComponentInstance instance, int16_t what, ComponentParameters* params);
// The can-do selector: the entry's answer for the selector (1 or 0).
ComponentResult CallComponentCanDo(ComponentInstance instance, int16_t selector);
ComponentResult CallComponentVersion(ComponentInstance instance);

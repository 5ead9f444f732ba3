// Carbon stand-in: windows made from nib files of a bundle, the controls found in them by id, the
// application-modal loop and the event queue that a dialog pumps.
//
// A nib here is a description registered with carbon::RegisterNib under its bundle's identifier
// (empty for the main bundle) and its name, which is also the name of its one window: the window's
// content rectangle and its controls by (signature, id). CreateWindowFromNib makes a hidden movable
// modal window with a user pane for each control; a control keeps its 'cfst' text, its 32-bit
// maximum and its value (pinned to 0 ... maximum, as a Carbon control does).
//
// The person at the dialogs is carbon::DialogScript: a queue of steps, each a command as a button
// sends it ('ok  ', 'not!' or any other) or a wait. ReceiveNextEvent takes the next step: a command
// becomes a command-process event (class 'cmds', kind 1, the HICommand as direct object), a wait
// answers eventLoopTimedOutErr and is used up, and an empty queue answers eventLoopTimedOutErr.
// The dispatcher target sends a command to the newest visible nib window, else to the user focus
// window, else to the application. RunAppModalLoopForWindow takes and dispatches steps until
// QuitAppModalLoopForWindow names its window; when the script runs out first it answers
// eventLoopTimedOutErr, so a dialog that nobody answers never blocks its caller.
//
// Thread rule: main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "carbon/CarbonEventTargets.h"
#include "carbon/CarbonEvents.h"
#include "carbon/MacWindows.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFString.h"

typedef struct OpaqueIBNibRef* IBNibRef;
typedef int32_t SInt32;
typedef int16_t SInt16;
typedef UInt32 OSType;

struct ControlID {
  OSType signature;
  SInt32 id;
};

enum : UInt32 {
  kHICommandCancel = 0x6e6f7421,              // 'not!'
  kControlStaticTextCFStringTag = 0x63667374,  // 'cfst'
};

enum : OSStatus {
  kIBCarbonRuntimeCantFindNibFile = -10960,
  kIBCarbonRuntimeCantFindObject = -10962,
  errControlPropertyNotFound = -5603,
};

// noErr when the bundle holds a nib of that name; the reference names it until disposed of.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib);
void DisposeNibReference(IBNibRef nib);
// The nib's window of that name, hidden.
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow);

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
// Only the 'cfst' tag is known: `data` holds a CFStringRef, which the control copies.
OSStatus SetControlData(ControlRef control, SInt16 part, OSType tag, size_t size, const void* data);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitValue(ControlRef control);

OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
// Only `pull` true and every event class are served: the next step of the script.
OSStatus ReceiveNextEvent(UInt32 typeCount, const EventTypeSpec* types, EventTimeout timeout, Boolean pull,
                          EventRef* outEvent);
EventTargetRef GetEventDispatcherTarget();

namespace carbon {

struct NibControl {
  OSType signature;
  SInt32 id;
};

struct NibDescription {
  std::string bundleIdentifier;  // empty: the main bundle
  std::string name;
  Rect content{100, 100, 300, 400};  // global
  std::vector<NibControl> controls;
};

// Replaces a nib of the same bundle and name.
void RegisterNib(const NibDescription& nib);
// Forgets every nib; windows already made keep their controls until disposed of.
void ClearNibs();

// What a control shows: its 'cfst' text as UTF-8, and every value it was set to, pinned, in order.
std::string ControlText(ControlRef control);
std::vector<SInt32> ControlValues(ControlRef control);

class DialogScript {
 public:
  static void Press(UInt32 command);
  static void Wait();
  static size_t Pending();
  static void Clear();
};

}  // namespace carbon

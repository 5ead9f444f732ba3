// Carbon stand-in: windows made from nib files of a bundle, the controls found in them by id, the
// application-modal loop and the event queue that a dialog pumps.
//
// A nib here is a description under its bundle's identifier (empty for the main bundle) and its
// name, which is also the name of its one window: the window's content rectangle and its controls
// by (signature, id). A dialog class ships its layout with carbon::ProvideNib; tests register
// others (carbon/NibWindows.h). CreateWindowFromNib makes a hidden movable modal window with a
// user pane for each control; a control keeps its 'cfst' text, its 32-bit maximum and its value
// (pinned to 0 ... maximum, as a Carbon control does). An edit text control can take the keyboard
// focus (AdvanceKeyboardFocus) and gives its text back (GetControlData): a text typed by a script
// that is not UTF-8 as one Mac OS Roman character per byte (a Latin-1 "caf\xE9" keeps its bytes in
// the string's C string, as "caf\xE9" spelt in CFSTR does). Every window made from a
// nib is recorded, its controls and its showing and hiding with it, and the record outlives the
// window (carbon/NibWindows.h).
//
// The person at the dialogs is carbon::DialogScript (carbon/DialogScript.h): a queue of steps, each
// a command as a button sends it ('ok  ', 'not!' or any other) or a wait. ReceiveNextEvent takes
// the next step: a command becomes a command-process event (class 'cmds', kind 1, the HICommand as
// direct object), a wait answers eventLoopTimedOutErr and is used up, and an empty queue answers
// eventLoopTimedOutErr. The dispatcher target sends a command to the newest visible nib window,
// else to the user focus window, else to the application. RunAppModalLoopForWindow takes and
// dispatches steps until QuitAppModalLoopForWindow names its window; when the script runs out
// first it answers eventLoopTimedOutErr, so a dialog that nobody answers never blocks its caller.
// When the steps are used up, the answers of carbon::NibDialogScript (carbon/NibDialogScript.h)
// come next: an answer's typing replaces the text of the focused edit text control of the newest
// visible nib window, then its command is sent as a step's is. Each modal run is recorded with
// NibDialogScript::Record: the window's first edit text control when the run began and ended, and
// whether 'ok  ' ended it. The scripts and records are test controls, for tests and host programs.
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
  errCouldntSetFocus = -30585,
};

// noErr when the bundle holds a nib of that name; the reference names it until disposed of.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib);
void DisposeNibReference(IBNibRef nib);
// The nib's window of that name, hidden.
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow);

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
// Only the 'cfst' tag is known: `data` holds a CFStringRef, which the control copies.
OSStatus SetControlData(ControlRef control, SInt16 part, OSType tag, size_t size, const void* data);
// The 'cfst' text as a new CFStringRef in `data` (the caller releases it); `actualSize` may be null.
OSStatus GetControlData(ControlRef control, SInt16 part, OSType tag, size_t size, void* data, size_t* actualSize);
// Moves the window's keyboard focus to its next edit text control (the first when none has it);
// errCouldntSetFocus when the window has none.
OSStatus AdvanceKeyboardFocus(WindowRef window);
// The control that has the window's keyboard focus; null when none.
ControlRef GetKeyboardFocusControl(WindowRef window);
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
  bool editText = false;  // an edit text control: takes the keyboard focus and typing
};

struct NibDescription {
  std::string bundleIdentifier;  // empty: the main bundle
  std::string name;
  Rect content{100, 100, 300, 400};  // global
  std::vector<NibControl> controls;
};

// Gives `bundle` the nib `nib.name` when it has none of that name (the identifier in `nib` is
// replaced by the bundle's): the layout a dialog class ships with.
void ProvideNib(CFBundleRef bundle, NibDescription nib);

}  // namespace carbon

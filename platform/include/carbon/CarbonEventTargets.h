// Carbon stand-in: events, event targets and event handlers.
//
// An event is a class and a kind (two codes) with typed parameters; each parameter keeps its type
// code and its bytes, and is read back only as the type it was stored with (or typeWildCard).
// Every window, control and the application has an event target; a target holds its handlers
// newest first. SendEventToEventTarget offers the event to each handler installed for its
// (class, kind) in that order until one answers something other than eventNotHandledErr; when
// all pass, the event goes on to the target's parent (a control's window, a window's
// application) the same way. CallNextEventHandler offers the event to the rest of that chain.
//
// Events are Core Foundation-like records counted by RetainEvent and ReleaseEvent; CreateEvent
// gives one reference.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "carbon/AppleEvents.h"
#include "carbon/CarbonEvents.h"
#include "corefoundation/CFBase.h"
#include "carbon/CarbonTypes.h"

typedef uint32_t UInt32;
typedef uint32_t EventParamName;
typedef uint32_t EventParamType;
typedef uint32_t EventAttributes;
typedef uint32_t MenuCommandID;
typedef uint16_t EventMouseWheelAxis;
typedef uint16_t EventMouseButton;

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef next, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;

struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
};

// A menu command as the toolbox passes it: 14 bytes with the packing of the original.
#pragma pack(push, 2)
struct HICommand {
  UInt32 attributes;
  UInt32 commandID;
  struct {
    struct OpaqueMenuRef* menuRef;  // 4 bytes on the original; a pointer here
    uint16_t menuItemIndex;
  } menu;
};
#pragma pack(pop)

enum : OSStatus {
  eventParameterNotFoundErr = -9870,
  eventInternalErr = -9868,
};

enum : UInt32 {
  kEventClassMouse = 0x6d6f7573,        // 'mous'
  kEventClassKeyboard = 0x6b657962,     // 'keyb'
  kEventClassTextInput = 0x74657874,    // 'text'
  kEventClassApplication = 0x6170706c,  // 'appl'
  kEventClassMenu = 0x6d656e75,         // 'menu'
  kEventClassWindow = 0x77696e64,       // 'wind'
  kEventClassControl = 0x636e746c,      // 'cntl'
  kEventClassCommand = 0x636d6473,      // 'cmds'
};

enum : UInt32 {
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
  kEventMouseWheelMoved = 10,
  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventTextInputUnicodeForKeyEvent = 2,
  kEventMenuOpening = 4,
  kEventMenuEnableItems = 8,
  kEventCommandProcess = 1,
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowBoundsChanged = 27,
  kEventWindowClose = 72,
  kEventWindowHandleContentClick = 85,
  kEventControlDraw = 4,
  kEventControlClick = 13,
  kEventControlBoundsChanged = 154,
};

enum : EventParamName {
  kEventParamDirectObject = 0x2d2d2d2d,           // '----'
  kEventParamMouseLocation = 0x6d6c6f63,          // 'mloc'
  kEventParamWindowMouseLocation = 0x776d6f75,    // 'wmou'
  kEventParamKeyModifiers = 0x6b6d6f64,           // 'kmod'
  kEventParamClickCount = 0x63636e74,             // 'ccnt'
  kEventParamMouseButton = 0x6d62746e,            // 'mbtn'
  kEventParamMouseWheelAxis = 0x6d776178,         // 'mwax'
  kEventParamMouseWheelDelta = 0x6d77646c,        // 'mwdl'
  kEventParamKeyCode = 0x6b636f64,                // 'kcod'
  kEventParamKeyMacCharCodes = 0x6b636872,        // 'kchr'
  kEventParamTextInputSendKeyboardEvent = 0x746b7965,  // 'tkye'
  kEventParamTextInputSendText = 0x74737478,           // 'tstx'
  kEventParamCurrentBounds = 0x63726374,          // 'crct'
  kEventParamOriginalBounds = 0x6f726374,         // 'orct'
  kEventParamRgnHandle = 0x72676e68,              // 'rgnh'
  kEventParamGrafPort = 0x67726166,               // 'graf'
};

enum : EventParamType {
  typeWindowRef = 0x77696e64,        // 'wind'
  typeControlRef = 0x6374726c,       // 'ctrl'
  typeMenuRef = 0x6d656e75,          // 'menu'
  typeQDPoint = 0x51447074,          // 'QDpt'
  typeHIPoint = 0x68697074,          // 'hipt'
  typeQDRectangle = 0x71647274,      // 'qdrt'
  typeHIRect = 0x68697263,           // 'hirc'
  typeUInt32 = 0x6d61676e,           // 'magn'
  typeSInt32 = 0x6c6f6e67,           // 'long'
  typeLongInteger = 0x6c6f6e67,      // 'long'
  typeMouseWheelAxis = 0x6d776178,   // 'mwax'
  typeMouseButton = 0x6d62746e,      // 'mbtn'
  typeHICommand = 0x68636d64,        // 'hcmd'
  typeQDRgnHandle = 0x72676e68,      // 'rgnh'
  typeGrafPtr = 0x67726166,          // 'graf'
  typeEventRef = 0x65767265,         // 'evre'
  typeUnicodeText = 0x75747874,      // 'utxt'
};

enum : MenuCommandID {
  kHICommandOK = 0x6f6b2020,    // 'ok  '
  kHICommandQuit = 0x71756974,  // 'quit'
};

enum : EventAttributes { kEventAttributeNone = 0 };

// Modifier keys of kEventParamKeyModifiers.
enum : UInt32 {
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
void DisposeEventHandlerUPP(EventHandlerUPP upp);

// The handler joins the front of the target's list for the `count` types given. paramErr for a
// null target or procedure, or types without a list.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 count, const EventTypeSpec* types,
                             void* userData, EventHandlerRef* outRef);
// paramErr for null, a handler already removed, or one whose target was disposed of. Handler
// references are serial numbers, never reused: a removed handler's never names a later one.
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

EventTargetRef GetApplicationEventTarget();

// paramErr for a null result pointer.
OSStatus CreateEvent(CFAllocatorRef allocator, UInt32 eventClass, UInt32 kind, EventTime when,
                     EventAttributes attributes, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
// Replaces a parameter of that name. paramErr for a null event or data of a positive size.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, size_t size, const void* data);
// eventParameterNotFoundErr when absent, errAECoercionFail when stored as another type (unless
// `desiredType` is typeWildCard). Copies at most `bufferSize` bytes.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, size_t bufferSize, size_t* outActualSize, void* outData);

// Carbon stand-in: the Window Manager, its controls and HIViews.
//
// A window is a record of its class, attributes, title, content bounds in global coordinates,
// visibility and activation, and a QuickDraw port of its content's size that is its offscreen
// surface (carbon/QuickDraw.h); the port's global origin follows the content's top-left. Windows
// with a title bar (document 22 pixels, floating 16) have a title-bar region above the content;
// plain windows and windows with kWindowNoTitleBarAttribute have none.
//
// Controls (user panes, a non-compositing window's root control) and HIViews (a compositing
// window's root view and its content view) are one record: bounds in the window's content
// coordinates, a parent, subviews, an event target whose parent is the window's, and the window
// once embedded. A window owns its controls; DisposeWindow disposes of them with their handlers.
//
// Invalidation gathers an invalid region per window (content coordinates) and records each call
// for tests (carbon/WindowRecorder.h); showing a hidden window invalidates all of its content. The
// host simulator (carbon/HostSimulator.h) turns the region into draw events. A window reference
// that is null or already disposed of is answered errInvalidWindowRef, and the call does nothing.
// Window and control references are serial numbers, never addresses, and never given twice: the
// reference of a window or control disposed of names nothing, whatever is made after it. Tests
// can make a call fail once (carbon/WindowFailures.h).
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include "carbon/CarbonEventTargets.h"
#include "carbon/CarbonTypes.h"
#include "carbon/QuickDraw.h"
#include "corefoundation/CFString.h"
#include "quartz/CGGeometry.h"

typedef uint32_t WindowClass;
typedef uint32_t WindowAttributes;
typedef uint16_t WindowRegionCode;
typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef HIViewRef;
typedef CGRect HIRect;
typedef CGPoint HIPoint;

struct HIViewID {
  OSType signature;
  int32_t id;
};
extern const HIViewID kHIViewWindowContentID;  // ('wind', 1)

enum : OSStatus {
  errInvalidWindowRef = -5600,
  errNoRootControl = -30599,
  errUnknownControl = -30584,
  errControlNotFound = -30592,
};

enum : WindowClass {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kPlainWindowClass = 13,
};

enum : WindowAttributes {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowHorizontalZoomAttribute = 1u << 1,
  kWindowVerticalZoomAttribute = 1u << 2,
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowNoTitleBarAttribute = 1u << 9,
  kWindowCompositingAttribute = 1u << 19,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowLiveResizeAttribute = 1u << 28,
};

enum : WindowRegionCode {
  kWindowTitleBarRgn = 0,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33,
};

// --- Windows.
// A hidden, inactive window with its content at `contentBounds` (global). paramErr for null
// pointers or an empty rectangle.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
void DisposeWindow(WindowRef window);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
WindowClass GetWindowClassOf(WindowRef window);  // 0 for an invalid window
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
CGrafPtr GetWindowPort(WindowRef window);  // null for an invalid window
WindowRef GetWindowFromPort(CGrafPtr port);  // null for a port that is no window's
EventTargetRef GetWindowEventTarget(WindowRef window);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);
bool IsWindowActive(WindowRef window);
// Brings the window to the front and activates it; the window active before is deactivated.
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
// The content's top-left moves to (h, v), global.
void MoveWindow(WindowRef window, int16_t h, int16_t v, bool front);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds);
// kWindowContentRgn only: the content and its port take the new bounds (paramErr otherwise).
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
// The region in global coordinates; a window without a title bar has an empty title-bar region.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode region, RgnHandle outRegion);
// Local coordinates of the window's port (its content's while the port's origin is (0, 0)).
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
// The window that takes key events; null gives the focus back to the front active window.
OSStatus SetUserFocusWindow(WindowRef window);
WindowRef GetUserFocusWindow();
WindowRef FrontWindow();

// --- Controls and HIViews.
// A user pane at `bounds`; in `window`'s root control when a window is given (the root is made
// when missing), else not embedded until EmbedControl or HIViewAddSubview.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl);
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);  // errNoRootControl without
OSStatus EmbedControl(ControlRef control, ControlRef container);
// Its subviews and handlers go with it; a control already disposed of (alone or with its window)
// is ignored.
void DisposeControl(ControlRef control);
EventTargetRef GetControlEventTarget(ControlRef control);
WindowRef GetControlOwner(ControlRef control);
void SizeControl(ControlRef control, int16_t width, int16_t height);
void MoveControl(ControlRef control, int16_t h, int16_t v);
Rect* GetControlBounds(ControlRef control, Rect* bounds);  // content coordinates
// A compositing window's root view; null for any other window.
HIViewRef HIViewGetRoot(WindowRef window);
OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* outView);
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
// The frame in the parent's coordinates.
OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame);
// The view's whole bounds, a rectangle or a region in its own coordinates become invalid.
OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, bool needsDisplay);
OSStatus HIViewSetNeedsDisplayInRegion(HIViewRef view, RgnHandle region, bool needsDisplay);

/*
 * Keeps Carbon windows, controls and HIViews as records in memory. Public calls turn a handle into
 * its record through Find, while the records point at each other directly, so disposal has to
 * unhook a record before freeing it. Areas to redraw gather in each window's invalid region, in
 * content coordinates, until carbon::TakeInvalidRegion hands them over and empties it. One
 * front-to-back list settles stacking, the front window and the fallback for keyboard focus. The
 * functions in namespace carbon let tests inject failures and read what was recorded. These lists
 * and flags have no lock, so calls must not overlap between threads.
 */
#include "carbon/MacWindows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "carbon/EventTargetProbe.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/WindowFailures.h"
#include "carbon/WindowRecorder.h"
#include "corefoundation/SerialHandles.h"

const HIViewID kHIViewWindowContentID = {0x77696e64, 1};  // 'wind'

namespace {

struct Window;

// A control or HIView. Its handle (`ref`) is what callers hold; records point at each other.
struct Control {
  // Filled in by NewControl once the table has taken the record; the table owns the record, not
  // whoever holds this handle.
  ControlRef ref = nullptr;
  // Null while the control stands outside a window. SetWindowOf keeps it the same throughout a
  // subtree.
  Window* window = nullptr;
  // Null for a root or a lone control. Adopt and Detach change this together with the parent's
  // child list, so the two agree.
  Control* parent = nullptr;
  // In order of adoption, which is also the order in which searches visit them.
  std::vector<Control*> children;
  // Not relative to the parent: HIViewGetFrame subtracts the parent's origin for callers that want
  // that.
  Rect bounds{0, 0, 0, 0};  // content coordinates of the window
  EventTargetRef target = nullptr;
  HIViewID id{0, 0};
  // Set by CreateUserPaneControl and read by FindPanes to tell panes from roots and content views.
  bool userPane = false;
};

// Owned by WindowTable. The window list and the controls hold plain pointers to it, so
// DisposeWindow clears those before it removes the record.
struct Window {
  WindowRef ref = nullptr;
  WindowClass windowClass;
  WindowAttributes attributes;
  std::string title;
  // The structure and title bar rectangles are worked out from this one on request, so a move or
  // resize has nothing else global to update.
  Rect content;  // global
  bool visible = false;
  bool active = false;
  CGrafPtr port = nullptr;
  EventTargetRef target = nullptr;
  Control* root = nullptr;  // the root control, or the compositing root view
  // In content coordinates. The window owns the region: CreateNewWindow makes it and DisposeWindow
  // disposes of it.
  RgnHandle invalid = nullptr;
};

// Windows and controls by their handles, which are serials: a disposed window's or control's
// handle finds nothing, even once a new one takes its memory.
typedef corefoundation::SerialHandles<WindowRef, std::unique_ptr<Window>> WindowHandles;
typedef corefoundation::SerialHandles<ControlRef, std::unique_ptr<Control>> ControlHandles;
// The table is allocated on first use and not destroyed, so code running during exit can still
// look up a handle.
WindowHandles& WindowTable() {
  static auto* table = new WindowHandles;
  return *table;
}
// Every control not yet disposed of, with its window or alone.
ControlHandles& ControlTable() {
  static auto* table = new ControlHandles;
  return *table;
}

// Holds the same windows as the table: CreateNewWindow adds to both and DisposeWindow removes from
// both.
std::vector<Window*> windows;  // front to back
// The window given to SetUserFocusWindow. Null means no explicit choice, and GetUserFocusWindow
// falls back to the active window.
WindowRef userFocus = nullptr;
// Off unless a test switches it on: an open editor invalidates 24 times a second, and a list no
// one takes would grow without bound.
bool recordingInvalidations = false;
std::vector<carbon::Invalidation> invalidations;
// A multimap, so that one call can be given several failures; each entry is used up by one call.
std::multimap<std::string, OSStatus> injected;
// Entries carry the window's serial instead of a pointer, so they still identify a window after
// its disposal.
std::vector<carbon::VisibilityCall> visibilityCalls;

// The window or control of a handle; null for null or one disposed of.
Window* Find(WindowRef window) { return WindowTable().Find(window); }
Control* Find(ControlRef control) { return ControlTable().Find(control); }

uint64_t SerialOf(const Window* window) { return WindowHandles::SerialOf(window->ref); }

void NoteVisibility(const char* call, const Window* window) { visibilityCalls.push_back({call, SerialOf(window)}); }

// Makes a control that is in the table but not yet in a child list; the caller makes it a root or
// passes it to Adopt. The plain pointer is taken before the move, because `made` is empty
// afterwards.
Control* NewControl(Window* window, const Rect& bounds) {
  std::unique_ptr<Control> made(new Control);
  Control* control = made.get();
  control->bounds = bounds;
  control->target = carbon::CreateEventTarget(window ? window->target : nullptr);
  control->window = window;
  control->ref = ControlTable().Add(std::move(made));
  return control;
}

// Frees a subtree, children first. It leaves child lists alone, since Detach here would change the
// vector being walked; the caller must already have unhooked the top control from its parent and
// window.
void DisposeTree(Control* control) {
  for (Control* child : control->children) DisposeTree(child);
  carbon::DisposeEventTarget(control->target);
  ControlTable().Remove(control->ref);  // frees the record
}

// Event targets in the subtree are parented straight to the window's target, not to the target of
// the control above them.
void SetWindowOf(Control* control, Window* window) {
  control->window = window;
  carbon::SetEventTargetParent(control->target, window ? window->target : nullptr);
  for (Control* child : control->children) SetWindowOf(child, window);
}

// Leaves the window and event target as they were. Adopt sets both right after, and DisposeControl
// frees the control.
void Detach(Control* control) {
  if (!control->parent) return;
  auto& siblings = control->parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
  control->parent = nullptr;
}

// Detaching first keeps a control out of two child lists at once. Adopting it again under the same
// parent moves it to the end of the list.
void Adopt(Control* parent, Control* child) {
  Detach(child);
  child->parent = parent;
  parent->children.push_back(child);
  SetWindowOf(child, parent->window);
}

// Stores the handle, not the record, because the entry may be read after the window is disposed
// of.
void Record(const char* call, const Window* window, const Rect& area) {
  if (recordingInvalidations) invalidations.push_back(carbon::Invalidation{call, window->ref, area});
}

// Adds an area in content coordinates to what is already waiting to be drawn. The temporary region
// is needed because UnionRgn joins regions, not rectangles.
void Invalidate(Window* window, const char* call, const Rect& area) {
  Record(call, window, area);
  RgnHandle added = NewRgn();
  RectRgn(added, &area);
  UnionRgn(window->invalid, added, window->invalid);
  DisposeRgn(added);
}

Rect RectOf(const HIRect& r) {
  return Rect{int16_t(r.origin.y), int16_t(r.origin.x), int16_t(r.origin.y + r.size.height),
              int16_t(r.origin.x + r.size.width)};
}

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }
int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }

// The no-title-bar attribute overrides the class, and a class not listed has no title bar. The bar
// lies above the content, so callers subtract this height from the content's top.
int16_t TitleBarHeightOf(const Window& window) {
  if (window.attributes & kWindowNoTitleBarAttribute) return 0;
  switch (window.windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
      return 22;
    case kFloatingWindowClass:
      return 16;
  }
  return 0;
}

// Searches depth first, `start` included, and returns the first match. Signature and number must
// both agree.
const Control* FindByID(const Control* start, HIViewID id) {
  if (start->id.signature == id.signature && start->id.id == id.id) return start;
  for (const Control* child : start->children)
    if (const Control* found = FindByID(child, id)) return found;
  return nullptr;
}

// Lists a pane before the panes inside it, siblings in the order they were adopted.
void FindPanes(const Control* control, std::vector<ControlRef>& panes) {
  if (control->userPane) panes.push_back(control->ref);
  for (const Control* child : control->children) FindPanes(child, panes);
}

}  // namespace

// The new window is hidden, inactive and behind the others. Empty or inverted bounds are refused,
// and both kinds of early return come before anything is made.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
  if (!contentBounds || !outWindow || Width(*contentBounds) <= 0 || Height(*contentBounds) <= 0) return paramErr;
  // Asked after the argument checks, so a call refused for bad arguments does not use up an
  // injected failure.
  if (OSStatus status; carbon::TakeInjectedFailure("CreateNewWindow", &status)) return status;
  std::unique_ptr<Window> made(new Window);
  Window* window = made.get();
  window->windowClass = windowClass;
  window->attributes = attributes;
  window->content = *contentBounds;
  // The port starts at 0,0 and its global origin carries the position. Content with top 100, left
  // 50, bottom 400 and right 650 gives a port 300 high and 600 wide, with its origin at v 100, h
  // 50.
  window->port = carbon::CreatePort(Rect{0, 0, Height(*contentBounds), Width(*contentBounds)});
  carbon::SetPortGlobalOrigin(window->port, Point{contentBounds->top, contentBounds->left});
  // Must exist before the first NewControl for this window, which parents the control's target to
  // it.
  window->target = carbon::CreateEventTarget(GetApplicationEventTarget());
  window->invalid = NewRgn();
  window->ref = WindowTable().Add(std::move(made));
  // Other windows start without a root; CreateRootControl or the first CreateUserPaneControl gives
  // them one.
  if (attributes & kWindowCompositingAttribute) {
    // The root view covers the structure, the content view the content.
    window->root = NewControl(window, Rect{int16_t(-TitleBarHeightOf(*window)), 0, Height(window->content),
                                           Width(window->content)});
    Control* content = NewControl(window, Rect{0, 0, Height(window->content), Width(window->content)});
    content->id = kHIViewWindowContentID;
    Adopt(window->root, content);
  }
  // Joins at the back. ShowWindow does not restack, so it stays there until BringToFront moves it,
  // directly or through SelectWindow or MoveWindow.
  windows.push_back(window);
  *outWindow = window->ref;
  return noErr;
}

// Takes the window apart from the outside in: first the places that refer to it, then what it
// owns, and the record last, since each step reads from it.
void DisposeWindow(WindowRef ref) {
  Window* window = Find(ref);
  if (!window) return;
  NoteVisibility("DisposeWindow", window);
  windows.erase(std::find(windows.begin(), windows.end(), window));
  // Without this, GetUserFocusWindow would go on returning the handle of a window that is gone.
  if (userFocus == ref) userFocus = nullptr;
  // Goes before the window's event target, which is the parent of the controls' targets.
  if (window->root) DisposeTree(window->root);
  // If this window's port is the current one, the current port is cleared first, so that it does
  // not point at a disposed port.
  GrafPtr current;
  GetPort(&current);
  if (current == window->port) SetPort(nullptr);
  carbon::DisposePort(window->port);
  carbon::DisposeEventTarget(window->target);
  DisposeRgn(window->invalid);
  WindowTable().Remove(ref);  // frees the record
}

// Checks the handle, then the pointer, then injected failures. On an error the output is left
// untouched.
OSStatus GetWindowAttributes(WindowRef ref, WindowAttributes* outAttributes) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!outAttributes) return paramErr;
  if (OSStatus status; carbon::TakeInjectedFailure("GetWindowAttributes", &status)) return status;
  *outAttributes = window->attributes;
  return noErr;
}

WindowClass GetWindowClassOf(WindowRef ref) {
  Window* window = Find(ref);
  return window ? window->windowClass : 0;
}

OSStatus SetWindowTitleWithCFString(WindowRef ref, CFStringRef title) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!title) return paramErr;
  // Four bytes for each UTF-16 unit is more than UTF-8 needs, plus one for the terminator: a title
  // of 5 units gets 21 bytes.
  std::vector<char> buffer(size_t(CFStringGetLength(title)) * 4 + 1);
  CFStringGetCString(title, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8);
  window->title = buffer.data();
  return noErr;
}

// The caller owns the returned string and must release it.
OSStatus CopyWindowTitleAsCFString(WindowRef ref, CFStringRef* outTitle) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!outTitle) return paramErr;
  *outTitle = CFStringCreateWithCString(kCFAllocatorDefault, window->title.c_str(), kCFStringEncodingUTF8);
  return noErr;
}

// The port stays the window's own and goes away with it in DisposeWindow.
CGrafPtr GetWindowPort(WindowRef ref) {
  Window* window = Find(ref);
  return window ? window->port : nullptr;
}

WindowRef GetWindowFromPort(CGrafPtr port) {
  if (!port) return nullptr;
  for (Window* window : windows)
    if (window->port == port) return window->ref;
  return nullptr;
}

EventTargetRef GetWindowEventTarget(WindowRef ref) {
  Window* window = Find(ref);
  return window ? window->target : nullptr;
}

// The call is noted even when the window is already visible, but content is invalidated only on
// the change from hidden to visible. The stacking order stays as it is.
void ShowWindow(WindowRef ref) {
  Window* window = Find(ref);
  if (!window) return;
  NoteVisibility("ShowWindow", window);
  // A window coming on screen has all of its content to draw.
  if (!window->visible) Invalidate(window, "ShowWindow", Rect{0, 0, Height(window->content), Width(window->content)});
  window->visible = true;
  // The first window shown with none active becomes the active one, as on a desktop.
  if (std::none_of(windows.begin(), windows.end(), [](const Window* w) { return w->active; })) window->active = true;
}

// No other window becomes active in its place. If this was the active one, the next ShowWindow
// finds none active and activates the window it shows.
void HideWindow(WindowRef ref) {
  Window* window = Find(ref);
  if (!window) return;
  NoteVisibility("HideWindow", window);
  window->visible = false;
  window->active = false;
}

bool IsWindowVisible(WindowRef ref) {
  Window* window = Find(ref);
  return window && window->visible;
}

bool IsWindowActive(WindowRef ref) {
  Window* window = Find(ref);
  return window && window->active;
}

// Makes this the one active window and moves it to the front. It does not show a hidden window.
void SelectWindow(WindowRef ref) {
  Window* window = Find(ref);
  if (!window) return;
  BringToFront(ref);
  for (Window* other : windows) other->active = other == window;
}

// Changes the stacking order alone; which window is active stays as it was.
void BringToFront(WindowRef ref) {
  Window* window = Find(ref);
  if (!window) return;
  windows.erase(std::find(windows.begin(), windows.end(), window));
  windows.insert(windows.begin(), window);
}

// Keeps the size, so width and height are read before the content rectangle is replaced. Content
// 200 high and 300 wide moved to h 10, v 20 becomes top 20, left 10, bottom 220, right 310.
void MoveWindow(WindowRef ref, int16_t h, int16_t v, bool front) {
  Window* window = Find(ref);
  if (!window) return;
  const int16_t width = Width(window->content), height = Height(window->content);
  window->content = Rect{v, h, int16_t(v + height), int16_t(h + width)};
  carbon::SetPortGlobalOrigin(window->port, Point{v, h});
  if (front) BringToFront(ref);
}

// Bounds are global. For a document window whose content runs from top 100 to bottom 400, the
// structure runs from 78 to 400 and the title bar from 78 to 100.
OSStatus GetWindowBounds(WindowRef ref, WindowRegionCode region, Rect* outBounds) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!outBounds) return paramErr;
  if (OSStatus status; carbon::TakeInjectedFailure("GetWindowBounds", &status)) return status;
  const Rect& c = window->content;
  const int16_t titleBar = TitleBarHeightOf(*window);
  switch (region) {
    case kWindowContentRgn:
      *outBounds = c;
      return noErr;
    case kWindowStructureRgn:
      *outBounds = Rect{int16_t(c.top - titleBar), c.left, c.bottom, c.right};
      return noErr;
    case kWindowTitleBarRgn:
      *outBounds = Rect{int16_t(c.top - titleBar), c.left, c.top, c.right};
      // A window without a title bar reports an all-zero rectangle, not a flat one at the
      // content's top.
      if (titleBar == 0) *outBounds = Rect{0, 0, 0, 0};
      return noErr;
  }
  return paramErr;
}

// Accepts the content region only, and refuses empty or inverted bounds before changing anything.
OSStatus SetWindowBounds(WindowRef ref, WindowRegionCode region, const Rect* bounds) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!bounds || region != kWindowContentRgn || Width(*bounds) <= 0 || Height(*bounds) <= 0) return paramErr;
  window->content = *bounds;
  // Size and global origin are separate properties of the port, and both must follow the content
  // or drawing and coordinate conversion would disagree with it.
  carbon::ResizePort(window->port, Rect{0, 0, Height(*bounds), Width(*bounds)});
  carbon::SetPortGlobalOrigin(window->port, Point{bounds->top, bounds->left});
  // The root's top stays put, because in a compositing window it is the title bar height above the
  // content. Of the root's children, only the content view is resized.
  if (window->root && (window->attributes & kWindowCompositingAttribute)) {
    window->root->bounds.bottom = Height(*bounds);
    window->root->bounds.right = Width(*bounds);
    for (Control* child : window->root->children)
      if (child->id.signature == kHIViewWindowContentID.signature && child->id.id == kHIViewWindowContentID.id)
        child->bounds = Rect{0, 0, Height(*bounds), Width(*bounds)};
  }
  return noErr;
}

// Relies on GetWindowBounds to check the handle and region, so a failure injected for that call
// shows up here too. The region is set only on success.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode region, RgnHandle outRegion) {
  if (!outRegion) return paramErr;
  Rect bounds;
  const OSStatus status = GetWindowBounds(window, region, &bounds);
  if (status == noErr) RectRgn(outRegion, &bounds);
  return status;
}

OSStatus InvalWindowRect(WindowRef ref, const Rect* bounds) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!bounds) return paramErr;
  if (OSStatus status; carbon::TakeInjectedFailure("InvalWindowRect", &status)) return status;
  // Local coordinates of the window's port, whose origin may have been moved.
  Rect port;
  // The caller's rectangle is shifted back to content coordinates: with the port's top at 20, a
  // rectangle from 30 to 50 is recorded as 10 to 30.
  GetPortBounds(window->port, &port);
  Invalidate(window, "InvalWindowRect",
             Rect{int16_t(bounds->top - port.top), int16_t(bounds->left - port.left),
                  int16_t(bounds->bottom - port.top), int16_t(bounds->right - port.left)});
  return noErr;
}

// Null is accepted and clears the explicit choice. The active window does not change.
OSStatus SetUserFocusWindow(WindowRef window) {
  if (window && !Find(window)) return errInvalidWindowRef;
  userFocus = window;
  return noErr;
}

// An explicit choice wins; otherwise the frontmost active window has the focus, and null means
// there is none.
WindowRef GetUserFocusWindow() {
  if (userFocus) return userFocus;
  for (Window* window : windows)
    if (window->active) return window->ref;
  return nullptr;
}

WindowRef FrontWindow() {
  for (Window* window : windows)
    if (window->visible) return window->ref;
  return nullptr;
}

// A null window makes a lone pane, which EmbedControl or HIViewAddSubview can place later. A
// handle that is not null but finds nothing is an error.
OSStatus CreateUserPaneControl(WindowRef ref, const Rect* bounds, UInt32, ControlRef* outControl) {
  if (!bounds || !outControl) return paramErr;
  Window* window = Find(ref);
  if (ref && !window) return errInvalidWindowRef;
  // Made without a window; Adopt then sets the window and the event target's parent in one step.
  Control* pane = NewControl(nullptr, *bounds);
  pane->userPane = true;
  if (window) {
    // A window without a root gets one here, after which CreateRootControl refuses that window.
    if (!window->root) window->root = NewControl(window, Rect{0, 0, Height(window->content), Width(window->content)});
    Adopt(window->root, pane);
  }
  *outControl = pane->ref;
  return noErr;
}

// Also refuses a compositing window whose root view, made along with the window, is still there.
OSStatus CreateRootControl(WindowRef ref, ControlRef* outControl) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  if (window->root) return paramErr;  // a window has one root
  window->root = NewControl(window, Rect{0, 0, Height(window->content), Width(window->content)});
  *outControl = window->root->ref;
  return noErr;
}

// Without a root the output is set to null as well as the error returned.
OSStatus GetRootControl(WindowRef ref, ControlRef* outControl) {
  Window* window = Find(ref);
  if (!window) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  *outControl = window->root ? window->root->ref : nullptr;
  return window->root ? OSStatus(noErr) : OSStatus(errNoRootControl);
}

// Moves the control with its whole subtree, even to another window. Bounds are not converted.
OSStatus EmbedControl(ControlRef control, ControlRef container) {
  Control *child = Find(control), *parent = Find(container);
  if (!child || !parent) return errUnknownControl;
  Adopt(parent, child);
  return noErr;
}

// The window's root pointer and the parent's child list must let go of the control before
// DisposeTree frees it, or they would point at freed memory. Its children go with it.
void DisposeControl(ControlRef ref) {
  Control* control = Find(ref);
  if (!control) return;
  if (control->window && control->window->root == control) control->window->root = nullptr;
  Detach(control);
  DisposeTree(control);
}

EventTargetRef GetControlEventTarget(ControlRef ref) {
  Control* control = Find(ref);
  return control ? control->target : nullptr;
}

WindowRef GetControlOwner(ControlRef ref) {
  Control* control = Find(ref);
  return control && control->window ? control->window->ref : nullptr;
}

// The top left corner stays where it is. Nothing is invalidated; a caller that wants a redraw must
// ask for it.
void SizeControl(ControlRef ref, int16_t width, int16_t height) {
  Control* control = Find(ref);
  if (!control) return;
  control->bounds.right = int16_t(control->bounds.left + width);
  control->bounds.bottom = int16_t(control->bounds.top + height);
}

// Keeps the size and changes this control's bounds alone. Like SizeControl, it invalidates
// nothing.
void MoveControl(ControlRef ref, int16_t h, int16_t v) {
  Control* control = Find(ref);
  if (!control) return;
  control->bounds = Rect{v, h, int16_t(v + Height(control->bounds)), int16_t(h + Width(control->bounds))};
}

// Returns the caller's own pointer. An unknown control yields an all-zero rectangle.
Rect* GetControlBounds(ControlRef ref, Rect* bounds) {
  Control* control = Find(ref);
  if (bounds) *bounds = control ? control->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

// Null for a window that is not compositing, even if it has a root control; GetRootControl returns
// that one.
HIViewRef HIViewGetRoot(WindowRef ref) {
  Window* window = Find(ref);
  return window && window->root && (window->attributes & kWindowCompositingAttribute) ? window->root->ref : nullptr;
}

// A bad start view or output pointer is paramErr, while a search that finds nothing is
// errControlNotFound and leaves the output alone.
OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* outView) {
  Control* view = Find(start);
  if (!view || !outView) return paramErr;
  const Control* found = FindByID(view, id);
  if (!found) return errControlNotFound;
  *outView = found->ref;
  return noErr;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child) {
  Control *container = Find(parent), *view = Find(child);
  if (!container || !view) return paramErr;
  Adopt(container, view);
  return noErr;
}

OSStatus HIViewGetFrame(HIViewRef ref, HIRect* outFrame) {
  Control* view = Find(ref);
  if (!view || !outFrame) return paramErr;
  // Turns window coordinates into the parent's. In a document window the root's top is -22 and the
  // content view's is 0, so the content view's frame starts at y 22.
  const Rect origin = view->parent ? view->parent->bounds : Rect{0, 0, 0, 0};
  *outFrame = CGRectMake(view->bounds.left - origin.left, view->bounds.top - origin.top, Width(view->bounds),
                         Height(view->bounds));
  return noErr;
}

// Passing false succeeds but does not take back an area already invalidated. A view outside a
// window also succeeds with nothing recorded.
OSStatus HIViewSetNeedsDisplay(HIViewRef ref, bool needsDisplay) {
  Control* view = Find(ref);
  if (!view) return paramErr;
  if (needsDisplay && view->window) Invalidate(view->window, "HIViewSetNeedsDisplay", view->bounds);
  return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef ref, const HIRect* rect, bool needsDisplay) {
  Control* view = Find(ref);
  if (!view || !rect) return paramErr;
  if (!needsDisplay || !view->window) return noErr;
  // The rectangle is relative to the view. In a view at left 30, top 40, a 10 by 10 rectangle at
  // 5,5 becomes left 35, top 45, right 45, bottom 55.
  Rect area = RectOf(*rect);
  area = Rect{int16_t(area.top + view->bounds.top), int16_t(area.left + view->bounds.left),
              int16_t(area.bottom + view->bounds.top), int16_t(area.right + view->bounds.left)};
  Invalidate(view->window, "HIViewSetNeedsDisplayInRect", area);
  return noErr;
}

OSStatus HIViewSetNeedsDisplayInRegion(HIViewRef ref, RgnHandle region, bool needsDisplay) {
  Control* view = Find(ref);
  if (!view || !region) return paramErr;
  if (!needsDisplay || !view->window) return noErr;
  // Works on a copy, because shifting the caller's own region would change it under them.
  RgnHandle moved = NewRgn();
  UnionRgn(moved, region, moved);
  OffsetRgn(moved, view->bounds.left, view->bounds.top);
  Rect area;
  GetRegionBounds(moved, &area);
  // The record keeps just the bounding rectangle, while the exact shape joins the invalid region.
  // That is why this does not go through Invalidate.
  Record("HIViewSetNeedsDisplayInRegion", view->window, area);
  UnionRgn(view->window->invalid, moved, view->window->invalid);
  DisposeRgn(moved);
  return noErr;
}

namespace carbon {

// Switching either way drops what was recorded, so take the entries before switching off.
void RecordInvalidations(bool on) {
  recordingInvalidations = on;
  invalidations.clear();
}

std::vector<Invalidation> TakeInvalidations() {
  std::vector<Invalidation> taken;
  taken.swap(invalidations);
  return taken;
}

// The caller must dispose of the region returned, including the empty one given for an unknown
// window. Taking it empties the window's own, so each area is handed over once.
RgnHandle TakeInvalidRegion(WindowRef ref) {
  RgnHandle region = NewRgn();
  Window* window = Find(ref);
  if (!window) return region;
  UnionRgn(region, window->invalid, region);
  SetEmptyRgn(window->invalid);
  return region;
}

bool HasInvalidRegion(WindowRef ref) {
  Window* window = Find(ref);
  return window && !EmptyRgn(window->invalid);
}

int16_t TitleBarHeight(WindowRef ref) {
  Window* window = Find(ref);
  return window ? TitleBarHeightOf(*window) : 0;
}

std::vector<WindowRef> ListWindows() {
  std::vector<WindowRef> refs;
  for (const Window* window : windows) refs.push_back(window->ref);
  return refs;
}

bool IsValidWindow(WindowRef window) { return Find(window) != nullptr; }

// Zero stands for a handle that finds no window.
uint64_t WindowSerial(WindowRef ref) {
  Window* window = Find(ref);
  return window ? SerialOf(window) : 0;
}

// A reference to the live list, not a copy: later show, hide and dispose calls append to it.
const std::vector<VisibilityCall>& VisibilityCalls() { return visibilityCalls; }

std::vector<ControlRef> ListUserPanes(WindowRef ref) {
  std::vector<ControlRef> panes;
  Window* window = Find(ref);
  if (window && window->root) FindPanes(window->root, panes);
  return panes;
}

// Fails one later call that asks under this exact name; inject twice to fail two. A name that is
// not asked for stays until ClearInjectedFailures.
void InjectFailure(const std::string& call, OSStatus status) { injected.emplace(call, status); }

void ClearInjectedFailures() { injected.clear(); }

// Uses up one failure for the call and reports its status. Without one it returns false and leaves
// the status unset, so callers read it only on true.
bool TakeInjectedFailure(const std::string& call, OSStatus* status) {
  auto found = injected.find(call);
  if (found == injected.end()) return false;
  *status = found->second;
  injected.erase(found);
  return true;
}

}  // namespace carbon

#include "carbon/MacWindows.h"

#include <algorithm>
#include <map>
#include <set>

#include "carbon/EventTargetProbe.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/WindowFailures.h"
#include "carbon/WindowRecorder.h"

const HIViewID kHIViewWindowContentID = {0x77696e64, 1};  // 'wind'

struct OpaqueControlRef {
  WindowRef window = nullptr;
  ControlRef parent = nullptr;
  std::vector<ControlRef> children;
  Rect bounds{0, 0, 0, 0};  // content coordinates of the window
  EventTargetRef target = nullptr;
  HIViewID id{0, 0};
  bool userPane = false;
};

struct OpaqueWindowPtr {
  WindowClass windowClass;
  WindowAttributes attributes;
  std::string title;
  Rect content;  // global
  bool visible = false;
  bool active = false;
  CGrafPtr port = nullptr;
  EventTargetRef target = nullptr;
  ControlRef root = nullptr;  // the root control, or the compositing root view
  RgnHandle invalid = nullptr;
  uint64_t serial = 0;
};

namespace {

std::vector<WindowRef> windows;  // front to back
WindowRef userFocus = nullptr;
// Off unless a test switches it on: an open editor invalidates 24 times a second, and a list no
// one takes would grow without bound.
bool recordingInvalidations = false;
std::vector<carbon::Invalidation> invalidations;
std::multimap<std::string, OSStatus> injected;
std::set<ControlRef> controls;  // not yet disposed of, with their window or alone
uint64_t lastSerial = 0;
std::vector<carbon::VisibilityCall> visibilityCalls;

void NoteVisibility(const char* call, WindowRef window) { visibilityCalls.push_back({call, window->serial}); }

bool Valid(WindowRef window) { return window && std::find(windows.begin(), windows.end(), window) != windows.end(); }

ControlRef NewControl(WindowRef window, const Rect& bounds) {
  auto* control = new OpaqueControlRef;
  controls.insert(control);
  control->bounds = bounds;
  control->target = carbon::CreateEventTarget(window ? window->target : nullptr);
  control->window = window;
  return control;
}

void DisposeTree(ControlRef control) {
  for (ControlRef child : control->children) DisposeTree(child);
  controls.erase(control);
  carbon::DisposeEventTarget(control->target);
  delete control;
}

void SetWindowOf(ControlRef control, WindowRef window) {
  control->window = window;
  carbon::SetEventTargetParent(control->target, window ? window->target : nullptr);
  for (ControlRef child : control->children) SetWindowOf(child, window);
}

void Detach(ControlRef control) {
  if (!control->parent) return;
  auto& siblings = control->parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
  control->parent = nullptr;
}

void Adopt(ControlRef parent, ControlRef child) {
  Detach(child);
  child->parent = parent;
  parent->children.push_back(child);
  SetWindowOf(child, parent->window);
}

void Record(const char* call, WindowRef window, const Rect& area) {
  if (recordingInvalidations) invalidations.push_back(carbon::Invalidation{call, window, area});
}

void Invalidate(WindowRef window, const char* call, const Rect& area) {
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

void FindPanes(ControlRef control, std::vector<ControlRef>& panes) {
  if (control->userPane) panes.push_back(control);
  for (ControlRef child : control->children) FindPanes(child, panes);
}

}  // namespace

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
  if (!contentBounds || !outWindow || Width(*contentBounds) <= 0 || Height(*contentBounds) <= 0) return paramErr;
  if (OSStatus status; carbon::TakeInjectedFailure("CreateNewWindow", &status)) return status;
  auto* window = new OpaqueWindowPtr;
  window->windowClass = windowClass;
  window->attributes = attributes;
  window->content = *contentBounds;
  window->serial = ++lastSerial;
  window->port = carbon::CreatePort(Rect{0, 0, Height(*contentBounds), Width(*contentBounds)});
  carbon::SetPortGlobalOrigin(window->port, Point{contentBounds->top, contentBounds->left});
  window->target = carbon::CreateEventTarget(GetApplicationEventTarget());
  window->invalid = NewRgn();
  if (attributes & kWindowCompositingAttribute) {
    // The root view covers the structure, the content view the content.
    window->root = NewControl(window, Rect{int16_t(-carbon::TitleBarHeight(window)), 0, Height(window->content),
                                           Width(window->content)});
    ControlRef content = NewControl(window, Rect{0, 0, Height(window->content), Width(window->content)});
    content->id = kHIViewWindowContentID;
    Adopt(window->root, content);
  }
  windows.push_back(window);
  *outWindow = window;
  return noErr;
}

void DisposeWindow(WindowRef window) {
  if (!Valid(window)) return;
  NoteVisibility("DisposeWindow", window);
  windows.erase(std::find(windows.begin(), windows.end(), window));
  if (userFocus == window) userFocus = nullptr;
  if (window->root) DisposeTree(window->root);
  GrafPtr current;
  GetPort(&current);
  if (current == window->port) SetPort(nullptr);
  carbon::DisposePort(window->port);
  carbon::DisposeEventTarget(window->target);
  DisposeRgn(window->invalid);
  delete window;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!outAttributes) return paramErr;
  if (OSStatus status; carbon::TakeInjectedFailure("GetWindowAttributes", &status)) return status;
  *outAttributes = window->attributes;
  return noErr;
}

WindowClass GetWindowClassOf(WindowRef window) { return Valid(window) ? window->windowClass : 0; }

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!title) return paramErr;
  std::vector<char> buffer(size_t(CFStringGetLength(title)) * 4 + 1);
  CFStringGetCString(title, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8);
  window->title = buffer.data();
  return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!outTitle) return paramErr;
  *outTitle = CFStringCreateWithCString(kCFAllocatorDefault, window->title.c_str(), kCFStringEncodingUTF8);
  return noErr;
}

CGrafPtr GetWindowPort(WindowRef window) { return Valid(window) ? window->port : nullptr; }

WindowRef GetWindowFromPort(CGrafPtr port) {
  if (!port) return nullptr;
  for (WindowRef window : windows)
    if (window->port == port) return window;
  return nullptr;
}

EventTargetRef GetWindowEventTarget(WindowRef window) { return Valid(window) ? window->target : nullptr; }

void ShowWindow(WindowRef window) {
  if (!Valid(window)) return;
  NoteVisibility("ShowWindow", window);
  // A window coming on screen has all of its content to draw.
  if (!window->visible) Invalidate(window, "ShowWindow", Rect{0, 0, Height(window->content), Width(window->content)});
  window->visible = true;
  // The first window shown with none active becomes the active one, as on a desktop.
  if (std::none_of(windows.begin(), windows.end(), [](WindowRef w) { return w->active; })) window->active = true;
}

void HideWindow(WindowRef window) {
  if (!Valid(window)) return;
  NoteVisibility("HideWindow", window);
  window->visible = false;
  window->active = false;
}

bool IsWindowVisible(WindowRef window) { return Valid(window) && window->visible; }

bool IsWindowActive(WindowRef window) { return Valid(window) && window->active; }

void SelectWindow(WindowRef window) {
  if (!Valid(window)) return;
  BringToFront(window);
  for (WindowRef other : windows) other->active = other == window;
}

void BringToFront(WindowRef window) {
  if (!Valid(window)) return;
  windows.erase(std::find(windows.begin(), windows.end(), window));
  windows.insert(windows.begin(), window);
}

void MoveWindow(WindowRef window, int16_t h, int16_t v, bool front) {
  if (!Valid(window)) return;
  const int16_t width = Width(window->content), height = Height(window->content);
  window->content = Rect{v, h, int16_t(v + height), int16_t(h + width)};
  carbon::SetPortGlobalOrigin(window->port, Point{v, h});
  if (front) BringToFront(window);
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!outBounds) return paramErr;
  if (OSStatus status; carbon::TakeInjectedFailure("GetWindowBounds", &status)) return status;
  const Rect& c = window->content;
  switch (region) {
    case kWindowContentRgn:
      *outBounds = c;
      return noErr;
    case kWindowStructureRgn:
      *outBounds = Rect{int16_t(c.top - carbon::TitleBarHeight(window)), c.left, c.bottom, c.right};
      return noErr;
    case kWindowTitleBarRgn:
      *outBounds = Rect{int16_t(c.top - carbon::TitleBarHeight(window)), c.left, c.top, c.right};
      if (carbon::TitleBarHeight(window) == 0) *outBounds = Rect{0, 0, 0, 0};
      return noErr;
  }
  return paramErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!bounds || region != kWindowContentRgn || Width(*bounds) <= 0 || Height(*bounds) <= 0) return paramErr;
  window->content = *bounds;
  carbon::ResizePort(window->port, Rect{0, 0, Height(*bounds), Width(*bounds)});
  carbon::SetPortGlobalOrigin(window->port, Point{bounds->top, bounds->left});
  if (window->root && (window->attributes & kWindowCompositingAttribute)) {
    window->root->bounds.bottom = Height(*bounds);
    window->root->bounds.right = Width(*bounds);
    for (ControlRef child : window->root->children)
      if (child->id.signature == kHIViewWindowContentID.signature && child->id.id == kHIViewWindowContentID.id)
        child->bounds = Rect{0, 0, Height(*bounds), Width(*bounds)};
  }
  return noErr;
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode region, RgnHandle outRegion) {
  if (!outRegion) return paramErr;
  Rect bounds;
  const OSStatus status = GetWindowBounds(window, region, &bounds);
  if (status == noErr) RectRgn(outRegion, &bounds);
  return status;
}

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!bounds) return paramErr;
  if (OSStatus status; carbon::TakeInjectedFailure("InvalWindowRect", &status)) return status;
  // Local coordinates of the window's port, whose origin may have been moved.
  Rect port;
  GetPortBounds(window->port, &port);
  Invalidate(window, "InvalWindowRect",
             Rect{int16_t(bounds->top - port.top), int16_t(bounds->left - port.left),
                  int16_t(bounds->bottom - port.top), int16_t(bounds->right - port.left)});
  return noErr;
}

OSStatus SetUserFocusWindow(WindowRef window) {
  if (window && !Valid(window)) return errInvalidWindowRef;
  userFocus = window;
  return noErr;
}

WindowRef GetUserFocusWindow() {
  if (userFocus) return userFocus;
  for (WindowRef window : windows)
    if (window->active) return window;
  return nullptr;
}

WindowRef FrontWindow() {
  for (WindowRef window : windows)
    if (window->visible) return window;
  return nullptr;
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32, ControlRef* outControl) {
  if (!bounds || !outControl) return paramErr;
  if (window && !Valid(window)) return errInvalidWindowRef;
  ControlRef pane = NewControl(nullptr, *bounds);
  pane->userPane = true;
  if (window) {
    ControlRef root = nullptr;
    if (GetRootControl(window, &root) != noErr) CreateRootControl(window, &root);
    Adopt(root, pane);
  }
  *outControl = pane;
  return noErr;
}

OSStatus CreateRootControl(WindowRef window, ControlRef* outControl) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  if (window->root) return paramErr;  // a window has one root
  window->root = NewControl(window, Rect{0, 0, Height(window->content), Width(window->content)});
  *outControl = window->root;
  return noErr;
}

OSStatus GetRootControl(WindowRef window, ControlRef* outControl) {
  if (!Valid(window)) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  *outControl = window->root;
  return window->root ? OSStatus(noErr) : OSStatus(errNoRootControl);
}

OSStatus EmbedControl(ControlRef control, ControlRef container) {
  if (!control || !container) return errUnknownControl;
  Adopt(container, control);
  return noErr;
}

void DisposeControl(ControlRef control) {
  if (!controls.count(control)) return;
  if (control->window && control->window->root == control) control->window->root = nullptr;
  Detach(control);
  DisposeTree(control);
}

EventTargetRef GetControlEventTarget(ControlRef control) { return control ? control->target : nullptr; }

WindowRef GetControlOwner(ControlRef control) { return control ? control->window : nullptr; }

void SizeControl(ControlRef control, int16_t width, int16_t height) {
  if (!control) return;
  control->bounds.right = int16_t(control->bounds.left + width);
  control->bounds.bottom = int16_t(control->bounds.top + height);
}

void MoveControl(ControlRef control, int16_t h, int16_t v) {
  if (!control) return;
  control->bounds = Rect{v, h, int16_t(v + Height(control->bounds)), int16_t(h + Width(control->bounds))};
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  if (bounds) *bounds = control ? control->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

HIViewRef HIViewGetRoot(WindowRef window) {
  return Valid(window) && (window->attributes & kWindowCompositingAttribute) ? window->root : nullptr;
}

OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* outView) {
  if (!start || !outView) return paramErr;
  if (start->id.signature == id.signature && start->id.id == id.id) {
    *outView = start;
    return noErr;
  }
  for (ControlRef child : start->children)
    if (HIViewFindByID(child, id, outView) == noErr) return noErr;
  return errControlNotFound;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child) {
  if (!parent || !child) return paramErr;
  Adopt(parent, child);
  return noErr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame) {
  if (!view || !outFrame) return paramErr;
  const Rect origin = view->parent ? view->parent->bounds : Rect{0, 0, 0, 0};
  *outFrame = CGRectMake(view->bounds.left - origin.left, view->bounds.top - origin.top, Width(view->bounds),
                         Height(view->bounds));
  return noErr;
}

OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay) {
  if (!view) return paramErr;
  if (needsDisplay && view->window) Invalidate(view->window, "HIViewSetNeedsDisplay", view->bounds);
  return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, bool needsDisplay) {
  if (!view || !rect) return paramErr;
  if (!needsDisplay || !view->window) return noErr;
  Rect area = RectOf(*rect);
  area = Rect{int16_t(area.top + view->bounds.top), int16_t(area.left + view->bounds.left),
              int16_t(area.bottom + view->bounds.top), int16_t(area.right + view->bounds.left)};
  Invalidate(view->window, "HIViewSetNeedsDisplayInRect", area);
  return noErr;
}

OSStatus HIViewSetNeedsDisplayInRegion(HIViewRef view, RgnHandle region, bool needsDisplay) {
  if (!view || !region) return paramErr;
  if (!needsDisplay || !view->window) return noErr;
  RgnHandle moved = NewRgn();
  UnionRgn(moved, region, moved);
  OffsetRgn(moved, view->bounds.left, view->bounds.top);
  Rect area;
  GetRegionBounds(moved, &area);
  Record("HIViewSetNeedsDisplayInRegion", view->window, area);
  UnionRgn(view->window->invalid, moved, view->window->invalid);
  DisposeRgn(moved);
  return noErr;
}

namespace carbon {

void RecordInvalidations(bool on) {
  recordingInvalidations = on;
  invalidations.clear();
}

std::vector<Invalidation> TakeInvalidations() {
  std::vector<Invalidation> taken;
  taken.swap(invalidations);
  return taken;
}

RgnHandle TakeInvalidRegion(WindowRef window) {
  RgnHandle region = NewRgn();
  if (!Valid(window)) return region;
  UnionRgn(region, window->invalid, region);
  SetEmptyRgn(window->invalid);
  return region;
}

bool HasInvalidRegion(WindowRef window) { return Valid(window) && !EmptyRgn(window->invalid); }

int16_t TitleBarHeight(WindowRef window) {
  if (!window || (window->attributes & kWindowNoTitleBarAttribute)) return 0;
  switch (window->windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
      return 22;
    case kFloatingWindowClass:
      return 16;
  }
  return 0;
}

std::vector<WindowRef> ListWindows() { return windows; }

bool IsValidWindow(WindowRef window) { return Valid(window); }

uint64_t WindowSerial(WindowRef window) { return Valid(window) ? window->serial : 0; }

const std::vector<VisibilityCall>& VisibilityCalls() { return visibilityCalls; }

std::vector<ControlRef> ListUserPanes(WindowRef window) {
  std::vector<ControlRef> panes;
  if (Valid(window) && window->root) FindPanes(window->root, panes);
  return panes;
}

void InjectFailure(const std::string& call, OSStatus status) { injected.emplace(call, status); }

void ClearInjectedFailures() { injected.clear(); }

bool TakeInjectedFailure(const std::string& call, OSStatus* status) {
  auto found = injected.find(call);
  if (found == injected.end()) return false;
  *status = found->second;
  injected.erase(found);
  return true;
}

}  // namespace carbon

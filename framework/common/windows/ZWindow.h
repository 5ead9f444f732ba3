// ZWindow: the framework's window, built from the XML element of its window type. It owns the top
// of a view tree (the root view, named after the window and anchored on all four sides), the
// drawing context every view of the tree draws with, one timer for animation and for the timers
// its views start (tooltips), the keyboard focus order, the animated and idle views, and its
// message hooks.
//
// Messages. HandleZMessage first runs the hooks registered for the message's id (on a copy of the
// hook table, so hooks may change the table), then handles the message: mouse messages go to the
// root view, or as new messages in its own coordinates to the view that tracks the mouse; text
// input to the focus view; size, move, close, quit and timer messages are the window's own;
// document messages retitle the window and go down the tree; ids without a case go to the
// application.
//
// Ownership. The window owns its root view, its timer and its drawing-context reference. It does
// not own the views in its lists nor its tracking, mouse and focus views: a view leaves all of
// them when it is detached or destroyed. The document is a plain pointer.
//
// The Carbon window. CreateSysWindow makes one (class 6, or 5 for a tool window, hidden until
// Show) or adopts a host's, puts a user pane over the content, and installs EventHandlerProc for
// the window and the pane; events become messages handed to the window, the application or its
// command manager at once. A window disposes of, moves and shows only a Carbon window it made, and
// only when it is not a child window; a host's window is never touched. Until a Carbon window is
// bound the window draws nowhere: InvalidateRect only counts, Show attaches the views, and Hide,
// SetTitle, SetCursor and SendDrawContentEvent do nothing.
//
// Every callback entered from Carbon catches every exception: a ZException is reported and the
// event passed on (eventNotHandledErr); anything else is passed on unreported; a timer tick drops
// whatever it raises.
//
// Locks. The lists are ZLockedLists named "window managers", "idle view list", "navigable view
// list", "" (animated views) and "docchange list"; AnimateViews and FocusNextView hold theirs while
// they call into views, so Animate must not add or remove animated views and SetFocus must not
// add navigable views.
//
// Thread rule: the thread that runs the window's events, for every operation.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ZHandler.h"
#include "ZLockedList.h"
#include "ZMessageHook.h"
#include "ZPoint.h"
#include "ZRect.h"
#include "ZString.h"
#include "ZSystemVersion.h"
#include "carbon/CarbonEvents.h"
#include "carbon/CarbonEventTargets.h"
#include "carbon/Drag.h"
#include "carbon/MacWindows.h"

namespace tarvo {

class ZDocument;
class ZDocumentMap;
class ZDrawingContext;
class ZMenu;
class ZTimer;
class ZView;
class ZWindowManager;
class ZXMLElement;

class ZWindow : public ZHandler {
 public:
  enum : int32_t { kTitleTitle = 0, kTitleAppDoc = 1, kTitleDoc = 2, kTitleApp = 3 };
  enum : int32_t { kCloseApp = 0, kCloseDoc = 1, kCloseHide = 2 };
  enum : int32_t { kDefaultAnimationRate = 15 };  // frames per second
  enum : int { kArrowCursor = 1005 };

  // Reads the window element (its tag is not looked at) and builds the root view and its subviews
  // through the class registry of `looper`'s application. Raises ZException -1 when the element
  // has no `rect`, and passes on what building the subviews raises; no window is made then.
  ZWindow(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // Sends an attached view tree "ZDETACHED", so that no view kept alive elsewhere points to the
  // window any more; releases the root view while the lists and the timer still exist, then
  // stops the animation timer.
  ~ZWindow() override;

  // --- Operations subclasses override, in the order of the window's table of operations.
  const char* GetClassName() override;  // "ZWindowClass"
  // Hooks, then the dispatch by id. Raises ZException -1 for an item the window must read and does
  // not find; the hooks have run then, and nothing else of the message.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  virtual ZString GetClassNameString();
  virtual void DetachSysWindow();
  // Runs after the view tree has been sent "ZATTACHED", and on "ZREADY".
  virtual void OnAttached();
  virtual bool IsAttached();  // the views have been attached
  virtual void OnShow();
  virtual void EmptyHook();
  virtual void Idle();
  // True stops a timer message at the window; false here.
  virtual bool HandleTimer(EventLoopTimerRef timer);
  virtual bool CanQuit();
  // Attaches the views the first time, then OnShow.
  virtual void Show();
  virtual void Hide();
  virtual bool IsVisible();
  // A Quartz context on the drawing context's port for one paint; answers the port.
  virtual CGrafPtr BeginDrawing(const ZRect* update);
  virtual void EndDrawing(const ZRect* update);
  // Counts the request (DrawRect reads the count) and has the platform window redraw `rect`.
  virtual void InvalidateRect(const ZRect& rect);
  // Paints the view tree for `update` (window coordinates) into the drawing context.
  virtual void Draw(const ZRect& update);
  virtual bool AddIdleView(ZView* view);
  virtual void RemoveIdleView(ZView* view);  // every occurrence
  virtual bool WantsIdleViews();
  // After the hooks already registered for that id; the same hook may be added twice.
  virtual void AddMessageHook(int what, boost::shared_ptr<ZMessageHook> hook);
  // Every entry of that id whose hook is this object.
  virtual void RemoveMessageHook(int what, boost::shared_ptr<ZMessageHook> hook);
  // Animate on every animated view, in order, under the list's lock.
  virtual void AnimateViews();
  // The next animation tick applies a rate above 0; 0 or less is ignored.
  virtual void SetAnimationRate(int framesPerSecond);
  virtual int GetAnimationRate();  // the rate in force, not a pending one
  // The (class, kind) list a host-bound window installs; none here.
  virtual const std::vector<EventTypeSpec>& BuildEventTypeList(bool full);
  // Makes the Carbon window, or adopts `hostWindow` when given; a failing Carbon call ends it
  // there, leaving the window as far as it got. `parent` is not used here.
  virtual void CreateSysWindow(ZWindow* parent, WindowRef hostWindow);
  // The six handlers of EventHandlerProc, by event class; each answers the Carbon status.
  virtual OSStatus HandleWindowEvent(EventHandlerCallRef next, EventRef event, void* data);
  virtual OSStatus HandleMouseEvent(EventHandlerCallRef next, EventRef event, void* data);
  virtual OSStatus HandleCommandEvent(EventHandlerCallRef next, EventRef event, void* data);
  virtual OSStatus HandleKeyboardEvent(EventHandlerCallRef next, EventRef event, void* data);
  virtual OSStatus HandleMenuEvent(EventHandlerCallRef next, EventRef event, void* data);
  virtual OSStatus HandleControlEvent(EventHandlerCallRef next, EventRef event, void* data);
  // A global QuickDraw point in the root view's coordinates; the status of GetWindowBounds.
  virtual OSStatus GlobalToLocal(const Point* global, ZPoint& local);
  // Not available on this platform: each raises ZException -2.
  virtual void CascadeChildWindows();
  virtual void EndDrag();
  virtual void Minimize();
  virtual void MoveDrag();
  virtual void Restore();
  virtual void TileChildWindows(bool horizontal);
  // The window a dialog made by the window manager's LoadWindow was opened from; nothing here.
  virtual void SetCommandWindow(ZWindow* commandWindow);

  // --- Drops. A drop-target window whose Carbon window was made here accepts files dragged onto
  // it and opens them through the application's ZFileDocumentManager. Only a drag's first item
  // counts: it must carry 'hfs ' (a file) or 'phfs' (a promised file); a drag from the window
  // itself is refused. The cursor shows the answer while the drag is over the window.
  //
  // Installs the two callbacks for the Carbon window once; a second call does nothing.
  virtual void InstallDragHandlers();
  virtual void RemoveDragHandlers();
  // Enter: runs the acceptance test and shows the copy cursor (accepted) or the not-allowed one;
  // an error of the test leaves the cursor alone. Leave: hides the highlight of an accepted drag
  // and shows the arrow. Always noErr.
  virtual OSErr DragTrackingHandler(DragTrackingMessage message, WindowRef window, void* data, DragRef drag);
  // Opens the first item's file: an 'hfs ' file through OpenDroppedFile, a promised one through
  // OpenFile (for a promise other than 'rWm1' the sender creates it on the desktop first).
  // userCanceledErr for a drag not accepted, a file the document manager does not take, or an
  // application without a ZFileDocumentManager; another failure is the failing call's status.
  virtual OSErr DragReceiveHandler(WindowRef window, void* data, DragRef drag);
  // noErr, with the drag marked accepted when its first item carries 'hfs ' or 'phfs'; the status
  // of a failing call, or userCanceledErr for a drag from this window, clears the mark.
  virtual OSErr IsDragAcceptable(DragRef drag);
  // Tells the drag's sender to create promised files in the folder (volume, directory id).
  virtual OSErr SetDragDropLocation(DragRef drag, FSVolumeRefNum volume, SInt32 directory);

  // The Drag Manager's callbacks; user data: the window. Null user data answers noErr.
  static OSErr DragTrackingTrampoline(DragTrackingMessage message, WindowRef window, void* data, DragRef drag);
  static OSErr DragReceiveTrampoline(WindowRef window, void* data, DragRef drag);
  bool IsDragAccepted() const { return dragAccepted; }
  bool HasDragHandlers() const { return dragTrackingHandler != nullptr; }

  // --- Views.
  // Sends the root view "ZATTACHED" and runs OnAttached, once.
  void AttachViews();
  // The root view when its name is `name`, else the first descendant so named.
  bool FindView(boost::shared_ptr<ZView>& view, const char* name);
  boost::shared_ptr<ZView> GetRootView() const { return rootView; }
  // The paint the platform asks for: every view is repainted when `update` covers the whole root
  // view or when the window asked for no redraw since the last paint; otherwise only the views
  // that invalidated themselves. Then Draw.
  void DrawRect(const ZRect& update);
  // Has the whole content redrawn and marks every view for it.
  void InvalidateAll();
  // Drops the focus from the focus view (SetFocus false, Invalidate unless animated) and records
  // the new one (Invalidate unless null or animated); it does not call the new view's SetFocus.
  void SetFocusView(ZView* view);
  ZView* GetFocusView() const { return focusView; }
  void AddNavigableView(ZView* view);  // appended; no duplicate test
  // Gives the focus to the next visible navigable view after the focus view, wrapping round.
  void FocusNextView();
  // Starts the animation timer with the first view (unless the rate is 0) and passes the view the
  // rate in force.
  void AddAnimatedView(ZView* view);
  // Every occurrence; the timer stops with the last view.
  void RemoveAnimatedView(ZView* view);
  // The view leaves the navigable, idle and animated lists and stops being the focus, mouse or
  // tracking view; a tracking view's open edit gesture is ended. Views call it when detached or
  // destroyed, so nothing of the window reaches them afterwards.
  void ForgetView(ZView* view);
  ZView* GetMouseView() const { return mouseView; }
  void SetMouseView(ZView* view) { mouseView = view; }
  ZView* GetTrackingView() const { return trackingView; }
  bool IsTrackingView(ZView* view) const { return trackingView == view; }
  // on: records the view as tracking view when `capture` (nothing when it already is one) and,
  // in a plug-in, begins the edit gesture of its element; off: clears it when `capture` (nothing
  // without a tracking view) and ends the gesture.
  void SetTrackingView(bool on, ZView* view, bool capture);
  int CountNavigableViews() const { return navigableViews.Count(); }
  int CountAnimatedViews() const { return animatedViews.Count(); }
  int CountIdleViews() const { return idleViews.Count(); }

  // --- Title and document.
  // Composes the title from the application's title and the document's string by the title
  // style; a null document keeps the present title.
  void UpdateTitle(ZDocument* document);
  void SetDocument(ZDocument* newDocument) { document = newDocument; }
  ZDocument* GetDocument() const { return document; }
  ZString GetTitle() const { return title; }
  void SetTitle(const char* text);

  // --- Platform.
  // A repeating timer of `microseconds` whose ticks arrive as "ZTIMER" with "TimerID"; null when
  // it cannot be started.
  EventLoopTimerRef StartTimer(uint64_t microseconds);
  void StopTimer(EventLoopTimerRef timer);
  EventLoopTimerRef GetAnimationTimer() const { return animationTimer; }
  boost::shared_ptr<ZDrawingContext> GetDrawingContext() const { return drawingContext; }
  ZPoint GetGlobalOrigin();  // of the content; (0, 0) without a platform window
  void SetCursor(int cursorId);
  OSStatus SendDrawContentEvent();
  int32_t GetInvalidationCount() const { return invalidationCount; }
  // The content's new size; the root view follows (SetSize), telling its subviews.
  void SetSize(int32_t width, int32_t height);
  // Nothing: the window manager calls it before it shows or hides tool windows.
  void Activate(bool active) {}

  // --- Window managers nested in this window (owned), in order; read without the list's lock.
  int CountWindowManagers() const { return windowManagers.Count(); }
  ZWindowManager* GetWindowManagerAt(int index) const { return windowManagers.GetAt(index); }
  // One new manager per `windowmanager` child, each with this window as its parent window; another
  // tag than `windowmanagers` adds nothing.
  void AddWindowManagers(boost::shared_ptr<ZXMLElement> xml);

  // --- The document maps of `documentchange` (owned), which the window manager consults when the
  // current document changes; read without the list's lock.
  int CountDocumentMaps() const { return documentMaps.Count(); }
  ZDocumentMap* GetDocumentMapAt(int index) const { return documentMaps.GetAt(index); }
  // One map per `documenttype` child; another tag than `documentchange` adds nothing.
  void AddDocumentTypes(boost::shared_ptr<ZXMLElement> xml);

  // --- What the XML described.
  ZRect GetClientRect() const { return ZRect(0, 0, rect.width, rect.height); }
  // Content position in global coordinates and size.
  int32_t GetLeft() const { return rect.left; }
  int32_t GetTop() const { return rect.top; }
  int32_t GetWidth() const { return rect.width; }
  int32_t GetHeight() const { return rect.height; }
  int32_t GetXMLWidth() const { return xmlWidth; }
  int32_t GetXMLHeight() const { return xmlHeight; }
  bool IsChild() const { return child; }
  bool IsTool() const { return tool; }
  bool IsMDIFrame() const { return mdiFrame; }
  bool IsMDIChild() const { return mdiChild; }
  bool IsResizable() const { return resizable; }
  bool IsDropTarget() const { return dropTarget; }
  int32_t GetTitleStyle() const { return titleStyle; }
  int32_t GetCloseStyle() const { return closeStyle; }

  // --- The Carbon binding.
  WindowRef GetSysWindow() const { return sysWindow; }
  bool IsCompositing() const { return compositing; }
  ControlRef GetContentPane() const { return contentPane; }
  EventHandlerRef GetWindowEventHandler() const { return windowEventHandler; }
  int GetEventTypeCount() const { return int(eventTypes.size()); }
  // True when the Carbon window is a host's: it is never moved, shown or disposed of here.
  bool IsSysWindowAdopted() const { return sysWindowAdopted; }

  // The procedure of every Carbon handler of the window and its pane (user data: the window).
  // Mouse events pass on while the Carbon window is inactive, and every event while the window
  // has no window event handler.
  static OSStatus EventHandlerProc(EventHandlerCallRef next, EventRef event, void* window);
  // The procedure of the window's timer: hands the window "ZTIMER" and drops whatever it raises,
  // so one failing tick never stops a timer.
  static void TimerProc(EventLoopTimerRef timer, void* window);

 protected:
  void SetViewsAttached(bool on) { viewsAttached = on; }
  // What every InvalidateRect does first, for a window that invalidates its own way: DrawRect
  // then knows the paint was asked for and repaints only the views marked for it.
  void CountInvalidation() { ++invalidationCount; }
  // Replaces the drawing context and hands it to the whole tree.
  void SetWindowDrawingContext(boost::shared_ptr<ZDrawingContext> context);
  // Sends the window a new mouse message with its point and modifiers.
  void SendMouseMessage(int what, const char* pointName, ZPoint point, uint32_t mouseMods);

  WindowRef sysWindow = nullptr;  // made here or a host's (sysWindowAdopted)
  bool sysWindowAdopted = false;
  bool compositing = false;
  ControlRef contentPane = nullptr;  // the pane made here, or a host's control
  bool ownsContentPane = false;      // made by CreateSysWindow
  EventHandlerUPP eventHandlerProc = nullptr;
  EventHandlerRef windowEventHandler = nullptr;  // null: EventHandlerProc passes every event on
  DragTrackingHandlerUPP dragTrackingHandler = nullptr;  // set while the drag callbacks are installed
  DragReceiveHandlerUPP dragReceiveHandler = nullptr;
  bool dragAccepted = false;  // the drag now over the window passed the acceptance test
  std::vector<EventTypeSpec> eventTypes;
  // Asked once, at the first invalidation of a compositing window, which path it takes.
  ZSystemVersion systemVersion;

 private:
  struct Frame {
    int32_t left, top, width, height;
  };
  typedef std::multimap<int, boost::shared_ptr<ZMessageHook>> HookTable;

  void HandleMouseDown(boost::shared_ptr<ZMessage> message);
  void HandleMouseUp(boost::shared_ptr<ZMessage> message);
  ZPoint ToTrackingView(ZPoint point) const;  // a root-view point in the tracking view's bounds
  void HandleMouseMoved(boost::shared_ptr<ZMessage> message);
  void HandleSized(boost::shared_ptr<ZMessage> message);
  void HandleClose();
  void HandleTimerMessage(boost::shared_ptr<ZMessage> message);
  void HandleDocument(boost::shared_ptr<ZMessage> message);
  void PassToWindowManager(int what);
  void ReportGesture(bool begin, ZView* view);
  // Deletes the window managers and the document maps the window owns.
  void DeleteOwnedLists();

  ZString title;
  Frame rect;  // content position (global) and size
  int32_t xmlWidth;
  int32_t xmlHeight;
  boost::shared_ptr<ZMenu> menuBar;
  boost::shared_ptr<ZDrawingContext> drawingContext;
  boost::shared_ptr<ZView> rootView;
  ZView* trackingView;  // not owned
  ZView* mouseView;     // not owned
  ZView* focusView;     // not owned
  bool viewsAttached;
  bool child;  // the platform window is not moved, shown or disposed of by this window
  EventLoopTimerRef animationTimer;  // null when none runs
  int32_t invalidationCount;         // InvalidateRect calls since the last DrawRect
  ZLockedList<std::unique_ptr<ZWindowManager>> windowManagers;
  ZLockedList<ZView*> idleViews;
  ZLockedList<ZView*> navigableViews;
  ZLockedList<ZView*> animatedViews;
  ZLockedList<std::unique_ptr<ZDocumentMap>> documentMaps;
  bool mdiFrame;
  bool mdiChild;
  bool tool;
  bool resizable;
  bool dropTarget;
  int32_t titleStyle;
  int32_t closeStyle;
  ZDocument* document;  // not owned
  int32_t animationRate;           // frames per second in force
  int32_t requestedAnimationRate;  // applied at the next animation tick
  HookTable messageHooks;
  std::unique_ptr<ZTimer> timer;
};

}  // namespace tarvo

// ZView: one rectangle of a window's tree of views, and the base class of every view and control.
//
// Geometry. The frame places the view in its parent's bounds coordinates (the root view's frame
// is in window coordinates); the bounds are the view's own coordinate space, (0, 0, width,
// height) unless scrolled; the window offset, added to a point in the view's own coordinates,
// gives the point in window coordinates. Pixels, y downwards; a rectangle's right and bottom
// edges are inside it for every hit test.
//
// Ownership. A view owns its subviews (shared pointers, in drawing order: the last visible child
// under a point is the topmost), its font reference and the background bitmap it holds (a shared
// pointer: a bitmap lent by its caller stays the caller's, one loaded from the view XML goes with
// the view). It shares the window's drawing context and its bound element. Parent and window
// are plain pointers and never owned; the document is bound weakly (ZElementBinding), so a
// document that goes before the view leaves it without one instead of with a dangling pointer. Whoever makes a view holds it by shared pointer:
// the window its root view, a parent its subviews.
//
// Messages. Views are handed messages synchronously, by direct calls of HandleZMessage: the
// window hands mouse, timer, size and document messages to its root view, which routes them down
// the tree; only the element notices ("ZATTACHEDTOELEMENT", "ZELEMENTCHANGED") come through the
// application's looper. A view learns its window from "ZATTACHED" and forgets it on
// "ZDETACHED"; on leaving, and when destroyed while attached, it also leaves every list of its
// window (focus order, idle and animated views), stops its tooltip timer and stops being the
// window's focus, tracking or mouse view, so nothing of the window reaches it afterwards.
//
// Locks. Each view has a "childviewlock" that the hit tests, the name search and the hand-down
// of the drawing context hold while they walk its subviews (parent before child, each level its
// own). Building, changing, broadcasting, drawing and destroying the tree take no lock.
//
// Thread rule: the thread that runs the window's events, for every operation.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZColor.h"
#include "ZElementBinding.h"
#include "ZHandler.h"
#include "ZMessage.h"
#include "ZNamedElement.h"
#include "ZPoint.h"
#include "ZRect.h"
#include "ZSemaphore.h"
#include "ZString.h"
#include "carbon/CarbonEvents.h"

namespace tarvo {

class ZBitmap;
class ZDocument;
class ZDrawingContext;
class ZElement;
class ZFont;
class ZLooper;
class ZPath;
class ZShape;
class ZViewDrawHook;
class ZWindow;
class ZXMLElement;

class ZView : public ZHandler {
 public:
  // Flag word bits.
  enum : uint32_t { kNavigable = 1 };  // joins the window's keyboard focus order when attached
  // Placement across a box's axis.
  enum : int32_t { kAlignCenter = 0, kAlignBegin = 1, kAlignEnd = 2, kAlignStretch = 3 };
  // Edges that follow the parent when it is resized.
  enum : uint32_t { kAnchorLeft = 1, kAnchorRight = 2, kAnchorTop = 4, kAnchorBottom = 8, kAnchorAll = 15 };
  enum : int32_t {
    kBackgroundOrigin = 0,
    kBackgroundCenter = 1,
    kBackgroundStretch = 2,
    kBackgroundStretchWidth = 3,
    kBackgroundStretchHeight = 4,
    kBackgroundTile = 5
  };
  // Frame decorations; kFrameOutline has no XML word and is set only from code.
  enum : int32_t { kFrameOff = 0, kFrameRect = 1, kFrameRounded = 2, kFrameDebug = 3, kFrameOutline = 4 };
  // Rest time of the mouse before a tooltip shows.
  static constexpr uint64_t kTooltipDelayMicroseconds = 1000000;

  // Frame and bounds (0, 0, 1, 1).
  ZView(const char* name, ZLooper* looper, uint32_t flags);
  // Bounds (0, 0, frame width, frame height).
  ZView(const char* name, const ZRect& frame, ZLooper* looper, uint32_t flags);
  // Reads a `view` element (its class's own additions are read by the class). The subviews it
  // describes are built through the class registry of `looper`'s application and added; an
  // unregistered class, or a `view` without "class", raises the registry's ZException -1 and no
  // view is made.
  ZView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // Stops observing its document and element; releases its subviews without telling them; when
  // still attached, leaves its window's lists as on "ZDETACHED".
  ~ZView() override;

  // --- Operations subclasses override, in the order of the view's table of operations.
  const char* GetClassName() override;  // "ZViewClass"
  // The `view` element with "class", "name", "flex", "align" and "fill".
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // Appends the children: element, constraint, rect, scale, font, colours, bitmap, frame and the
  // subviews, each written by its own class. Tooltips, the animated and navigable flags, the pen
  // width, the shader name and a scrolled bounds origin are not written; a subview's writer may
  // raise, which ends the write.
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  // The view's message switch; ids it has no case for are ignored. Raises ZException -1 for a
  // required item that is missing, after the steps before its lookup have run.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  // The registered class name, written as "class".
  virtual ZString GetClassNameString();
  virtual void ElementChanged(ZElementId element);
  // Stops observing the bound element, which stays bound.
  virtual void DetachFromElement();
  virtual void AttachedToWindow();
  virtual void DetachedFromWindow();
  virtual void DocumentChanged();
  virtual void DocumentClosed();
  virtual void ElementAttached();
  virtual void Shown();
  virtual void Hidden();
  // Paints the view and its subtree for `update` (in the parent's bounds coordinates): clipped
  // to the part of the frame it touches, less what opaque subviews cover, the background, the
  // content when marked dirty, the subviews, the draw hooks and the overlay. The root view flips
  // the context's origin first. Invisible or empty views paint nothing, not even subviews.
  virtual void DrawTree(const ZRect& update);
  // Content, in bounds coordinates; `rect` bounds what needs painting.
  virtual void Draw(const ZRect& rect);
  // Drawn after the subviews and hooks, clipped only by the ancestors.
  virtual void DrawOverlay(const ZRect& rect);
  // The background bitmap by its style (a shader is rendered into one the first time), or the
  // background colour, then the frame decoration; a frame style of rect, rounded or debug leaves
  // the view's pen and brush at the frame's colours.
  virtual void DrawBackground(const ZRect& rect);
  virtual void MouseDoubleClick(ZPoint point);
  virtual void MouseDown(ZPoint point, uint32_t modifiers);
  virtual void MouseUp(ZPoint point, uint32_t modifiers);
  virtual void MouseMoved(ZPoint point, uint32_t modifiers);
  virtual void MouseEntered(ZPoint point);
  virtual void MouseLeft();
  virtual void MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta);
  virtual void SpareViewHookA();  // empty; nothing calls or overrides it
  // True ends a "ZTIMER" at this view: neither its tooltip nor its subviews see it.
  virtual bool HandleTimer(EventLoopTimerRef timer);
  virtual void Layout();
  virtual void PositionChanged();
  virtual void ChildResized();
  virtual void SpareViewHookB();  // empty; nothing calls or overrides it
  virtual void Animate();
  // Passes the rate (frames per second) to every subview.
  virtual void SetUpdateRate(float framesPerSecond);
  virtual ZString GetShaderName();
  virtual bool WantsMouseDownAt(ZPoint point);
  // The deepest view under `point` (bounds coordinates); where subviews overlap the first in list
  // order wins. False when the point is outside the bounds.
  virtual bool FindViewAt(ZView*& found, ZPoint point);
  virtual boost::shared_ptr<ZElement> GetElement();
  // Marks the view for redrawing and asks the window to redraw its rectangle (clipped to the
  // parent's); nothing while detached or hidden.
  virtual void Invalidate();
  // The same for `rect` in bounds coordinates, not clipped to the view itself.
  virtual void InvalidateRect(ZRect rect);
  virtual void SetBoundsOrigin(int32_t x, int32_t y);
  virtual ZPoint GetBoundsOrigin();
  // True gives the view the window's keyboard focus (when attached); false does nothing here.
  virtual void SetFocus(bool take);
  virtual ZString GetTooltipText(ZPoint point, bool extended);
  virtual ZRect GetBounds();
  // The area the view paints completely, in bounds coordinates: empty for a plain view.
  virtual ZShape GetOpaqueShape();
  virtual int32_t GetMinWidth();
  virtual int32_t GetMaxWidth();
  virtual int32_t GetMinHeight();
  virtual int32_t GetMaxHeight();
  // The constraint, alignment and frame setters store only: no redraw, no layout.
  virtual void SetMinWidth(int32_t width);
  virtual void SetMinHeight(int32_t height);
  virtual void SetMaxWidth(int32_t width);
  virtual void SetMaxHeight(int32_t height);
  virtual int32_t GetFrameStyle();
  virtual void SetFrameStyle(int32_t style);
  virtual void SetFrameRadius(int32_t radius);
  virtual void SetFrameWidth(int32_t width);
  virtual void SetFrameStrokeColor(ZColor color);
  virtual void SetFrameFillColor(ZColor color);
  virtual int32_t GetFrameRadius();
  virtual int32_t GetFrameWidth();
  virtual ZColor GetFrameStrokeColor();
  virtual ZColor GetFrameFillColor();
  // Store, then Invalidate.
  virtual void SetHorizontalScale(float scale);
  virtual void SetVerticalScale(float scale);
  virtual float GetHorizontalScale();
  virtual float GetVerticalScale();
  virtual void SetAlign(int32_t align);
  // Appends (the same hook may come twice), then Invalidate.
  virtual void AddDrawHook(boost::shared_ptr<ZViewDrawHook> hook);
  // Removes every entry of the hook; Invalidate when one was removed.
  virtual void RemoveDrawHook(boost::shared_ptr<ZViewDrawHook> hook);
  virtual bool HasTooltip();

  // --- The subview tree.
  // Adds a view that has no parent (one with a parent, this view included, is left alone),
  // first or last; hands it this view's drawing context, then, at once, "ZATTACHED" when this
  // view is attached and "ZDOCUMENTNEW" when this view has a document and it has none.
  void AddSubview(boost::shared_ptr<ZView> view, bool insertFirst);
  // Takes a subview out (a view of another parent is left alone). When this view is attached the
  // view is sent "ZDETACHED" and loses its drawing context. It keeps its document and element.
  void RemoveSubview(boost::shared_ptr<ZView> view);
  // One view per `view` child, made by the application's class registry from its "class" and
  // added last; a class whose creator makes nothing gives a label showing the class name. The
  // views added before a failing one stay.
  void AddSubviewsFromXML(boost::shared_ptr<ZXMLElement> subviews);
  // Calls every subview's HandleZMessage with this same message, first to last.
  void BroadcastMessage(boost::shared_ptr<ZMessage> message);
  void BroadcastNewMessage(int what);
  bool GetSubview(boost::shared_ptr<ZView>& view, int index);  // false (view unchanged) out of range
  int CountSubviews();
  bool IndexOfSubview(ZView* view, int& index);
  // Depth first through the descendants by object name; never this view itself.
  bool FindSubviewByName(boost::shared_ptr<ZView>& view, const char* name);
  // The last visible subview whose frame holds `point` (this view's bounds coordinates).
  bool FindChildAt(boost::shared_ptr<ZView>& child, ZPoint point);
  // The first view of the subtree, in pre-order, whose WantsMouseDownAt answers true.
  ZView* FindMouseDownTarget(ZPoint point);

  void Show();
  void Hide();

  // --- Element, focus, tracking, tooltip.
  // Observes the new element (unless animated) after releasing the old one; ElementAttached.
  void SetElement(boost::shared_ptr<ZElement> element);
  // Stops this view observing `element` and empties the pointer; nothing for an empty pointer.
  // For the extra elements a view observes besides its bound one (ObserveElement); when it is the
  // bound element, that one is no longer observed but stays bound.
  void ReleaseElement(boost::shared_ptr<ZElement>& element);
  // `on` sets the tracking flag; when attached the window records (with `capture`) or clears the
  // tracking view and reports the edit gesture of the view's element to a plug-in host.
  void SetMouseTracking(bool on, bool capture);
  void SetCursor(int cursorId);
  bool IsFocused();
  void RedrawNow();
  // Reads "DrawRect" and paints the tree for it; ZException -1 without it.
  void DrawFromMessage(boost::shared_ptr<ZMessage> message);
  void ShowTooltip(ZRect rect, ZString text, ZString extra);
  void RestartTooltipTimer(ZPoint point);

  // --- Geometry.
  // Window offset := parent's offset (or 0) + frame origin - bounds origin; then PositionChanged.
  void UpdateWindowOffset();
  // Keeps the size; an attached, parented view and its subtree recompute their window offsets.
  void MoveTo(ZPoint point);
  // Resizes frame and bounds, records the margins (when anchored and parented), sends the
  // subviews "ZRESIZE" with the new frame and lays out, even when the size is unchanged.
  void SetSize(int32_t width, int32_t height);
  // One dimension, without message, margins or layout.
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  ZRect GetWindowRect();  // the frame's size at the window offset

  // --- Drawing state.
  // Down the whole subtree, each view under its child lock.
  void SetDrawingContext(boost::shared_ptr<ZDrawingContext> context);
  boost::shared_ptr<ZDrawingContext> GetDrawingContext() const { return drawingContext; }
  // Sets the redraw flag of every descendant, not this view's own.
  void MarkSubviewsDirty();
  // Removes from `region` (bounds coordinates) the opaque shape of every subview, visible or not.
  void SubtractOpaqueSubviews(ZShape& region);
  // Repaints `bitmap` at (0, 0) of `painter` clipped to each dirty, visible, see-through
  // descendant of `view` (not below it), whose frame is moved by (dx, dy) plus the frame origins
  // of the views passed on the way. Background views call it as (this, this, 0, 0, bitmap).
  void DrawBackgroundUnderDirtySubviews(ZView* painter, ZView* view, int32_t dx, int32_t dy, ZBitmap* bitmap);
  // Adds the view to, or removes it from, the window's animated views when the flag changes.
  void SetAnimated(bool on);
  bool NeedsRedraw() const { return needsRedraw; }
  void SetFont(boost::shared_ptr<ZFont> newFont) { font = newFont; }
  boost::shared_ptr<ZFont> GetFont() const { return font; }
  void SetBackgroundColor(ZColor color) { backgroundColor = color; }

  // --- Drawing with the view's pen (colour and width), brush and font, in bounds coordinates.
  // Each sets what it uses on the shared context first, so nothing depends on the view drawn
  // before. Pen, brush and width are the view's own: what a drawing step sets stays on the view
  // for the steps and paints after it. Measuring sets the context's font and leaves it so.
  int32_t MeasureTextWidth(const ZString& text);
  int32_t MeasureTextHeight(const ZString& text);
  // The flag is handed to the context, which does not use it; alignment as ZTextAlignment.
  void DrawText(const ZString& text, const ZRect& rect, bool unused, int32_t alignment, bool wrap);
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // pen
  void DrawLine(ZPoint a, ZPoint b);                               // pen
  void FrameRect(const ZRect& rect);                                // pen
  void FillRect(const ZRect& rect);                                 // brush
  void InvertRect(const ZRect& rect);                               // raises ZException -2
  void DrawBitmap(ZBitmap* bitmap, int32_t x, int32_t y);
  void DrawBitmapAtPoint(ZBitmap* bitmap, ZPoint point);
  void DrawBitmapAtPoint(const boost::shared_ptr<ZBitmap>& bitmap, ZPoint point);
  void DrawBitmapRect(ZBitmap* bitmap, const ZRect& source, const ZRect& destination);
  void BeginPath();
  void PathMoveTo(ZPoint point);
  void PathLineTo(ZPoint from, ZPoint to);  // from the current point; `from` is not used
  void AddPath(const ZPath& path);
  void AddArc(ZPoint centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees);
  void ClosePath();
  void StrokePath();  // pen
  void FillPath();    // brush, even-odd
  void Translate(ZPoint by);
  void RotateAbout(ZPoint centre, float degrees);
  void SetAntialias(bool on);
  void SetLineCap(bool round, bool roundToo);  // round caps when either is set, else butt
  void SetTextTruncation(bool truncate);
  void SetContextFlag(bool flag);  // no effect

  // --- Plain accessors: none redraws or lays out.
  ZRect GetFrame() const { return frame; }
  ZRect GetBoundsRect() const { return bounds; }
  void SetBoundsRect(const ZRect& rect) { bounds = rect; }
  ZPoint GetPosition() const { return ZPoint(frame.left, frame.top); }
  ZPoint GetWindowOffset() const { return windowOffset; }
  int32_t GetWidth() const { return frame.right - frame.left; }
  int32_t GetHeight() const { return frame.bottom - frame.top; }
  // The document while it is bound and lives, else null.
  ZDocument* GetDocument() const;
  boost::shared_ptr<ZDocument> GetSharedDocument() const;
  ZWindow* GetWindow() const { return window; }
  ZView* GetParent() const { return parent; }
  bool IsAttached() const { return window != nullptr; }
  bool IsVisible() const { return visible; }
  bool IsTrackingMouse() const { return tracking; }
  bool IsAnimated() const { return animated; }
  bool IsNavigable() const { return (flags & kNavigable) != 0; }
  // Takes effect at the next attachment to a window.
  void SetNavigable(bool on) { flags = on ? (flags | kNavigable) : (flags & ~uint32_t(kNavigable)); }
  uint32_t GetFlags() const { return flags; }
  void SetDrawBackground(bool on) { drawBackground = on; }
  bool GetDrawBackground() const { return drawBackground; }
  void SetPenWidth(int32_t width) { penWidth = width; }
  int32_t GetPenWidth() const { return penWidth; }
  void SetAnchorMask(uint32_t mask) { anchorMask = mask; }
  uint32_t GetAnchorMask() const { return anchorMask; }
  bool GetFill() const { return fill; }
  // Left, top, right, bottom distances to the parent's edges, as last recorded.
  ZRect GetMargins() const { return margins; }
  int32_t GetFlex() const { return flex; }
  void SetFlex(int32_t value) { flex = value; }
  int32_t GetAlign() const { return align; }
  ZBitmap* GetBackgroundBitmap() const { return backgroundBitmap.get(); }
  // Holds the bitmap with the caller; an empty pointer lets go of the one held.
  void SetBackgroundBitmap(boost::shared_ptr<ZBitmap> bitmap) { backgroundBitmap = bitmap; }
  int32_t GetBackgroundStyle() const { return backgroundStyle; }
  void SetBackgroundStyle(int32_t style) { backgroundStyle = style; }
  ZColor GetPenColor() const { return penColor; }
  void SetPenColor(ZColor color) { penColor = color; }
  ZColor GetBrushColor() const { return brushColor; }
  void SetBrushColor(ZColor color) { brushColor = color; }
  ZColor GetBackgroundColor() const { return backgroundColor; }
  std::string GetTargetName() const;  // the name of the element to bind; empty for none
  ZPoint GetLastMousePoint() const { return lastMousePoint; }
  EventLoopTimerRef GetTooltipTimer() const { return tooltipTimer; }
  int32_t GetAssignedSize() const { return assignedSize; }
  void SetAssignedSize(int32_t size) { assignedSize = size; }
  // The lock of the subview list, for code that walks the list from another thread.
  ZSemaphore& GetChildLock() { return *childLock; }

 protected:
  // The view observes `element`, besides its bound one, until ReleaseElement lets it go, the
  // element goes or the view goes, whichever comes first.
  void ObserveElement(const boost::shared_ptr<ZElement>& element);

 private:
  void SetDefaults(uint32_t flagWord);
  void ReadXML(boost::shared_ptr<ZXMLElement> xml);
  void ReadBackgroundBitmap(boost::shared_ptr<ZXMLElement> bitmap, bool turnsOn);
  void ReadFrame(boost::shared_ptr<ZXMLElement> frameXML);
  void ReadTooltip(boost::shared_ptr<ZXMLElement> tooltip);

  void Attach(boost::shared_ptr<ZMessage> message);
  void Detach(boost::shared_ptr<ZMessage> message);
  void BindDocument(const boost::shared_ptr<ZDocument>& newDocument);
  void CloseDocument(boost::shared_ptr<ZMessage> message);
  void RouteMouse(boost::shared_ptr<ZMessage> message);
  void HandleTimerMessage(boost::shared_ptr<ZMessage> message);
  void MouseLeftMessage();
  void FollowParent(const ZRect& parentFrame);
  void RecordMargins();
  void StopTooltipTimer();
  // Leaves the window's lists and stops being any of its views (focus, tracking, mouse).
  void LeaveWindow();
  void ApplyPen();
  void ApplyBrush();
  void OutlineBounds();
  void RoundedOutline();
  void DrawBackgroundBitmap();
  void DrawFrame(const ZRect& rect);

  ZRect frame;
  ZRect bounds;
  ZPoint windowOffset;  // window coordinates of the bounds point (0, 0)
  uint32_t flags;
  int32_t flex;  // share of a box's spare room; 0 or less: fixed size
  int32_t minWidth;
  int32_t minHeight;
  int32_t maxWidth;
  int32_t maxHeight;
  int32_t align;
  bool fill;            // takes the parent's size less the margins when attached
  uint32_t anchorMask;  // kAnchor... bits
  ZRect margins;        // left, top, right, bottom distances to the parent's edges
  bool visible;
  std::vector<boost::shared_ptr<ZView>> subviews;  // drawing order
  std::unique_ptr<ZSemaphore> childLock;           // "childviewlock"
  ZView* parent;                                   // not owned
  ZWindow* window;                                 // not owned; null while detached
  ZElementBinding documentBinding;                 // the view observes its document
  boost::shared_ptr<ZDrawingContext> drawingContext;
  ZColor penColor;
  ZColor brushColor;
  boost::shared_ptr<ZFont> font;
  int32_t penWidth;
  bool tracking;
  bool drawBackground;
  ZColor backgroundColor;
  boost::shared_ptr<ZBitmap> backgroundBitmap;
  int32_t backgroundStyle;  // kBackground...
  ZString shaderName;
  int32_t frameStyle;  // kFrame...
  int32_t frameRadius;
  int32_t frameWidth;
  ZColor frameStrokeColor;
  ZColor frameFillColor;
  float horizontalScale;
  float verticalScale;
  std::vector<boost::shared_ptr<ZViewDrawHook>> drawHooks;
  ZString tooltipText;
  EventLoopTimerRef tooltipTimer;  // null when no countdown runs
  uint64_t tooltipDelay;           // microseconds
  ZPoint lastMousePoint;           // bounds coordinates
  bool animated;  // driven by the window's animation timer instead of observing its element
  bool hasTooltip;
  ZNamedElement element;  // "target" of the XML; observed unless the view is animated
  std::vector<ZElementBinding> observedElements;  // extra elements, from ObserveElement
  bool needsRedraw;
  int32_t assignedSize;  // main-axis size from the last layout of the parent box
};

}  // namespace tarvo

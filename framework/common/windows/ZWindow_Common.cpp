// The platform-neutral half of ZWindow: construction from the window XML, the view tree's
// attachment, the title, and the message dispatch with its focus order, animation and idle views.
#include "ZWindow.h"

#include "ZApp.h"
#include "ZDocument.h"
#include "ZDocumentManager.h"
#include "ZDocumentMap.h"
#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMouseMods.h"
#include "ZTimer.h"
#include "ZView.h"
#include "ZWindowManager.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// Divided by a frame rate this gives the timer interval in whole microseconds: 60 frames per
// second yields 16666, the remainder being dropped.
const uint64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

ZWindow::ZWindow(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZHandler(xml, looper),
      rect{0, 0, 0, 0},
      xmlWidth(0),
      xmlHeight(0),
      trackingView(nullptr),
      mouseView(nullptr),
      focusView(nullptr),
      viewsAttached(false),
      child(false),
      animationTimer(nullptr),
      invalidationCount(0),
      windowManagers("window managers"),
      idleViews("idle view list"),
      navigableViews("navigable view list"),
      animatedViews(""),
      documentMaps("docchange list"),
      mdiFrame(false),
      mdiChild(false),
      tool(false),
      resizable(true),
      dropTarget(false),
      titleStyle(kTitleTitle),
      closeStyle(kCloseApp),
      document(nullptr),
      animationRate(kDefaultAnimationRate),
      requestedAnimationRate(kDefaultAnimationRate) {
  // The `rect` child is the one mandatory part. A null `xml` ends in the same exception, so
  // everything below may use `xml` unchecked.
  boost::shared_ptr<ZXMLElement> bounds = xml ? xml->GetNamedChild("rect", 0) : boost::shared_ptr<ZXMLElement>();
  if (!bounds) ZTHROW(-1, "XML Parser error: No bounds information found in Window!\n");
  rect = Frame{bounds->GetIntAttribute("left"), bounds->GetIntAttribute("top"), bounds->GetIntAttribute("width"),
               bounds->GetIntAttribute("height")};
  // Keeps the size the XML declared; HandleSized later changes only `rect`.
  xmlWidth = rect.width;
  xmlHeight = rect.height;

  mdiChild = xml->GetBoolAttribute("mdichild");
  mdiFrame = xml->GetBoolAttribute("mdiframe");
  tool = xml->GetBoolAttribute("tool");
  child = xml->GetBoolAttribute("child");
  dropTarget = xml->GetBoolAttribute("droptarget");
  if (boost::shared_ptr<ZXMLElement> maps = xml->GetNamedChild("documentchange", 0)) AddDocumentTypes(maps);
  if (boost::shared_ptr<ZString> text = xml->GetStringAttribute("title")) title = *text;

  // The words are indexed by the title style values, so their order must match the enumeration
  // from kTitleTitle to kTitleApp. An absent or unknown word matches nothing and leaves
  // kTitleTitle.
  static const char* const titleWords[] = {"title", "app-doc", "doc", "app"};
  for (int32_t style = kTitleTitle; style <= kTitleApp; ++style)
    if (xml->AttributeEquals("titlestyle", titleWords[style])) titleStyle = style;
  // The default depends on `tool`, so that attribute must have been read by now. A `closestyle`
  // word then overrides it: a tool window hides on close unless it says "doc" or "app". An unknown
  // word keeps the default.
  closeStyle = tool ? kCloseHide : kCloseApp;
  if (xml->AttributeEquals("closestyle", "doc")) closeStyle = kCloseDoc;
  if (xml->AttributeEquals("closestyle", "app")) closeStyle = kCloseApp;
  if (xml->AttributeEquals("closestyle", "hide")) closeStyle = kCloseHide;
  if (xml->AttributeEquals("resize", "false")) resizable = false;

  ZApp* app = GetApp();
  if (app) menuBar = app->GetMenuBar();

  // The root view starts empty at the origin and takes the window's size. It needs its size and
  // drawing context before the subviews from the XML are added beneath it.
  rootView.reset(new ZView("main", ZRect(0, 0, 0, 0), looper, 0));
  rootView->SetName(GetName());
  rootView->SetAnchorMask(ZView::kAnchorAll);
  rootView->SetSize(rect.width, rect.height);
  drawingContext.reset(new ZDrawingContext());  // without a port until a platform window is bound
  rootView->SetDrawingContext(drawingContext);
  try {
    if (boost::shared_ptr<ZXMLElement> subviews = xml->GetNamedChild("subviews", 0))
      rootView->AddSubviewsFromXML(subviews);
    if (boost::shared_ptr<ZXMLElement> managers = xml->GetNamedChild("windowmanagers", 0)) AddWindowManagers(managers);
  } catch (...) {
    DeleteOwnedLists();  // no destructor runs for a window that was never made
    throw;
  }

  timer.reset(new ZTimer(TimerProc));
}

const char* ZWindow::GetClassName() { return "ZWindowClass"; }
ZString ZWindow::GetClassNameString() { return ZString("ZWindowClass"); }
void ZWindow::OnAttached() {}
bool ZWindow::IsAttached() { return viewsAttached; }
void ZWindow::OnShow() {}
void ZWindow::EmptyHook() {}
void ZWindow::Idle() {}
bool ZWindow::HandleTimer(EventLoopTimerRef) { return false; }
bool ZWindow::CanQuit() { return true; }
bool ZWindow::WantsIdleViews() { return false; }
int ZWindow::GetAnimationRate() { return animationRate; }
void ZWindow::SetCommandWindow(ZWindow*) {}

// Another tag is ignored without a trace. Maps are appended in XML order, so a further call adds
// to the list rather than replacing it.
void ZWindow::AddDocumentTypes(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("documentchange")) return;
  const int count = xml->CountNamedChildren("documenttype");
  for (int i = 0; i < count; ++i) documentMaps.PushBack(std::make_unique<ZDocumentMap>(xml->GetNamedChild("documenttype", i)));
}

void ZWindow::AddWindowManagers(boost::shared_ptr<ZXMLElement> xml) {
  if (!xml || !xml->NameEquals("windowmanagers")) return;
  const int count = xml->CountNamedChildren("windowmanager");
  for (int i = 0; i < count; ++i) {
    auto manager = std::make_unique<ZWindowManager>(xml->GetNamedChild("windowmanager", i), GetApp());
    // The parent is set only after the manager's constructor has run, so the manager has no parent
    // window while it reads its XML. It is a plain pointer back to this window, which owns the
    // manager through the list.
    manager->SetParentWindow(this);
    windowManagers.PushBack(std::move(manager));
  }
}

void ZWindow::DeleteOwnedLists() {
  windowManagers.Clear();
  documentMaps.Clear();
}

// --- Views

void ZWindow::AttachViews() {
  // The flag makes the attachment happen once. It is set last, so IsAttached still answers false
  // while the views handle ZATTACHED and while OnAttached runs; OnAttached can rely on the views
  // having been told first.
  if (viewsAttached) return;
  boost::shared_ptr<ZMessage> attached(new ZMessage(ZATTACHED));
  attached->AddItem("AttachedWindow", this);
  rootView->HandleZMessage(attached);
  OnAttached();
  viewsAttached = true;
}

bool ZWindow::FindView(boost::shared_ptr<ZView>& view, const char* name) {
  // `view` is left untouched when there is no root view or no name. The root view is compared
  // here, and the search for subviews starts only when its own name differs.
  if (!rootView || !name) return false;
  if (std::string(rootView->GetName()) == name) {
    view = rootView;
    return true;
  }
  return rootView->FindSubviewByName(view, name);
}

void ZWindow::UpdateTitle(ZDocument* doc) {
  if (!doc) return;
  ZApp* app = GetApp();
  const ZString appTitle = app ? app->GetTitle() : ZString("");
  const ZString docString = doc->GetDocumentString();
  // Starting from the current title means the default style sets the same text again. With the
  // app-doc style, an application title "Editor" and a document string "Notes" give "Editor -
  // Notes"; an empty document string gives just "Editor", without the dash.
  ZString composed = title;
  switch (titleStyle) {
    case kTitleAppDoc:
      composed = appTitle;
      if (docString.Length() > 0) composed.Append(ZString(" - ")).Append(docString);
      break;
    case kTitleApp: composed = appTitle; break;
    case kTitleDoc: composed = docString; break;
    default: break;
  }
  title = composed;
  SetTitle(title.ToStdString().c_str());
}

// --- Dispatch

void ZWindow::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  // Hooks run before the window's own handling and cannot stop it, as nothing they return is
  // looked at. Because the loop walks a copy, a hook added meanwhile first runs with the next
  // message, and one removed meanwhile may still run for this one.
  if (!messageHooks.empty()) {
    const HookTable hooks = messageHooks;  // hooks may change the table or release themselves
    auto range = hooks.equal_range(message->what);
    for (auto it = range.first; it != range.second; ++it) it->second->HandleMessage(message);
  }
  ZApp* app = GetApp();
  switch (message->what) {
    // Listed so that they end here; otherwise the default branch would send them to the
    // application.
    case ZCREATE:
    case ZDRAW:
      break;
    case ZPREFSCHANGED:
    case ZDOCUMENTCLOSED:
    case ZMODALENABLE:
    case ZMODALDISABLE:
    case ZSAMPLERATECHANGED:
    case ZQTEVENT:
    case ZENABLE:
    case ZDISABLE:
    case ZRELEASEMOVIE:
    case ZMOUSEWHEEL:
      rootView->HandleZMessage(message);
      break;
    case ZCLOSE:
      HandleClose();
      break;
    case ZDOCUMENTCHANGED:
    case ZDOCUMENTNEW:
      HandleDocument(message);
      break;
    case ZMOUSEDOWN:
    case ZMOUSEDOUBLECLICK:
      HandleMouseDown(message);
      break;
    case ZMOUSEUP:
      HandleMouseUp(message);
      break;
    case ZMOUSEMOVED:
      HandleMouseMoved(message);
      break;
    // Only the origin changes; the size is kept up to date by HandleSized.
    case ZMOVED: {
      const ZPoint origin = message->Require<ZPoint>("MovePoint", "Couldn't find MovePoint in Message");
      rect.left = origin.x;
      rect.top = origin.y;
      break;
    }
    case ZQUIT:
      if (CanQuit() && app) app->CloseAllDocuments();
      break;
    // Calls OnAttached directly, without the check of `viewsAttached`, so OnAttached can run both
    // here and from AttachViews.
    case ZREADY:
      OnAttached();
      break;
    case ZSIZED:
      HandleSized(message);
      break;
    case ZTIMER:
      HandleTimerMessage(message);
      break;
    case ZWINMINIMIZE:
    case ZWINRESTORE:
      if (!mdiChild) PassToWindowManager(message->what);
      break;
    // Keys go to the focus view alone; without one they are dropped and do not reach the
    // application.
    case ZTEXTINPUT:
    case ZKEYDOWN:
      if (focusView) focusView->HandleZMessage(message);
      break;
    default:
      if (app) app->HandleZMessage(message);
      break;
  }
}

// A document message whose document is empty keeps the title and still reaches the views, which
// let go of their document then.
void ZWindow::HandleDocument(boost::shared_ptr<ZMessage> message) {
  // The two messages carry the document under different item names. If the item is missing,
  // Require raises before the title or any view is touched.
  const bool changed = message->what == ZDOCUMENTCHANGED;
  const char* item = changed ? "NewDocument" : "Document";
  const char* missing = changed ? "Couldn't find NewDocument in Message" : "Couldn't find Document in Message";
  UpdateTitle(message->Require<boost::shared_ptr<ZDocument>>(item, missing).get());
  rootView->HandleZMessage(message);
}

void ZWindow::HandleMouseDown(boost::shared_ptr<ZMessage> message) {
  // Without a tracking view the focus is cleared before the views see the click, so a view that
  // takes focus on the click keeps it. With a tracking view the focus stays as it was.
  if (!trackingView) {
    SetFocusView(nullptr);
    rootView->HandleZMessage(message);
    return;
  }
  const ZPoint point = message->Require<ZPoint>("ClickPoint", "Couldn't find ClickPoint in Message");
  const uint32_t modifiers = RequireMouseMods(*message);
  // A new message is built so that the sender's keeps its own coordinates. It copies `what`, which
  // lets a double click stay a double click.
  boost::shared_ptr<ZMessage> converted(new ZMessage(message->what));
  converted->AddItem("ClickPoint", ToTrackingView(point));
  AddMouseMods(*converted, modifiers);
  trackingView->HandleZMessage(converted);
}

// Mouse points come in the root view's coordinates and window offsets count from the window's
// content, so the root view's own position (a pane's place in its host window) drops out.
ZPoint ZWindow::ToTrackingView(ZPoint point) const {
  // With the point at (120, 80), a window offset of (100, 50) and a root view at (10, 20), the
  // result is (30, 50). Callers must have checked that `trackingView` is set.
  const ZPoint offset = trackingView->GetWindowOffset();
  const ZPoint root = rootView->GetPosition();
  return ZPoint(point.x - offset.x + root.x, point.y - offset.y + root.y);
}

void ZWindow::HandleMouseUp(boost::shared_ptr<ZMessage> message) {
  if (!trackingView) {
    rootView->HandleZMessage(message);
    return;
  }
  // Reading the point and modifiers first means a missing item raises before the tracking view
  // gets anything. The tracking view is not released here.
  const ZPoint point = message->Require<ZPoint>("UpPoint", "Couldn't find UpPoint in Message");
  const uint32_t modifiers = RequireMouseMods(*message);
  boost::shared_ptr<ZMessage> converted(new ZMessage(ZMOUSEUP));
  converted->AddItem("UpPoint", ToTrackingView(point));
  AddMouseMods(*converted, modifiers);
  trackingView->HandleZMessage(converted);
}

void ZWindow::HandleMouseMoved(boost::shared_ptr<ZMessage> message) {
  const ZPoint point = message->Require<ZPoint>("MovePoint", "Couldn't find MovePoint in Message");
  const uint32_t modifiers = RequireMouseMods(*message);
  ZView* found = nullptr;
  // Enter and leave messages are sent only when the view under the point differs from `mouseView`.
  // The old view is told it was left even during tracking, but the new one gets ZMOUSEENTERED only
  // without a tracking view. The entered point stays unconverted, unlike the move sent to a
  // tracking view.
  if (rootView->FindViewAt(found, point) && found != mouseView) {
    if (mouseView) mouseView->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZMOUSELEFT)));
    if (!trackingView) {
      boost::shared_ptr<ZMessage> entered(new ZMessage(ZMOUSEENTERED));
      entered->AddItem("EnteredPoint", point);
      found->HandleZMessage(entered);
    }
  }
  if (!trackingView) {
    rootView->HandleZMessage(message);
    return;
  }
  boost::shared_ptr<ZMessage> converted(new ZMessage(ZMOUSEMOVED));
  converted->AddItem("MovePoint", ToTrackingView(point));
  AddMouseMods(*converted, modifiers);
  trackingView->HandleZMessage(converted);
}

void ZWindow::HandleSized(boost::shared_ptr<ZMessage> message) {
  const ZRect sized = message->Require<ZRect>("SizedRect", "Couldn't find SizedRect in Message");
  // The size is stored even when the root view is not attached yet; only the resize and repaint of
  // the views are skipped then. The views are resized before being marked dirty, so the repaint
  // uses the new layout.
  rect.width = sized.Width();
  rect.height = sized.Height();
  if (!rootView->IsAttached()) return;
  boost::shared_ptr<ZMessage> resize(new ZMessage(ZRESIZE));
  resize->AddItem("ResizeRect", sized);
  rootView->HandleZMessage(resize);
  InvalidateRect(ZRect(0, 0, rect.width, rect.height));
  rootView->MarkSubviewsDirty();
}

void ZWindow::HandleClose() {
  ZApp* app = GetApp();
  // Closing is a request: the application or the document manager decides what follows, and only
  // the hide style acts on the window itself. The document style does nothing while the window has
  // no document.
  switch (closeStyle) {
    case kCloseApp:
      if (app) {
        boost::shared_ptr<ZMessage> closed(new ZMessage(ZWINDOWCLOSED));
        closed->AddItem("WindowClosed", this);
        app->HandleZMessage(closed);
      }
      break;
    case kCloseDoc:
      if (document && app) {
        boost::shared_ptr<ZMessage> close(new ZMessage(ZDOCCLOSE));
        close->AddItem("Document", document);
        app->GetDocumentManager()->HandleZMessage(close);
      }
      break;
    case kCloseHide:
      Hide();
      break;
    default:
      break;
  }
}

void ZWindow::PassToWindowManager(int what) {
  ZApp* app = GetApp();
  ZWindowManager* manager = app ? app->GetWindowManager() : nullptr;
  // The manager gets a fresh message holding only the code, so items of the original do not travel
  // along.
  if (manager) manager->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(what)));
}

void ZWindow::HandleTimerMessage(boost::shared_ptr<ZMessage> message) {
  EventLoopTimerRef tick = message->Require<EventLoopTimerRef>("TimerID", "Couldn't find TimerID in Message");
  // The null test keeps an empty timer reference from matching when no animation timer is running.
  if (tick && tick == animationTimer) {
    // A new rate takes effect here, on the next tick, by replacing the timer. Going from 30 to 50
    // frames per second changes the interval from 33333 to 20000 microseconds. This tick still
    // animates the views.
    if (requestedAnimationRate != animationRate) {
      StopTimer(animationTimer);
      animationTimer = StartTimer(kMicrosecondsPerSecond / uint64_t(requestedAnimationRate));
      animationRate = requestedAnimationRate;
      if (rootView) rootView->SetUpdateRate(float(animationRate));
    }
    AnimateViews();
    return;
  }
  // Any other timer is offered to HandleTimer first; its false result passes the message on to the
  // views.
  if (!HandleTimer(tick) && rootView) rootView->HandleZMessage(message);
}

// --- Hooks

void ZWindow::AddMessageHook(int what, boost::shared_ptr<ZMessageHook> hook) { messageHooks.emplace(what, hook); }

void ZWindow::RemoveMessageHook(int what, boost::shared_ptr<ZMessageHook> hook) {
  auto range = messageHooks.equal_range(what);
  // Removes each entry for this message that holds the same hook. Erasing yields the next
  // iterator, so the loop advances by hand only when it keeps an entry.
  for (auto it = range.first; it != range.second;) {
    if (it->second == hook)
      it = messageHooks.erase(it);
    else
      ++it;
  }
}

// --- Focus, animation, idle views

// --- Drawing

void ZWindow::Draw(const ZRect& update) { rootView->DrawTree(update); }

void ZWindow::DrawRect(const ZRect& update) {
  const ZRect root = rootView->GetFrame();
  // An update covering the whole root frame marks all views dirty and raises the count, so the
  // test below does not mark them a second time. The count returns to 0 before drawing, ready for
  // the next paint.
  if (update.left <= root.left && update.top <= root.top && root.right <= update.right && root.bottom <= update.bottom) {
    ++invalidationCount;
    rootView->MarkSubviewsDirty();
  }
  // A paint nobody here asked for (the platform uncovered the window) repaints everything.
  if (invalidationCount == 0) rootView->MarkSubviewsDirty();
  invalidationCount = 0;
  Draw(update);
}

void ZWindow::InvalidateAll() {
  InvalidateRect(ZRect(0, 0, rect.width, rect.height));
  rootView->MarkSubviewsDirty();
}

// The old view loses its focus before the new one is stored; null just clears the focus. Animated
// views are not invalidated here. The new view is not told through SetFocus; FocusNextView makes
// that call itself.
void ZWindow::SetFocusView(ZView* view) {
  if (ZView* old = focusView) {
    old->SetFocus(false);
    if (!old->IsAnimated()) old->Invalidate();
  }
  focusView = view;
  if (view && !view->IsAnimated()) view->Invalidate();
}

void ZWindow::AddNavigableView(ZView* view) { navigableViews.PushBack(view); }

void ZWindow::FocusNextView() {
  ZSemaphoreLocker guard(navigableViews.GetLock());
  const int count = navigableViews.Count();
  auto eligible = [](ZView* view) { return view->IsVisible() && view->IsNavigable(); };
  int current = -1;
  for (int i = 0; i < count && current < 0; ++i)
    if (navigableViews.GetAt(i) == focusView) current = i;
  // Looks behind the focus view first, then wraps to the start. With A, B, C in the list, focus on
  // B and C hidden, this loop finds nothing and the next one tries A. Without a focus view in the
  // list, `current` stays -1 and this loop is skipped.
  for (int i = current + 1; current >= 0 && i < count; ++i) {
    ZView* view = navigableViews.GetAt(i);
    if (eligible(view)) {
      view->SetFocus(true);
      return;
    }
  }
  for (int i = 0; i < count; ++i) {
    ZView* view = navigableViews.GetAt(i);
    // Coming back round to the focus view means no other view qualifies, so the focus stays put.
    if (view == focusView) return;
    if (eligible(view)) {
      view->SetFocus(true);
      return;
    }
  }
}

void ZWindow::AddAnimatedView(ZView* view) {
  // The timer runs only while there are animated views: the first one starts it and
  // RemoveAnimatedView stops it after the last. It starts at the rate in force; a different
  // requested rate is picked up at its first tick.
  if (!animationTimer && animationRate != 0) animationTimer = StartTimer(kMicrosecondsPerSecond / uint64_t(animationRate));
  animatedViews.PushBack(view);
  view->SetUpdateRate(float(animationRate));
}

void ZWindow::RemoveAnimatedView(ZView* view) {
  animatedViews.Remove(view);
  if (animatedViews.Count() == 0 && animationTimer) {
    StopTimer(animationTimer);
    // Clearing the reference lets the next AddAnimatedView start a new timer.
    animationTimer = nullptr;
  }
}

void ZWindow::AnimateViews() {
  if (animatedViews.Count() == 0) return;
  ZSemaphoreLocker guard(animatedViews.GetLock());
  // The count is read again on each pass, so a list that shrinks during the loop is not read past
  // its end.
  for (int i = 0; i < animatedViews.Count(); ++i) animatedViews.GetAt(i)->Animate();
}

void ZWindow::SetAnimationRate(int framesPerSecond) {
  if (framesPerSecond <= 0) return;  // a rate of 0 would divide the second by nothing
  // Only records the wish; HandleTimerMessage applies it, so GetAnimationRate reports the old rate
  // until then.
  requestedAnimationRate = framesPerSecond;
}

bool ZWindow::AddIdleView(ZView* view) {
  idleViews.PushBack(view);
  return true;
}

void ZWindow::RemoveIdleView(ZView* view) { idleViews.Remove(view); }

void ZWindow::ForgetView(ZView* view) {
  // The lists and the three view pointers do not own their views, so a view must be dropped from
  // each of them before it goes away. Removing it from the animated views also stops the timer if
  // it was the last.
  navigableViews.Remove(view);
  idleViews.Remove(view);
  RemoveAnimatedView(view);
  if (focusView == view) focusView = nullptr;
  if (mouseView == view) mouseView = nullptr;
  if (trackingView == view) {
    // Tracking ends before the gesture is reported, so ReportGesture already runs without a
    // tracking view.
    trackingView = nullptr;
    ReportGesture(false, view);
  }
}

}  // namespace tarvo

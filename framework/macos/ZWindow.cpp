// The platform half of ZWindow: timers, the edit gesture of the view that tracks the mouse, and
// the operations on the platform window. Until a platform window is bound the window has none:
// invalidation only counts, and showing attaches the views.
#include "ZWindow.h"

#include "ZApp.h"
#include "ZElement.h"
#include "ZMessage.h"
#include "ZPlugin.h"
#include "ZTimer.h"
#include "ZView.h"
#include "ZWindowManager.h"

namespace tarvo {

ZWindow::~ZWindow() {
  {
    ZSemaphoreLocker guard(windowManagers.GetLock());
    for (int i = 0; i < windowManagers.Count(); ++i) delete windowManagers.GetAt(i);
  }
  windowManagers.Clear();
  // The tree is detached first: a view that someone else keeps alive must not keep a pointer to
  // this window. The views leave the lists and stop their timers as they go, so those must still
  // exist. A destructor raises nothing: what a view's hook raises is dropped.
  if (rootView && rootView->IsAttached()) {
    try {
      rootView->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDETACHED)));
    } catch (...) {
    }
  }
  rootView.reset();
  drawingContext.reset();
  if (animationTimer) StopTimer(animationTimer);
  animationTimer = nullptr;
  timer.reset();
}

void ZWindow::DetachSysWindow() {}

void ZWindow::Show() {
  AttachViews();
  OnShow();
}

void ZWindow::Hide() {}

bool ZWindow::IsVisible() { return false; }

void ZWindow::InvalidateRect(const ZRect&) { ++invalidationCount; }

void ZWindow::SetTitle(const char*) {}

ZPoint ZWindow::GetGlobalOrigin() { return ZPoint(0, 0); }

void ZWindow::SetCursor(int) {}

void ZWindow::SetSize(int32_t width, int32_t height) {
  rect.width = width;
  rect.height = height;
  rootView->SetSize(width, height);
}

OSStatus ZWindow::SendDrawContentEvent() { return noErr; }

EventLoopTimerRef ZWindow::StartTimer(uint64_t microseconds) { return timer ? timer->Start(microseconds, this) : nullptr; }

void ZWindow::StopTimer(EventLoopTimerRef running) {
  if (timer && running) timer->Stop(running);
}

void ZWindow::TimerProc(EventLoopTimerRef tick, void* data) {
  auto* window = static_cast<ZWindow*>(data);
  if (!window) return;
  try {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZTIMER));
    message->AddItem("TimerID", tick);
    window->HandleZMessage(message);
  } catch (...) {
    // A failing tick is dropped: the timer keeps running and the next tick tries again.
  }
}

void ZWindow::SetTrackingView(bool on, ZView* view, bool capture) {
  if (on) {
    if (view == trackingView) return;
    if (capture) trackingView = view;
  } else {
    if (!trackingView) return;
    if (capture) trackingView = nullptr;
  }
  ReportGesture(on, view);
}

// A plug-in's host groups the automation of one drag between the two calls.
void ZWindow::ReportGesture(bool begin, ZView* view) {
  auto* plugin = dynamic_cast<ZPlugin*>(GetApp());
  if (!plugin || !view) return;
  boost::shared_ptr<ZElement> element = view->GetElement();
  if (!element) return;
  if (begin)
    plugin->BeginParameterGesture(element.get());
  else
    plugin->EndParameterGesture(element.get());
}

}  // namespace tarvo

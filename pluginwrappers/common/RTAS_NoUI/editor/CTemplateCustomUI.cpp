/*
 * Passes the host's editor calls on to one shared plug-in window. The window's bounds are cached
 * at construction, and size queries are answered from that copy.
 */
#include "CTemplateCustomUI.h"

#include "DAE_PluginWindow.h"
#include "ZMessage.h"
#include "ZMouseMods.h"

using tarvo::DAE_PluginWindow;

CTemplateCustomUI::CTemplateCustomUI(boost::shared_ptr<DAE_PluginWindow> editor)
    : window(editor), hostWindow(nullptr), left(0), top(0), right(0), bottom(0) {
  // Calls through the window at once, so the editor passed in must not be null.
  GetRect();
}

CTemplateCustomUI::~CTemplateCustomUI() {}

bool CTemplateCustomUI::GetRect() {
  window->GetBounds(&left, &top, &right, &bottom);
  return true;
}

bool CTemplateCustomUI::Attach(WindowRef host, short x, short y) {
  // A null host is refused before the stored host window changes.
  if (!host) return false;
  hostWindow = host;
  window->AttachToHostWindow(host, x, y);
  return true;
}

bool CTemplateCustomUI::Detach() {
  window->Hide();
  window->DetachSysWindow();
  return true;
}

int CTemplateCustomUI::UpdateControl(int32_t, int32_t) { return 0; }

void CTemplateCustomUI::Idle() { window->Idle(); }

void CTemplateCustomUI::Draw(short l, short t, short r, short b) { window->DrawRect(l, t, r, b); }

// Answers from the last GetRect, not from the window itself; each output pointer may be null.
void CTemplateCustomUI::GetStoredRect(short* l, short* t, short* r, short* b) {
  if (l) *l = short(left);
  if (t) *t = short(top);
  if (r) *r = short(right);
  if (b) *b = short(bottom);
}

void CTemplateCustomUI::Click(EventRecord* event) {
  if (!event) return;
  boost::shared_ptr<tarvo::ZMessage> message(new tarvo::ZMessage(tarvo::ZMOUSEDOWN));
  // The point takes the horizontal coordinate first, in the event's own coordinates with no offset
  // applied.
  message->AddItem("ClickPoint", tarvo::ZPoint(event->where.h, event->where.v));
  tarvo::AddMouseMods(*message, tarvo::kMouseModAlways);
  window->HandleZMessage(message);
}

/*
 * Shows either a logo or a version string, chosen by one flag that Draw reads. A click flips the
 * flag and starts a window timer, and HandleTimer or leaving the window puts the flag back. The
 * timer handle is non-null only while a timer of this view is pending, so each path that stops the
 * timer also clears or replaces it.
 */
#include "ZPluginLogoView.h"

#include <string>

#include "ZBitmap.h"
#include "ZFont.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// A null attribute has to be replaced before it becomes a std::string, which cannot be built from
// null.
std::string Part(const ZXMLElement& version, const char* name, const char* missing) {
  const char* text = version.GetAttribute(name);
  return text ? text : missing;
}

// Parts are filled in one by one: with only major 2 and minor 1 the text is "V 2.1.Z.bbbb".
ZString VersionText(const boost::shared_ptr<ZXMLElement>& xml) {
  boost::shared_ptr<ZXMLElement> version = xml ? xml->GetNamedChild("version", 0) : boost::shared_ptr<ZXMLElement>();
  if (!version) return ZString("V X.Y.Z.bbb");
  const std::string text = "V " + Part(*version, "major", "X") + "." + Part(*version, "minor", "Y") + "." +
                           Part(*version, "sub", "Z") + "." + Part(*version, "build", "bbbb");
  return ZString(text.c_str());
}

}  // namespace

ZPluginLogoView::ZPluginLogoView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZStringView(xml, looper), showingVersion(false), timer(nullptr) {
  boost::shared_ptr<ZXMLElement> logoXML = xml ? xml->GetNamedChild("productnamebitmap", 0) : boost::shared_ptr<ZXMLElement>();
  if (logoXML) {
    if (boost::shared_ptr<ZString> resource = logoXML->GetStringAttribute("resource"))
      logo.reset(new ZBitmap(resource, GetApp()));
  }
  ZStringView::SetText(VersionText(xml));
  if (GetFont()) GetFont()->SetBold(true);
}

ZPluginLogoView::~ZPluginLogoView() {
  if (timer && GetWindow()) GetWindow()->StopTimer(timer);
  timer = nullptr;
}

ZString ZPluginLogoView::GetClassNameString() { return ZString("ZPluginLogoViewClass"); }

void ZPluginLogoView::DetachedFromWindow() {
  ZStringView::DetachedFromWindow();
  if (timer && GetWindow()) GetWindow()->StopTimer(timer);
  timer = nullptr;
  // Without this, a view attached again could show the version with no timer to end it.
  showingVersion = false;
}

void ZPluginLogoView::Draw(const ZRect&) {
  if (showingVersion)
    DrawText(GetText(), GetBoundsRect(), false, GetTextAlign(), true);
  else if (logo)
    DrawBitmap(logo.get(), 0, 0);
}

void ZPluginLogoView::MouseDown(ZPoint, uint32_t) {
  showingVersion = !showingVersion;
  Invalidate();
  ZWindow* window = GetWindow();
  if (!window) return;
  // The old timer goes before its handle is overwritten; otherwise it would still fire but no
  // longer match in HandleTimer.
  if (timer) window->StopTimer(timer);
  timer = window->StartTimer(kVersionShowMicroseconds);
}

bool ZPluginLogoView::HandleTimer(EventLoopTimerRef fired) {
  // The null test comes first so that a null argument cannot match an idle view's null handle.
  if (!timer || fired != timer) return false;
  if (ZWindow* window = GetWindow()) window->StopTimer(timer);
  timer = nullptr;
  showingVersion = false;
  Invalidate();
  return true;
}

}  // namespace tarvo

/*
 * Draws a tab picture and shows or hides a named view with it. The constructor only reads names
 * and pictures; the target and manager are looked up at attachment, so SetActive has no effect
 * before then. A click changes nothing here directly: it goes to the manager, which calls
 * SetActive on the old and the new tab.
 */
#include "ZSimpleTab.h"

#include "ZBitmap.h"
#include "ZSimpleTabMgr.h"
#include "ZWindow.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// A missing element gives null, which leaves the caller's member empty.
boost::shared_ptr<ZString> ChildAttribute(const boost::shared_ptr<ZXMLElement>& xml, const char* child,
                                          const char* attribute) {
  boost::shared_ptr<ZXMLElement> element = xml ? xml->GetNamedChild(child, 0) : boost::shared_ptr<ZXMLElement>();
  return element ? element->GetStringAttribute(attribute) : boost::shared_ptr<ZString>();
}

}  // namespace

ZSimpleTab::ZSimpleTab(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), manager(nullptr), active(false) {
  if (boost::shared_ptr<ZString> name = ChildAttribute(xml, "targetviewname", "value")) targetViewName = name->ToStdString();
  if (boost::shared_ptr<ZString> name = ChildAttribute(xml, "activeimageresource", "resource"))
    activeImage.reset(new ZBitmap(name, GetApp()));
  if (boost::shared_ptr<ZString> name = ChildAttribute(xml, "inactiveimageresource", "resource"))
    inactiveImage.reset(new ZBitmap(name, GetApp()));
}

ZSimpleTab::~ZSimpleTab() {}

ZString ZSimpleTab::GetClassNameString() { return ZString("ZSimpleTabClass"); }

void ZSimpleTab::AttachedToWindow() {
  if (targetViewName.empty()) return;
  GetWindow()->FindView(target, targetViewName.c_str());
  manager = GetParent();
}

// Asks for no redraw of the tab itself; ActivateTab invalidates the window after switching.
void ZSimpleTab::SetActive(bool on) {
  if (!target) return;
  if (on)
    target->Show();
  else
    target->Hide();
  active = on;
}

void ZSimpleTab::MouseDown(ZPoint, uint32_t) {
  if (ZSimpleTabMgr* tabs = dynamic_cast<ZSimpleTabMgr*>(manager)) tabs->ActivateTab(this);
}

void ZSimpleTab::Draw(const ZRect&) {
  const boost::shared_ptr<ZBitmap>& image = active ? activeImage : inactiveImage;
  if (image) DrawBitmap(image.get(), 0, 0);
}

}  // namespace tarvo

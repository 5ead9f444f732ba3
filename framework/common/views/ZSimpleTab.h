// ZSimpleTab: a picture tab that shows one named view of its window. The tab looks its target up
// by name when it is attached (the target must be in the window by then) and records its parent,
// a ZSimpleTabMgr, which a click asks to make this tab the current one. Active, the tab draws its
// active picture and its target is shown; inactive, the other picture, the target hidden.
//
// A tab without a target name never reacts to clicks; one whose target was not found becomes
// current on a click but shows and hides nothing. A tab whose parent is not a tab manager ignores
// clicks.
//
// Thread rule: the thread that runs the window's events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "ZView.h"

namespace tarvo {

class ZBitmap;

class ZSimpleTab : public ZView {
 public:
  // The view XML, then the first `targetviewname` ("value"), `activeimageresource` and
  // `inactiveimageresource` ("resource": a PNG of the bundles).
  ZSimpleTab(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZSimpleTab() override;

  ZString GetClassNameString() override;  // "ZSimpleTabClass"
  void AttachedToWindow() override;       // finds the target, records the manager
  void Draw(const ZRect& rect) override;  // the picture of the state; nothing when it is missing
  void MouseDown(ZPoint point, uint32_t modifiers) override;

  // Shows or hides the target and keeps the flag; without a target nothing changes at all.
  void SetActive(bool on);
  bool IsActive() const { return active; }
  boost::shared_ptr<ZView> GetTarget() const { return target; }
  const std::string& GetTargetViewName() const { return targetViewName; }

 private:
  std::string targetViewName;  // empty: no target
  boost::shared_ptr<ZBitmap> activeImage;
  boost::shared_ptr<ZBitmap> inactiveImage;
  boost::shared_ptr<ZView> target;  // found at attachment
  ZView* manager;                   // the parent at attachment; not owned
  bool active;
};

}  // namespace tarvo

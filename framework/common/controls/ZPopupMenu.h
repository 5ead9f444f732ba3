// ZPopupMenu: a popup menu over one discrete element. It shows the name of the element's current
// choice in its string rectangle, over its menu bitmap or beside a small drawn arrow (with a
// rounded box behind it when the view's background is on); a click pops up a menu of the
// element's values with the current one checked and under the anchor, and the chosen index is
// written to the element, even when it is the current one (its linked values apply again).
//
// An optional second discrete element, named by "itemModified" on an `element` child, marks the
// choice as modified: while its value is 1 the name is preceded by a bullet and a space. The popup
// observes it from the document's arrival until the next document or its own end.
//
// Without a bound element a click and an element notice do nothing and the popup shows
// "Unknown"; an index outside the element's list shows as for an element without values ("--").
//
// A popup menu is not written back as XML. The metal popup derives from it.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZRect.h"
#include "ZString.h"
#include "ZView.h"

namespace tarvo {

class ZBitmap;
class ZElement;
class ZMenu;

class ZPopupMenu : public ZView {
 public:
  // The view XML, then "menubitmap", the last `rect` named "stringrect" ("width" and "height"
  // give right and bottom when those are absent) and the last "itemModified" of an `element`.
  ZPopupMenu(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZPopupMenu() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;  // ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // ZException -2
  // "ZELEMENTCHANGED": redraw and move the check mark's bookkeeping; "ZELEMENTUPDATED": rebuild
  // the menu. The rest is the view's.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZPopupMenuClass"
  // Stops observing the previous modified flag, then finds and observes the document's.
  void DocumentChanged() override;
  void ElementAttached() override;  // one menu item per discrete value
  void Draw(const ZRect& rect) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  // A rounded box without a menu bitmap; its pen and brush colours are put back, the frame width
  // stays as the pen width.
  void DrawBackground(const ZRect& rect) override;

  // What the popup shows: "Unknown", "--", or the current name (after a bullet when modified).
  ZString GetShownText();
  // The corner radius of the background box for the view's frame settings.
  int32_t BackgroundRadius();

  boost::shared_ptr<ZMenu> GetMenu() const { return menu; }
  const ZRect& GetStringRect() const { return stringRect; }
  const ZString& GetModifiedFlagName() const { return modifiedFlag.GetName(); }
  boost::shared_ptr<ZElement> GetModifiedFlag() const { return modifiedFlag.GetShared(); }

 protected:

  boost::shared_ptr<ZBitmap> menuBitmap;
  boost::shared_ptr<ZMenu> menu;
  ZRect stringRect;
  int32_t markedIndex;
  ZNamedElement modifiedFlag;  // "itemModified", observed
};

}  // namespace tarvo

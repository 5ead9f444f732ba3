// ZMenu: a Carbon menu whose items are bound to the application's commands. The application holds
// its menu bar as one ZMenu without a Carbon menu of its own, whose "submenus" are the menus of the
// bar in XML order; when a menu is about to open ("ZMENUINIT"), the application asks the menu bar
// to refresh that menu's items from their commands: enabled or disabled after the command's
// IsEnabled, checked or unchecked after its IsChecked.
//
// The menus of the bar are made from `submenus` XML through the application's class registry,
// under the name "ZMenuClass"; the class that fills a Carbon menu from that XML reaches the
// application's command list through the application it is made with.
//
// This declares what the application calls.
//
// Thread rule: the main thread. The "submenus" list takes its lock for appending and clearing.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZLockedList.h"
#include "ZObject.h"
#include "ZString.h"
#include "carbon/Menus.h"

namespace tarvo {

class ZMenu : public ZObject {
 public:
  // An empty menu without a Carbon menu: the application's menu bar.
  ZMenu();
  ~ZMenu() override;

  // When `menu` is this menu's Carbon menu, refreshes its command items (a menu without items has
  // none); otherwise passes the request on to each submenu in order. `position` is the menu's
  // position as the opening menu reports it.
  virtual void UpdateItemStates(MenuRef menu, int32_t position);
  // Stores the title and, when there is a Carbon menu, sets it as that menu's title.
  virtual void SetTitle(const ZString& title);
  ZString GetTitle() const { return title; }
  // The Carbon menu; null for the menu bar.
  MenuRef GetMenuRef() const { return menuRef; }

  ZLockedList<boost::shared_ptr<ZMenu>> submenus{"submenus"};  // XML order

 protected:
  // A derived menu hands over the Carbon menu it made; it stays that class's to dispose of.
  void SetMenuRef(MenuRef menu) { menuRef = menu; }

 private:
  MenuRef menuRef;  // not owned
  ZString title;
};

}  // namespace tarvo

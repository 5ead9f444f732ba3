// ZMenu: a Carbon menu whose items are bound to the application's commands. The application holds
// its menu bar as one ZMenu whose submenus are the menus of the bar; when a menu is about to open
// ("ZMENUINIT"), the application asks the menu bar to refresh that menu's items from their
// commands: enabled or disabled after the command's IsEnabled, checked or unchecked after its
// IsChecked.
//
// This declares what the application calls.
//
// Thread rule: the main thread.
#pragma once

#include <cstdint>

#include "ZObject.h"
#include "carbon/Menus.h"

namespace tarvo {

class ZMenu : public ZObject {
 public:
  ~ZMenu() override;

  // When `menu` is this menu's Carbon menu, refreshes its command items; otherwise passes the
  // request on to each submenu in order. `position` is the menu's position as the opening menu
  // reports it.
  virtual void UpdateItemStates(MenuRef menu, int32_t position) = 0;

 protected:
  ZMenu();
};

}  // namespace tarvo

// Carbon stand-in, test control: the Menu Manager as a whole (carbon/Menus.h), as tests read it:
// the menus of the menu bar and of the hierarchical list in order, the count of live menus, and a
// reset to the state of a new process.
//
// Thread rule: any thread; the model has one lock.
#pragma once

#include <vector>

#include "carbon/Menus.h"

namespace carbon {

class MenuModel {
 public:
  // The menus of the menu bar and of the hierarchical list, in order.
  static std::vector<MenuRef> MenuBar();
  static std::vector<MenuRef> HierarchicalMenus();
  // Every menu made and not yet disposed of.
  static int CountMenus();
  // Disposes of every menu and empties the popup script, its records and the 'MENU' resources
  // (carbon/PopUpScript.h, carbon/MenuResources.h), as a new process would start.
  static void Reset();
};

}  // namespace carbon

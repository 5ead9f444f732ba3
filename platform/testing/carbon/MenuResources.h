// Carbon stand-in, test control: the 'MENU' resources of the application file, which GetMenu
// loads (carbon/Menus.h). There is no resource file here: tests and host programs add the
// resources a program expects; MenuModel::Reset (carbon/MenuModel.h) forgets them.
//
// Thread rule: any thread; the model has one lock.
#pragma once

#include <string>
#include <vector>

#include "carbon/Menus.h"

namespace carbon {

// One 'MENU' resource: the menu's own id, its title and its items.
struct MenuResourceItem {
  std::string text;             // Mac OS Roman
  CharParameter cmdChar = 0;    // the key equivalent; hMenuCmd for an item that opens a submenu
  CharParameter mark = noMark;  // the mark; the submenu's resource id for hMenuCmd
  Style style = normal;
};

struct MenuResource {
  MenuID menuID = 0;
  std::string title;  // Mac OS Roman
  std::vector<MenuResourceItem> items;
};

// The 'MENU' resources of the application file, by resource id.
class MenuResources {
 public:
  // Adds or replaces the resource with that id.
  static void Add(SInt16 resourceID, const MenuResource& resource);
};

}  // namespace carbon

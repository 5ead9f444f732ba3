/*
 * Hands an update request depth first down the submenu tree and stores menu titles.
 */
#include "ZMenu.h"

namespace tarvo {

ZMenu::ZMenu() : menuRef(nullptr) {}

ZMenu::~ZMenu() { submenus.Clear(); }

void ZMenu::UpdateItemStates(MenuRef menu, int32_t position) {
  // The null test keeps a menu bar from matching a null `menu`; a match ends this branch, not its
  // siblings.
  if (menuRef && menu == menuRef) return;
  for (int i = 0; i < submenus.Count(); ++i)
    if (boost::shared_ptr<ZMenu> submenu = submenus.GetAt(i)) submenu->UpdateItemStates(menu, position);
}

void ZMenu::SetTitle(const ZString& text) {
  title = text;
  // A null title is stored, but the Carbon menu keeps its old one.
  if (menuRef && !text.IsNull()) SetMenuTitleWithCFString(menuRef, text.GetCFString());
}

}  // namespace tarvo

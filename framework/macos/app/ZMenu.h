// ZMenu: a Carbon menu whose items are bound to the application's commands. The application holds
// its menu bar as one ZMenu without a Carbon menu of its own, whose "submenus" are the menus of the
// bar in XML order; when a menu is about to open ("ZMENUINIT"), the application asks the menu bar
// to refresh that menu's items from their commands: enabled or disabled after the command's
// IsEnabled, checked or unchecked after its IsChecked.
//
// The menus of the bar are made from `submenus` XML through the application's class registry,
// under the name "ZMenuClass"; the XML constructor reaches the application's command list through
// the application it is made with. Popup-menu controls and the toolbar make plain menus by title
// and fill them item by item.
//
// Menu XML: the children of the element, in document order:
//   any child with `command` "cmdAbout"  the About item: a new Apple menu (id 128) whose one item
//                                        is that command's menu entry, put before the menu with
//                                        id 1; nothing is added to this menu
//   any child with `mac` "false"         skipped
//   `separator`                          a separator line
//   `menuitem`                           `name`, `type`, `command` and an optional `submenus`
//                                        child, which is built as a menu of its own (recursively)
//                                        whatever the type. `type` "popup": an item titled `name`
//                                        that opens the most recently built submenu of this menu.
//                                        Otherwise a command item: the text, command id, key,
//                                        modifiers and key glyph of the command named `command`;
//                                        with no such command, the text of `command` itself.
//   other tags                           ignored
// "&" marks (accelerator marks of another platform) are removed from the texts of these items,
// and each text is cut at 255 characters first, as the Menu Manager's Pascal texts hold no more.
//
// Menu ids: one process-wide counter, starting at 1, gives the title and XML constructors their
// ids; ids are never reused. Carbon menus are never disposed of by this class: the Menu Manager
// keeps them for the process.
//
// Item numbers start at 1; CheckItem and PopUp take and give 0-based indexes.
//
// Thread rule: the main thread. The lists take their locks for appending and clearing;
// UpdateItemStates reads them by index without.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZLockedList.h"
#include "ZMenuItem.h"
#include "ZObject.h"
#include "ZPoint.h"
#include "ZString.h"
#include "carbon/Menus.h"

namespace tarvo {

class ZApp;
class ZCommandList;
class ZXMLElement;

class ZMenu : public ZObject {
 public:
  // An empty menu without a Carbon menu or id: the application's menu bar.
  ZMenu();
  // A menu with the next id and an empty Carbon title; `title` is kept (and is the object's name)
  // for when the menu hangs under another. `popup` is kept and not read.
  ZMenu(const char* title, bool popup);
  // A menu filled from the children of `xml` (see above), its commands found in `commands`.
  // Raises ZException -1 when the About item cannot be made.
  ZMenu(boost::shared_ptr<ZXMLElement> xml, ZCommandList* commands);
  // The same with the command list of `app`, whose ZException passes when it has none.
  ZMenu(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  ~ZMenu() override;

  virtual uint16_t CountItems();
  // Appends an item titled with `submenu`'s title and hangs `submenu` under it, putting it into the
  // hierarchical menu list. The number is not used.
  virtual void AddSubMenu(ZMenu* submenu, int32_t unused = 0);
  // Not implemented: raise ZException -2.
  virtual void RemoveMenu();
  virtual void GetMenu();
  // 0 appends a separator line; any other value is not implemented (ZException -2).
  virtual void AddSeperator(int32_t kind);
  // Appends an item with the text taken literally (no metacharacters) and command id 0. `number`
  // is kept as the item's reference value (GetMenuItemRefCon, as unsigned 32 bits) for whoever
  // acts on a choice: it is no command id, so choosing the item sends no menu command. The last
  // argument is not used.
  virtual void AddItem(const ZString& text, int32_t number = 0, int32_t unused = 0);
  virtual void RemoveItem();
  // `item` counts from 1.
  virtual void DeleteItem(uint16_t item);
  virtual void RemoveAllItems();
  // Shows the menu as a popup with its top left at `where` (global coordinates) and the item of
  // `index` under the mouse. True with `index` set to the chosen item; false, `index` unchanged,
  // when the person dismissed the menu. `window` is not used.
  virtual bool PopUp(ZPoint where, WindowRef window, int32_t& index);
  // When `menu` is this menu's Carbon menu, refreshes its command items; otherwise passes the
  // request on to each submenu in order. `position` is the menu's position as the opening menu
  // reports it.
  virtual void UpdateItemStates(MenuRef menu, int32_t position);
  virtual void CheckItem(uint16_t index, bool checked);
  virtual void EnableItem();
  // Stores the title and, when there is a Carbon menu, sets it as that menu's title.
  virtual void SetTitle(const ZString& title);
  // Loads the 'MENU' resource and inserts it before the menu `beforeID`. Each item's condensed
  // and extended styles become the option and shift modifiers of its key (the style is cleared);
  // an item whose key is hMenuCmd has its submenu's resource (the id in its mark) installed in
  // the hierarchical list the same way.
  virtual void InstallMenuResource(int16_t resourceID, int16_t beforeID);

  ZString GetTitle() const { return title; }
  // The Carbon menu; null for the menu bar.
  MenuRef GetMenuRef() const { return menuRef; }
  // 0 for the menu bar.
  int32_t GetMenuID() const { return menuID; }

  // Removes every "&" from `text` in place.
  static void StripAmpersands(char* text);

  ZLockedList<boost::shared_ptr<ZMenuItem>> items{"items"};  // one per Carbon item made from XML
  ZLockedList<boost::shared_ptr<ZMenu>> submenus{"submenus"};  // XML order

 protected:
  // A derived menu hands over the Carbon menu it made; it stays that class's to dispose of.
  void SetMenuRef(MenuRef menu) { menuRef = menu; }

 private:
  void MakeCarbonMenu();
  void FillFromXML(boost::shared_ptr<ZXMLElement> xml, ZCommandList* commands);
  void AddAboutItem(boost::shared_ptr<ZXMLElement> child, ZCommandList* commands);
  void AddPopupItem(boost::shared_ptr<ZXMLElement> child);
  void AddCommandItem(boost::shared_ptr<ZXMLElement> child, ZCommandList* commands);

  int32_t menuID;
  MenuRef menuRef;  // not owned
  ZString title;
  [[maybe_unused]] bool popup;  // kept, not read
};

}  // namespace tarvo

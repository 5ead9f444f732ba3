#include "ZMenu.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "ZApp.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The id of the next menu made by title or from XML; ids are never reused in a process.
std::atomic<int32_t> gNextMenuID{1};

// A Menu Manager item text holds at most this many characters.
const size_t kMaxItemText = 255;

// A Str255 of the Mac OS Roman `text`, without its "&" marks; the first 255 bytes are taken
// before the marks go, as the Menu Manager buffer held them.
std::string PascalWithoutAmpersands(const char* text) {
  std::string bounded(text ? text : "");
  if (bounded.size() > kMaxItemText) bounded.resize(kMaxItemText);
  ZMenu::StripAmpersands(&bounded[0]);
  bounded.resize(std::strlen(bounded.c_str()));
  return std::string(1, char(bounded.size())) + bounded;
}

ConstStr255Param AsPascal(const std::string& pascal) { return reinterpret_cast<ConstStr255Param>(pascal.data()); }

// The modifier bits of a command's hot key: control selects the command key, shift stays shift.
UInt8 ModifiersOf(int32_t hotkeyModifiers) {
  const bool control = hotkeyModifiers & ZCommand::kModifierControl;
  const bool shift = hotkeyModifiers & ZCommand::kModifierShift;
  UInt8 modifiers = control ? kMenuNoModifiers : kMenuNoCommandModifier;
  if (shift) modifiers |= kMenuShiftModifier;
  return modifiers;
}

// The glyphs of keys whose character does not show in a menu; 0 for the others.
SInt16 GlyphOf(char key) {
  switch (key) {
    case '#':
    case '$':
      return 0x4C;
    case ' ':
      return 9;
    default:
      return 0;
  }
}

}  // namespace

ZMenu::ZMenu() : menuID(0), menuRef(nullptr), popup(false) {}

ZMenu::ZMenu(const char* title, bool popup) : ZObject(title), menuID(0), menuRef(nullptr), title(title), popup(popup) {
  MakeCarbonMenu();
}

ZMenu::ZMenu(boost::shared_ptr<ZXMLElement> xml, ZCommandList* commands) : menuID(0), menuRef(nullptr), popup(false) {
  MakeCarbonMenu();
  FillFromXML(xml, commands);
}

ZMenu::ZMenu(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
    : ZMenu(xml, app ? app->GetCommandManager() : static_cast<ZCommandList*>(nullptr)) {}

ZMenu::~ZMenu() {
  submenus.Clear();
  items.Clear();
}

void ZMenu::MakeCarbonMenu() {
  menuID = gNextMenuID++;
  menuRef = NewMenu(MenuID(menuID), nullptr);
}

// --- building from XML ---

void ZMenu::FillFromXML(boost::shared_ptr<ZXMLElement> xml, ZCommandList* commands) {
  if (!xml) return;
  for (int i = 0; i < xml->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetChild(i);
    if (!child) continue;
    if (child->AttributeEquals("command", "cmdAbout")) {
      AddAboutItem(child, commands);
      continue;
    }
    if (child->AttributeEquals("mac", "false")) continue;
    if (child->NameEquals("separator")) {
      boost::shared_ptr<ZMenuItem> item(new ZMenuItem);
      item->separator = true;
      items.PushBack(item);
      AppendMenu(menuRef, AsPascal(std::string("\1-")));
    } else if (child->NameEquals("menuitem")) {
      if (boost::shared_ptr<ZXMLElement> nested = child->GetNamedChild("submenus", 0))
        submenus.PushBack(boost::shared_ptr<ZMenu>(new ZMenu(nested, commands)));
      if (child->AttributeEquals("type", "popup"))
        AddPopupItem(child);
      else
        AddCommandItem(child, commands);
    }
  }
}

// The About item lives in a menu of its own at the head of the menu bar; a missing command can
// no more give it a text than a refused insertion can.
void ZMenu::AddAboutItem(boost::shared_ptr<ZXMLElement> child, ZCommandList* commands) {
  static const unsigned char kAppleTitle[] = {1, 0xF0};
  MenuRef apple = NewMenu(128, kAppleTitle);
  boost::shared_ptr<ZCommand> command;
  if (!commands || !commands->FindCommand(child->GetStringAttribute("command"), command) || !command)
    ZTHROW(-1, "Unable to add About menu item");
  ZString text(command->GetMenuName());
  if (InsertMenuItemTextWithCFString(apple, text.GetCFString(), 0, 0, MenuCommand(command->GetMenuId())) != noErr)
    ZTHROW(-1, "Unable to add About menu item");
  InsertMenu(apple, 1);
}

// A popup item without a `submenus` child of its own opens the submenu built last; before any
// submenu is built it opens nothing.
void ZMenu::AddPopupItem(boost::shared_ptr<ZXMLElement> child) {
  boost::shared_ptr<ZMenuItem> item(new ZMenuItem);
  item->popup = true;
  items.PushBack(item);
  AppendMenuItemText(menuRef, AsPascal(PascalWithoutAmpersands(child->GetAttribute("name"))));
  if (submenus.Count() == 0) return;
  boost::shared_ptr<ZMenu> submenu = submenus.GetAt(submenus.Count() - 1);
  InsertMenu(submenu->menuRef, hierMenu);
  SetMenuItemHierarchicalID(menuRef, CountMenuItems(menuRef), MenuID(submenu->menuID));
}

// An item whose command is missing shows the `command` text (empty without one) and stays as the
// Menu Manager made it.
void ZMenu::AddCommandItem(boost::shared_ptr<ZXMLElement> child, ZCommandList* commands) {
  boost::shared_ptr<ZMenuItem> item(new ZMenuItem);
  if (commands) commands->FindCommand(child->GetStringAttribute("command"), item->command);
  items.PushBack(item);
  boost::shared_ptr<ZCommand> command = item->command;
  if (!command) {
    AppendMenuItemText(menuRef, AsPascal(PascalWithoutAmpersands(child->GetAttribute("command"))));
    return;
  }
  AppendMenuItemText(menuRef, AsPascal(PascalWithoutAmpersands(command->GetMenuName())));
  const MenuItemIndex number = CountMenuItems(menuRef);
  SetMenuItemCommandID(menuRef, number, MenuCommand(command->GetMenuId()));
  const char key = char(command->GetHotkey());
  SetMenuItemCommandKey(menuRef, number, false, UInt16(uint8_t(key)));
  const UInt8 modifiers = ModifiersOf(command->GetHotkeyModifiers());
  if (modifiers != kMenuNoModifiers) SetMenuItemModifiers(menuRef, number, modifiers);
  if (const SInt16 glyph = GlyphOf(key)) SetMenuItemKeyGlyph(menuRef, number, glyph);
}

// --- operations ---

uint16_t ZMenu::CountItems() { return CountMenuItems(menuRef); }

void ZMenu::AddSubMenu(ZMenu* submenu, int32_t) {
  if (!submenu) return;
  MenuItemIndex number = 0;
  AppendMenuItemTextWithCFString(menuRef, submenu->title.GetCFString(), 0, 0, &number);
  InsertMenu(submenu->menuRef, hierMenu);
  SetMenuItemHierarchicalID(menuRef, number, MenuID(submenu->menuID));
}

void ZMenu::RemoveMenu() { ZTHROW(-2, "Implement ZMenu::RemoveMenu"); }

void ZMenu::GetMenu() { ZTHROW(-2, "Implement ZMenu::GetMenu"); }

void ZMenu::AddSeperator(int32_t kind) {
  if (kind != 0) ZTHROW(-2, "Implement ZMenu::AddSeperator");
  AppendMenu(menuRef, AsPascal(std::string("\1-")));
}

void ZMenu::AddItem(const ZString& text, int32_t number, int32_t) {
  MenuItemIndex made = 0;
  if (AppendMenuItemTextWithCFString(menuRef, text.GetCFString(), kMenuItemAttrIgnoreMeta, 0, &made) == noErr)
    SetMenuItemRefCon(menuRef, made, URefCon(uint32_t(number)));
}

void ZMenu::RemoveItem() { ZTHROW(-2, "Implement ZMenu::RemoveItem"); }

void ZMenu::DeleteItem(uint16_t item) { DeleteMenuItem(menuRef, item); }

void ZMenu::RemoveAllItems() { DeleteMenuItems(menuRef, 1, CountItems()); }

bool ZMenu::PopUp(ZPoint where, WindowRef, int32_t& index) {
  const long result = PopUpMenuSelect(menuRef, short(where.y), short(where.x), short(index + 1));
  const uint16_t chosen = uint16_t(result & 0xFFFF);
  if (chosen == 0) return false;
  index = int32_t(chosen) - 1;
  return true;
}

void ZMenu::UpdateItemStates(MenuRef menu, int32_t position) {
  if (menuRef && menu == menuRef) {
    for (int i = 0; i < items.Count(); ++i) {
      boost::shared_ptr<ZMenuItem> item = items.GetAt(i);
      if (!item || item->popup || item->separator || !item->command) continue;
      const MenuItemIndex number = MenuItemIndex(i + 1);
      if (item->command->IsEnabled())
        EnableMenuItem(menuRef, number);
      else
        DisableMenuItem(menuRef, number);
      CheckMenuItem(menuRef, number, item->command->IsChecked());
    }
    return;
  }
  for (int i = 0; i < submenus.Count(); ++i)
    if (boost::shared_ptr<ZMenu> submenu = submenus.GetAt(i)) submenu->UpdateItemStates(menu, position);
}

void ZMenu::CheckItem(uint16_t index, bool checked) { CheckMenuItem(menuRef, MenuItemIndex(index + 1), checked); }

void ZMenu::EnableItem() { ZTHROW(-2, "Implement ZMenu::EnableItem"); }

void ZMenu::SetTitle(const ZString& text) {
  title = text;
  if (menuRef && !text.IsNull()) SetMenuTitleWithCFString(menuRef, text.GetCFString());
}

// A 'MENU' resource writes a key's modifiers as item styles: condensed for option, extended for
// shift. An item that opens a submenu carries hMenuCmd as its key and the submenu's id as mark.
void ZMenu::InstallMenuResource(int16_t resourceID, int16_t beforeID) {
  MenuRef loaded = ::GetMenu(resourceID);
  InsertMenu(loaded, beforeID);
  const UInt16 count = CountMenuItems(loaded);
  for (MenuItemIndex item = 1; item <= count; ++item) {
    Style style = normal;
    GetItemStyle(loaded, item, &style);
    SetItemStyle(loaded, item, normal);
    UInt8 modifiers = kMenuNoModifiers;
    if (style & condense) modifiers |= kMenuOptionModifier;
    if (style & extend) modifiers |= kMenuShiftModifier;
    SetMenuItemModifiers(loaded, item, modifiers);
    CharParameter key = 0;
    GetItemCmd(loaded, item, &key);
    if (key == hMenuCmd) {
      CharParameter submenuID = noMark;
      GetItemMark(loaded, item, &submenuID);
      InstallMenuResource(submenuID, hierMenu);
    } else {
      unsigned char text[256];
      GetMenuItemText(loaded, item, text);
      SetMenuItemText(loaded, item, text);
    }
  }
}

void ZMenu::StripAmpersands(char* text) {
  if (!text) return;
  char* kept = text;
  for (const char* c = text; *c; ++c)
    if (*c != '&') *kept++ = *c;
  *kept = '\0';
}

}  // namespace tarvo

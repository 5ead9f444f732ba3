/*
 * Keeps menus in memory and stands in for the user when a pop-up menu opens. gMenus owns the live
 * menus; the menu bar and the hierarchical list merely point into it, so a menu must leave both
 * before it is freed. Item calls mostly run through WithItem, which locks, finds the item by its
 * number from 1 and applies a small function. PopUpMenuSelect takes the next choice queued through
 * PopUpScript, logs the opening and returns the result. One lock guards this state and is not
 * recursive, so code holding it uses the unlocked helpers, not the public calls.
 */
#include "carbon/Menus.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "carbon/MenuModel.h"
#include "carbon/MenuResources.h"
#include "carbon/PopUpScript.h"
#include "corefoundation/MacRoman.h"

namespace {

// The defaults describe an enabled, unmarked item in plain style with no command key, which is
// what AppendMenuItemText adds apart from the text.
struct MenuItem {
  std::u16string text;
  MenuItemAttributes attributes = 0;
  MenuCommand commandID = 0;
  UInt16 characterKey = 0;
  UInt16 virtualKey = 0;
  // Tells whether the virtual key counts. Setting a character key clears this flag but leaves the
  // old virtualKey value behind.
  bool hasVirtualKey = false;
  UInt8 modifiers = kMenuNoModifiers;
  SInt16 glyph = 0;
  // Names a submenu by its menu ID, not by pointer.
  MenuID hierarchicalID = 0;
  // Starts from the attributes for items added with a CFString, then changes separately: enabling
  // or disabling an item leaves its attributes as given.
  bool enabled = true;
  CharParameter mark = noMark;
  Style style = normal;
  URefCon refCon = 0;
};

}  // namespace

// Stands outside the unnamed namespace because MenuRef, used by callers elsewhere, points to this
// type.
struct OpaqueMenuRef {
  MenuID id = 0;
  std::u16string title;
  // Applies to the menu as a whole and is reached as item 0. The items keep their own flags beside
  // it.
  bool enabled = true;
  std::vector<MenuItem> items;
};

namespace {

// Guards the lists below and the contents of the menus. Taking it twice on one thread would
// deadlock.
std::mutex gLock;
std::vector<std::unique_ptr<OpaqueMenuRef>> gMenus;  // every live menu, owned
// In bar order. These are plain pointers; gMenus holds the ownership.
std::vector<MenuRef> gMenuBar;
std::vector<MenuRef> gHierarchical;
// A scripted choice: an item by number (0: a dismissal), or by its text.
struct PopUpChoice {
  MenuItemIndex item;
  bool byText;
  std::u16string text;
};
std::deque<PopUpChoice> gPopUpChoices;
std::deque<carbon::PopUpScript::Opening> gOpenings;  // the latest kMostOpenings
// Goes on counting after old entries drop out of gOpenings, until MenuModel::Reset sets it to
// zero.
uint64_t gOpeningCount = 0;
// Keyed by resource ID, which need not equal the ID of the menu made from it.
std::map<SInt16, carbon::MenuResource> gMenuResources;

std::u16string FromRoman(const std::string& text) {
  std::u16string result;
  // Reading bytes as unsigned keeps those above 127 from turning negative before the lookup.
  for (unsigned char byte : text) result.push_back(__CFMacRomanToUnicode(byte));
  return result;
}

// The first byte is the length: 3, 'C', 'u', 't' gives "Cut". Null gives empty text.
std::u16string FromPascal(ConstStr255Param text) {
  std::u16string result;
  if (!text) return result;
  for (int i = 1; i <= text[0]; ++i) result.push_back(__CFMacRomanToUnicode(text[i]));
  return result;
}

// Into a Str255: at most 255 characters; one without a Mac OS Roman form becomes '?'.
void ToPascal(const std::u16string& text, unsigned char* out) {
  // `out` must have room for 256 bytes, the length and up to 255 characters. A text of 300 units
  // is stored with length 255 and its first 255 units.
  const size_t length = std::min<size_t>(text.size(), 255);
  out[0] = static_cast<unsigned char>(length);
  for (size_t i = 0; i < length; ++i) {
    // Set afresh for each character, so a failed conversion leaves '?' and not the byte before it.
    uint8_t byte = '?';
    __CFUnicodeToMacRoman(text[i], &byte);
    out[i + 1] = byte;
  }
}

std::u16string FromCF(CFStringRef text) { return text ? text->text : std::u16string(); }

// The caller owns the new string; ToUTF8 releases it itself, while the Copy calls pass it on.
CFStringRef ToCF(const std::u16string& text) {
  return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.data()),
                                      CFIndex(text.size()));
}

std::string ToUTF8(const std::u16string& text) {
  CFStringRef made = ToCF(text);
  const std::string result = __CFStringToUTF8(made);
  CFRelease(made);
  return result;
}

void Remove(std::vector<MenuRef>& list, MenuRef menu) { list.erase(std::remove(list.begin(), list.end(), menu), list.end()); }

bool Contains(const std::vector<MenuRef>& list, MenuRef menu) {
  return std::find(list.begin(), list.end(), menu) != list.end();
}

// The item numbered `item` (from 1), or null. The caller holds gLock.
MenuItem* ItemOf(MenuRef menu, MenuItemIndex item) {
  // Item 0 means the menu itself to some callers, so it is not found here; they handle it first.
  if (!menu || item < 1 || item > menu->items.size()) return nullptr;
  return &menu->items[item - 1];
}

// Runs `change` on the item under the lock, answering the Menu Manager's status.
template <typename Change>
OSStatus WithItem(MenuRef menu, MenuItemIndex item, Change change) {
  // Null is refused before locking. `change` runs with the lock held, so it must not call a
  // function that takes the lock.
  if (!menu) return paramErr;
  std::lock_guard<std::mutex> guard(gLock);
  MenuItem* found = ItemOf(menu, item);
  if (!found) return menuItemNotFoundErr;
  change(*found);
  return noErr;
}

// `position` is the number of items that stay in front: 0 inserts at the top, 2 between the second
// and third. A value past the end appends.
void InsertItem(MenuRef menu, size_t position, MenuItem item) {
  position = std::min(position, menu->items.size());
  menu->items.insert(menu->items.begin() + long(position), std::move(item));
}

}  // namespace

// Builds a new menu on each call, so two calls with one resource ID give two independent menus,
// and each needs its own DisposeMenu.
MenuRef GetMenu(SInt16 resourceID) {
  std::unique_ptr<OpaqueMenuRef> menu(new OpaqueMenuRef);
  std::lock_guard<std::mutex> guard(gLock);
  auto found = gMenuResources.find(resourceID);
  if (found == gMenuResources.end()) return nullptr;
  menu->id = found->second.menuID;
  menu->title = FromRoman(found->second.title);
  for (const carbon::MenuResourceItem& entry : found->second.items) {
    MenuItem item;
    // A Pascal string's length byte can count no further than 255, so longer text is cut here.
    item.text = FromRoman(entry.text.substr(0, 255));
    item.characterKey = UInt16(entry.cmdChar);
    item.mark = entry.mark;
    item.style = entry.style;
    menu->items.push_back(item);
  }
  // The menu sits behind a unique_ptr, so the pointer returned stays valid when the vector grows.
  gMenus.push_back(std::move(menu));
  return gMenus.back().get();
}

// The menu belongs to neither list yet, so GetMenuHandle cannot find it until InsertMenu is
// called.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
  std::unique_ptr<OpaqueMenuRef> menu(new OpaqueMenuRef);
  menu->id = menuID;
  menu->title = FromPascal(menuTitle);
  std::lock_guard<std::mutex> guard(gLock);
  gMenus.push_back(std::move(menu));
  return gMenus.back().get();
}

// Both lists drop the menu under the same lock that frees it, so a lookup by ID cannot meet a
// freed one. A pointer not in gMenus is compared but not followed.
void DisposeMenu(MenuRef menu) {
  if (!menu) return;
  std::lock_guard<std::mutex> guard(gLock);
  Remove(gMenuBar, menu);
  Remove(gHierarchical, menu);
  gMenus.erase(std::remove_if(gMenus.begin(), gMenus.end(),
                              [menu](const std::unique_ptr<OpaqueMenuRef>& m) { return m.get() == menu; }),
               gMenus.end());
}

// The ID is set before the menu is published and not changed afterwards, so this reads it without
// the lock. The menu must still be live.
MenuID GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }

// Finds inserted menus only. The menu bar is searched first, so it wins if both lists hold the
// same ID.
MenuRef GetMenuHandle(MenuID menuID) {
  std::lock_guard<std::mutex> guard(gLock);
  for (const std::vector<MenuRef>* list : {&gMenuBar, &gHierarchical})
    for (MenuRef menu : *list)
      if (menu->id == menuID) return menu;
  return nullptr;
}

// A menu already in either list stays where it is; delete it first to move it.
void InsertMenu(MenuRef menu, MenuID beforeID) {
  if (!menu) return;
  std::lock_guard<std::mutex> guard(gLock);
  if (Contains(gMenuBar, menu) || Contains(gHierarchical, menu)) return;
  if (beforeID == hierMenu) {
    gHierarchical.push_back(menu);
    return;
  }
  auto before = std::find_if(gMenuBar.begin(), gMenuBar.end(),
                             [beforeID](MenuRef m) { return beforeID != 0 && m->id == beforeID; });
  // With IDs 1, 2, 3 in the bar, inserting before 2 gives 1, new, 2, 3. An ID of 0 or one not in
  // the bar leaves `before` at the end, so the menu is appended.
  gMenuBar.insert(before, menu);
}

// Takes out at most one menu, looking in the bar first. The menu itself lives on and can be
// inserted again until DisposeMenu frees it.
void DeleteMenu(MenuID menuID) {
  std::lock_guard<std::mutex> guard(gLock);
  for (std::vector<MenuRef>* list : {&gMenuBar, &gHierarchical}) {
    auto it = std::find_if(list->begin(), list->end(), [menuID](MenuRef m) { return m->id == menuID; });
    if (it != list->end()) {
      list->erase(it);
      return;
    }
  }
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title) {
  if (!menu) return paramErr;
  std::lock_guard<std::mutex> guard(gLock);
  // A null title clears the text and is not an error.
  menu->title = FromCF(title);
  return noErr;
}

OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle) {
  if (!menu || !outTitle) return paramErr;
  std::lock_guard<std::mutex> guard(gLock);
  *outTitle = ToCF(menu->title);
  return noErr;
}

UInt16 CountMenuItems(MenuRef menu) {
  if (!menu) return 0;
  std::lock_guard<std::mutex> guard(gLock);
  return UInt16(menu->items.size());
}

// The number handed back is the item count after the append, since items are numbered from 1.
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand commandID, MenuItemIndex* outNewItem) {
  if (!menu) return paramErr;
  std::lock_guard<std::mutex> guard(gLock);
  MenuItem item;
  item.text = FromCF(text);
  item.attributes = attributes;
  item.commandID = commandID;
  item.enabled = !(attributes & kMenuItemAttrDisabled);
  menu->items.push_back(item);
  if (outNewItem) *outNewItem = MenuItemIndex(menu->items.size());
  return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID) {
  if (!menu) return paramErr;
  std::lock_guard<std::mutex> guard(gLock);
  MenuItem item;
  item.text = FromCF(text);
  item.attributes = attributes;
  item.commandID = commandID;
  item.enabled = !(attributes & kMenuItemAttrDisabled);
  // An `afterItem` of 0 puts the item first, and a number beyond the last item appends it.
  InsertItem(menu, afterItem, item);
  return noErr;
}

void AppendMenu(MenuRef menu, ConstStr255Param data) {
  if (!menu) return;
  std::lock_guard<std::mutex> guard(gLock);
  MenuItem item;
  // Text of exactly "-" makes a disabled separator with no text. Anything else is taken literally,
  // with no characters treated as markup.
  if (data && data[0] == 1 && data[1] == '-') {
    item.attributes = kMenuItemAttrSeparator;
    item.enabled = false;
  } else {
    item.text = FromPascal(data);
  }
  menu->items.push_back(item);
}

// Unlike AppendMenu, keeps "-" as ordinary text.
void AppendMenuItemText(MenuRef menu, ConstStr255Param text) {
  if (!menu) return;
  std::lock_guard<std::mutex> guard(gLock);
  MenuItem item;
  item.text = FromPascal(text);
  menu->items.push_back(item);
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) { DeleteMenuItems(menu, item, 1); }

// The first item must exist, but the count is clipped: in a menu of 5, deleting 10 from item 4
// removes items 4 and 5.
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems) {
  if (!menu) return paramErr;
  std::lock_guard<std::mutex> guard(gLock);
  if (!ItemOf(menu, firstItem)) return menuItemNotFoundErr;
  const size_t first = firstItem - 1;
  const size_t last = std::min(menu->items.size(), first + size_t(numItems));
  menu->items.erase(menu->items.begin() + long(first), menu->items.begin() + long(last));
  return noErr;
}

// The caller must release the string. It is written only if the item is found.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
  if (!outText) return paramErr;
  return WithItem(menu, item, [outText](MenuItem& found) { *outText = ToCF(found.text); });
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes) {
  if (!outAttributes) return paramErr;
  return WithItem(menu, item, [outAttributes](MenuItem& found) { *outAttributes = found.attributes; });
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID) {
  return WithItem(menu, item, [commandID](MenuItem& found) { found.commandID = commandID; });
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
  if (!outCommandID) return paramErr;
  return WithItem(menu, item, [outCommandID](MenuItem& found) { *outCommandID = found.commandID; });
}

// The two kinds of key are stored apart. Setting a virtual key leaves the character key in place,
// so that can still be read back.
OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean setVirtualKey, UInt16 key) {
  return WithItem(menu, item, [setVirtualKey, key](MenuItem& found) {
    if (setVirtualKey) {
      found.virtualKey = key;
      found.hasVirtualKey = true;
    } else {
      found.characterKey = key;
      found.hasVirtualKey = false;
    }
  });
}

// Asking for the virtual key gives 0 unless the virtual key was the kind set last; the character
// key is returned as stored.
OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean getVirtualKey, UInt16* outKey) {
  if (!outKey) return paramErr;
  return WithItem(menu, item, [getVirtualKey, outKey](MenuItem& found) {
    *outKey = getVirtualKey ? (found.hasVirtualKey ? found.virtualKey : 0) : found.characterKey;
  });
}

OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers) {
  return WithItem(menu, item, [modifiers](MenuItem& found) { found.modifiers = modifiers; });
}

OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers) {
  if (!outModifiers) return paramErr;
  return WithItem(menu, item, [outModifiers](MenuItem& found) { *outModifiers = found.modifiers; });
}

OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph) {
  return WithItem(menu, item, [glyph](MenuItem& found) { found.glyph = glyph; });
}

OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16* outGlyph) {
  if (!outGlyph) return paramErr;
  return WithItem(menu, item, [outGlyph](MenuItem& found) { *outGlyph = found.glyph; });
}

OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon) {
  return WithItem(menu, item, [refCon](MenuItem& found) { found.refCon = refCon; });
}

OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* outRefCon) {
  if (!outRefCon) return paramErr;
  return WithItem(menu, item, [outRefCon](MenuItem& found) { *outRefCon = found.refCon; });
}

OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID) {
  return WithItem(menu, item, [hierID](MenuItem& found) { found.hierarchicalID = hierID; });
}

OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID) {
  if (!outHierID) return paramErr;
  return WithItem(menu, item, [outHierID](MenuItem& found) { *outHierID = found.hierarchicalID; });
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (!menu) return;
  // Item 0 switches the menu itself and returns before WithItem, which would take the lock a
  // second time and could not find item 0.
  if (item == 0) {
    std::lock_guard<std::mutex> guard(gLock);
    menu->enabled = true;
    return;
  }
  WithItem(menu, item, [](MenuItem& found) { found.enabled = true; });
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (!menu) return;
  if (item == 0) {
    std::lock_guard<std::mutex> guard(gLock);
    menu->enabled = false;
    return;
  }
  WithItem(menu, item, [](MenuItem& found) { found.enabled = false; });
}

// Reports an item's own flag even when its menu is disabled; PopUpMenuSelect requires both.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  if (!menu) return false;
  std::lock_guard<std::mutex> guard(gLock);
  if (item == 0) return menu->enabled;
  const MenuItem* found = ItemOf(menu, item);
  return found && found->enabled;
}

// Unchecking clears whatever mark the item has, not just a check mark.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) {
  SetItemMark(menu, item, checked ? checkMark : noMark);
}

void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter mark) {
  WithItem(menu, item, [mark](MenuItem& found) { found.mark = mark; });
}

// The result is set to noMark before the lookup, so a missing item or null menu still gives a
// defined answer.
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* outMark) {
  if (!outMark) return;
  *outMark = noMark;
  WithItem(menu, item, [outMark](MenuItem& found) { *outMark = found.mark; });
}

// The buffer must hold a full Str255. It becomes an empty string when the item is not found.
void GetMenuItemText(MenuRef menu, MenuItemIndex item, unsigned char* outText) {
  if (!outText) return;
  outText[0] = 0;
  WithItem(menu, item, [outText](MenuItem& found) { ToPascal(found.text, outText); });
}

void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param text) {
  WithItem(menu, item, [text](MenuItem& found) { found.text = FromPascal(text); });
}

void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* outCmdChar) {
  if (!outCmdChar) return;
  *outCmdChar = 0;
  WithItem(menu, item, [outCmdChar](MenuItem& found) { *outCmdChar = CharParameter(found.characterKey); });
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar) {
  WithItem(menu, item, [cmdChar](MenuItem& found) {
    // Keeps the low byte alone, so a negative value is not spread into the upper byte: -1 is
    // stored as 255, not 65535.
    found.characterKey = UInt16(uint8_t(cmdChar));
    found.hasVirtualKey = false;
  });
}

void GetItemStyle(MenuRef menu, MenuItemIndex item, Style* outStyle) {
  if (!outStyle) return;
  *outStyle = normal;
  WithItem(menu, item, [outStyle](MenuItem& found) { *outStyle = found.style; });
}

void SetItemStyle(MenuRef menu, MenuItemIndex item, Style style) {
  WithItem(menu, item, [style](MenuItem& found) { found.style = style; });
}

// Returns without waiting, since the answer comes from the script. An opening is logged whatever
// the outcome, even for a null menu, and 0 means nothing was chosen.
long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem) {
  std::lock_guard<std::mutex> guard(gLock);
  carbon::PopUpScript::Opening opening{menu, top, left, popUpItem, {}, 0};
  // The texts are copied now, so the log shows the menu as it stood at this opening even if it
  // changes later.
  if (menu)
    for (const MenuItem& item : menu->items) opening.items.push_back(ToUTF8(item.text));
  // Stays 0 when no choice is queued, so an unscripted opening ends as a dismissal.
  MenuItemIndex chosen = 0;
  if (!gPopUpChoices.empty()) {
    // Copied, because pop_front destroys the element that front refers to.
    const PopUpChoice choice = gPopUpChoices.front();
    gPopUpChoices.pop_front();
    chosen = choice.item;
    // Takes the first enabled item whose text matches exactly, passing over a disabled one with
    // the same text. No match leaves 0.
    if (choice.byText && menu)
      for (size_t i = 0; i < menu->items.size() && chosen == 0; ++i)
        if (menu->items[i].enabled && menu->items[i].text == choice.text) chosen = MenuItemIndex(i + 1);
  }
  const MenuItem* item = ItemOf(menu, chosen);
  // A null menu makes `item` null, so the test stops before reading the menu. A choice that lands
  // on a disabled item counts as a dismissal but is still used up.
  const bool taken = item && item->enabled && menu->enabled;
  opening.chosen = taken ? chosen : 0;
  gOpenings.push_back(std::move(opening));
  // One entry is added per call, so dropping one is enough to keep the log at its limit.
  if (gOpenings.size() > carbon::PopUpScript::kMostOpenings) gOpenings.pop_front();
  ++gOpeningCount;
  if (!taken) return 0;
  // The menu ID goes in the high 16 bits and the item in the low: ID 5 and item 3 give 327683.
  // Going through uint16_t keeps the bits of a negative ID to those 16.
  return long((uint32_t(uint16_t(menu->id)) << 16) | chosen);
}

namespace carbon {

// Choices are used in the order queued, one per opening. The number is checked when the menu
// opens, not here.
void PopUpScript::Choose(MenuItemIndex item) {
  std::lock_guard<std::mutex> guard(gLock);
  gPopUpChoices.push_back(PopUpChoice{item, false, {}});
}

// The text is matched against the menu at opening time, so it can be queued before the item
// exists.
void PopUpScript::ChooseText(const std::string& text) {
  std::lock_guard<std::mutex> guard(gLock);
  CFStringRef typed = __CFStringCreateWithText(text);
  gPopUpChoices.push_back(PopUpChoice{0, true, FromCF(typed)});
  CFRelease(typed);
}

void PopUpScript::Dismiss() {
  std::lock_guard<std::mutex> guard(gLock);
  gPopUpChoices.push_back(PopUpChoice{0, false, {}});
}

// A copy, oldest first, that later openings do not change.
std::vector<PopUpScript::Opening> PopUpScript::Openings() {
  std::lock_guard<std::mutex> guard(gLock);
  return std::vector<Opening>(gOpenings.begin(), gOpenings.end());
}

// Can exceed the size of Openings, which keeps just the latest ones.
uint64_t PopUpScript::CountOpenings() {
  std::lock_guard<std::mutex> guard(gLock);
  return gOpeningCount;
}

// A result above 0 after a run means that fewer pop-ups opened than were scripted.
int PopUpScript::CountPending() {
  std::lock_guard<std::mutex> guard(gLock);
  return int(gPopUpChoices.size());
}

void PopUpScript::ClearPending() {
  std::lock_guard<std::mutex> guard(gLock);
  gPopUpChoices.clear();
}

// Replaces an earlier resource with the same ID. Menus already made by GetMenu hold their own
// copies and do not change.
void MenuResources::Add(SInt16 resourceID, const MenuResource& resource) {
  std::lock_guard<std::mutex> guard(gLock);
  gMenuResources[resourceID] = resource;
}

// The list is a copy, but its entries still point at the live menus and die with them.
std::vector<MenuRef> MenuModel::MenuBar() {
  std::lock_guard<std::mutex> guard(gLock);
  return gMenuBar;
}

std::vector<MenuRef> MenuModel::HierarchicalMenus() {
  std::lock_guard<std::mutex> guard(gLock);
  return gHierarchical;
}

// Counts live menus whether or not they are inserted, so one that was not disposed of shows up
// here.
int MenuModel::CountMenus() {
  std::lock_guard<std::mutex> guard(gLock);
  return int(gMenus.size());
}

// Frees the menus, so a MenuRef obtained earlier must not be used afterwards. Resources go too and
// have to be added again before GetMenu can find them.
void MenuModel::Reset() {
  std::lock_guard<std::mutex> guard(gLock);
  gMenuBar.clear();
  gHierarchical.clear();
  gMenus.clear();
  gPopUpChoices.clear();
  gOpenings.clear();
  gOpeningCount = 0;
  gMenuResources.clear();
}

}  // namespace carbon

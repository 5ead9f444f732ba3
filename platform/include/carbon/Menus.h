// Carbon stand-in: the Menu Manager. Nothing is drawn: each menu is a record of its id, title,
// enabled state and items, and the menu bar and the hierarchical menu list are two ordered lists
// of menus. Each item keeps its text, attributes, command id, key equivalent, modifiers, key
// glyph, submenu id, enabled state and mark, so that what the framework set can be read back with
// the Menu Manager's own getters; carbon::MenuModel (carbon/MenuModel.h) lists the menu bar for
// tests.
//
// Item numbers start at 1; item 0 stands for the menu itself where the Menu Manager allows it
// (enabling). Texts in Pascal strings are Mac OS Roman and are taken literally: metacharacters are
// not parsed, except that AppendMenu with the text "-" appends a separator.
//
// Two things a person or the application file would supply come from tables that tests and the
// host simulator fill: the choices made in popup menus (carbon/PopUpScript.h: PopUpMenuSelect takes
// the next one and records where and how the menu was opened) and the 'MENU' resources that
// GetMenu loads (carbon/MenuResources.h).
//
// Thread rule: any thread; the model has one lock. A menu is used by one thread at a time.
#pragma once

#include <cstdint>

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFString.h"

typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef unsigned long ItemCount;
typedef const unsigned char* ConstStr255Param;  // a length byte, then up to 255 Mac OS Roman bytes
typedef SInt16 CharParameter;
typedef unsigned char Style;  // a set of the text style bits below

typedef struct OpaqueMenuRef* MenuRef;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef UInt32 MenuItemAttributes;
typedef uintptr_t URefCon;

enum : MenuID { hierMenu = -1 };  // InsertMenu before this id: into the hierarchical menu list

enum : MenuItemAttributes {
  kMenuItemAttrDisabled = 1u << 0,
  kMenuItemAttrSeparator = 1u << 6,
  kMenuItemAttrIgnoreMeta = 1u << 8,
};

// Modifier bits of a key equivalent; without kMenuNoCommandModifier the command key is implied.
enum : UInt8 {
  kMenuNoModifiers = 0,
  kMenuShiftModifier = 1,
  kMenuOptionModifier = 2,
  kMenuControlModifier = 4,
  kMenuNoCommandModifier = 8,
};

enum : CharParameter { noMark = 0, checkMark = 18 };

// The key equivalent of an item that opens a submenu, as a 'MENU' resource writes it; the item's
// mark then holds the submenu's resource id.
enum : CharParameter { hMenuCmd = 0x1B };

enum : Style {
  normal = 0,
  bold = 0x01,
  italic = 0x02,
  underline = 0x04,
  outline = 0x08,
  shadow = 0x10,
  condense = 0x20,
  extend = 0x40,
};

enum : OSStatus { menuItemNotFoundErr = -5622 };

// A new menu made from the 'MENU' resource with that id (carbon/MenuResources.h), in neither list;
// null when there is no such resource. Each call makes a new menu.
MenuRef GetMenu(SInt16 resourceID);
// A new enabled menu with no items, in neither list. The title may be null (empty title).
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
// Takes the menu out of both lists and frees it; its MenuRef is dead afterwards.
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
// The first menu with that id in the menu bar, then in the hierarchical list; null when none.
MenuRef GetMenuHandle(MenuID menuID);
// beforeID 0: at the end of the menu bar; hierMenu: at the end of the hierarchical list; another
// id: before that menu in the menu bar, or at its end when no menu there has the id. A menu that is
// already in a list stays where it is.
void InsertMenu(MenuRef menu, MenuID beforeID);
// Takes the menu with that id out of the menu bar or the hierarchical list; it is not freed.
void DeleteMenu(MenuID menuID);

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
// A new string the caller releases.
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle);

UInt16 CountMenuItems(MenuRef menu);
// Appends an enabled item; `outNewItem` (may be null) receives its number.
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand commandID, MenuItemIndex* outNewItem);
// Inserts after item `afterItem` (0: at the top; past the last: at the end).
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID);
// "-" appends a separator; any other text one item with that text.
void AppendMenu(MenuRef menu, ConstStr255Param data);
void AppendMenuItemText(MenuRef menu, ConstStr255Param text);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems);
// A new string the caller releases.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);

// The item setters and getters answer paramErr for a null menu and menuItemNotFoundErr for an item
// number outside 1 .. CountMenuItems.
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// A character key and a virtual key are kept apart, as the Menu Manager keeps them.
OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean setVirtualKey, UInt16 key);
OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean getVirtualKey, UInt16* outKey);
OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers);
OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers);
OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph);
OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16* outGlyph);
// A value of the caller's own kept with the item; 0 until set.
OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon);
OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* outRefCon);
OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID);
OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID);

// The classic item calls; Pascal texts are cut at 255 characters, and an item outside the menu is
// ignored (its getters answer an empty text, 0 and normal).
void GetMenuItemText(MenuRef menu, MenuItemIndex item, unsigned char* outText);  // a Str255
void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param text);
// The character key equivalent, shared with SetMenuItemCommandKey's character key.
void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* outCmdChar);
void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar);
void GetItemStyle(MenuRef menu, MenuItemIndex item, Style* outStyle);
void SetItemStyle(MenuRef menu, MenuItemIndex item, Style style);

// Shows the menu with item `popUpItem` under the mouse, its top left at (`top`, `left`) in global
// coordinates, and waits for the person: answers the menu's id in the high 16 bits and the chosen
// item in the low 16, or 0 when they dismissed the menu. The choice is the next one queued with
// carbon::PopUpScript (carbon/PopUpScript.h); with none queued, or a choice that names no enabled
// item, the menu is dismissed.
long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);

// Item 0 enables or disables the menu itself. An item number outside the menu is ignored (and
// answers false when asked).
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
// Checking sets the mark checkMark, unchecking sets noMark.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter mark);
// noMark for an item outside the menu.
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* outMark);

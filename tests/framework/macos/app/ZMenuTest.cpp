/*
 * Checks how menu objects made from a title, from XML or from a menu resource appear in the Menu
 * Manager. Most tests load a command list into the application, build a menu whose items name
 * those commands, and read the texts, ids, keys and marks back through Carbon calls on the menu's
 * reference. Changed commands are carried over to their items by UpdateItemStates, so tests of
 * item states call it after each change. Carbon counts items from 1 while the menu's own lists
 * count from 0, and several expectations turn on that difference. The menu model and the message
 * registry are shared by the process, so the fixture renews them around each test.
 */
#include <boost/shared_ptr.hpp>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "TestSupport.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZMenu.h"
#include "ZMessageRegistry.h"
#include "carbon/MenuModel.h"
#include "carbon/MenuResources.h"
#include "carbon/Menus.h"
#include "carbon/PopUpScript.h"

namespace tarvo {
namespace {

using test::ParseXML;
using test::Raised;
using test::ShellApp;

std::string ItemText(MenuRef menu, MenuItemIndex item) {
  CFStringRef text = nullptr;
  if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr) return "<none>";
  std::string utf8 = __CFStringToUTF8(text);
  CFRelease(text);
  return utf8;
}

CharParameter Mark(MenuRef menu, MenuItemIndex item) {
  CharParameter mark = noMark;
  GetItemMark(menu, item, &mark);
  return mark;
}

// A command with a menu entry, hot key and state as the XML gives them.
std::string Command(const std::string& name, const std::string& menuName, int menuId, const std::string& extra = "") {
  // The texts go into the XML unescaped, so a mark as in "&File" reaches the parser as it stands.
  // `extra` lands inside the command, after its menu entry; the hot key rows use it.
  return "<command name=\"" + name + "\" target=\"app\">\n<menu name=\"" + menuName + "\" id=\"" +
         std::to_string(menuId) + "\">\n</menu>\n" + extra + "</command>\n";
}

// Menus made from XML against an application's command list. The Menu Manager starts empty for
// each test; menu ids go on counting across tests, as they do across a process.
class ZMenuTest : public ::testing::Test {
 protected:
  // The registry is created before a test loads commands and destroyed last. `app` is a member, so
  // it is already constructed when this runs and is destroyed only after TearDown.
  void SetUp() override {
    ZMessageRegistry::Create();
    carbon::MenuModel::Reset();
  }
  void TearDown() override {
    carbon::MenuModel::Reset();
    ZMessageRegistry::Destroy();
  }

  // Has to come before Build: a menu made from XML looks its items up in the command list, and
  // even one without items is given an empty list.
  void UseCommands(const std::string& commands) {
    app.AddCommandList(ParseXML("<commandlist name=\"commands\">\n" + commands + "</commandlist>\n"));
  }

  boost::shared_ptr<ZMenu> Build(const std::string& children) {
    return boost::shared_ptr<ZMenu>(new ZMenu(ParseXML("<submenus>\n" + children + "</submenus>\n"), &app));
  }

  // For names the test has loaded itself: callers use the result without checking it for null.
  boost::shared_ptr<ZCommand> Find(const char* name) {
    boost::shared_ptr<ZCommand> command;
    app.GetCommandManager()->FindCommand(name, command);
    return command;
  }

  ShellApp app;
};

TEST(ZMenuStripAmpersands, RemovesEveryMarkInPlace) {
  struct Row {
    const char* text;
    const char* stripped;
  };
  // A doubled mark is no escape for a literal ampersand: "A&&B" loses both and becomes "AB".
  const Row rows[] = {
      {"&File", "File"}, {"A&&B", "AB"}, {"Save &As...&", "Save As..."}, {"&", ""}, {"", ""}, {"Plain", "Plain"},
  };
  for (const Row& row : rows) {
    // A writable copy including the closing zero, since the text is shortened in place and a
    // string literal must not be changed.
    std::vector<char> text(row.text, row.text + std::strlen(row.text) + 1);
    ZMenu::StripAmpersands(text.data());
    EXPECT_STREQ(text.data(), row.stripped) << row.text;
  }
}

TEST_F(ZMenuTest, TitleAndXMLMenusTakeConsecutiveIdsAndTheMenuBarNone) {
  UseCommands("");
  // Without a title or XML the menu stands for the menu bar: it gets id 0 and no Carbon menu, and
  // uses up no number.
  ZMenu bar;
  ZMenu first("First", false);
  boost::shared_ptr<ZMenu> second = Build("");
  ZMenu third("Third", true);
  EXPECT_EQ(bar.GetMenuID(), 0);
  EXPECT_EQ(bar.GetMenuRef(), nullptr);
  // Compared with the first id and not with a fixed number, because the ids a test gets depend on
  // how many menus were made before it.
  EXPECT_EQ(second->GetMenuID(), first.GetMenuID() + 1);
  EXPECT_EQ(third.GetMenuID(), first.GetMenuID() + 2);
  EXPECT_EQ(GetMenuID(third.GetMenuRef()), third.GetMenuID());
  EXPECT_EQ(third.GetTitle().ToStdString(), "Third");
  EXPECT_STREQ(third.GetName(), "Third");
}

TEST_F(ZMenuTest, CommandItemsTakeTheCommandsTextIdKeyModifiersAndGlyph) {
  struct Row {
    const char* hotkey;  // `hotkey` attributes
    UInt16 key;
    UInt8 modifiers;
    SInt16 glyph;
  };
  // The XML's control key becomes the Mac's command key. Carbon implies command unless told
  // otherwise, so a row without control expects kMenuNoCommandModifier and a row with control
  // alone expects kMenuNoModifiers. The key numbers are ASCII codes: 83 is "S", 35 "#", 36 "$" and
  // 32 a space.
  const Row rows[] = {
      {"key=\"83\" control=\"true\" shift=\"true\"", 'S', kMenuShiftModifier, 0},  // command + shift + S
      {"key=\"83\" control=\"true\"", 'S', kMenuNoModifiers, 0},                  // command + S
      {"key=\"83\" shift=\"true\"", 'S', kMenuShiftModifier | kMenuNoCommandModifier, 0},
      {"key=\"83\"", 'S', kMenuNoCommandModifier, 0},
      {"key=\"35\"", '#', kMenuNoCommandModifier, 0x4C},
      {"key=\"36\" control=\"true\"", '$', kMenuNoModifiers, 0x4C},
      {"key=\"32\"", ' ', kMenuNoCommandModifier, 9},
  };
  std::string commands;
  std::string children;
  // Row i becomes command "c" plus i with id 300 + i, and the item after it in the menu. The first
  // row is thus item 1 with id 300 and the seventh is item 7 with id 306, which is why the checks
  // use item - 1.
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    const std::string name = "c" + std::to_string(i);
    commands += Command(name, "Do &" + name, 300 + int(i), std::string("<hotkey ") + rows[i].hotkey + ">\n</hotkey>\n");
    children += "<menuitem command=\"" + name + "\">\n</menuitem>\n";
  }
  UseCommands(commands);
  boost::shared_ptr<ZMenu> menu = Build(children);
  MenuRef ref = menu->GetMenuRef();
  ASSERT_EQ(menu->CountItems(), sizeof rows / sizeof rows[0]);
  for (MenuItemIndex item = 1; item <= menu->CountItems(); ++item) {
    const Row& row = rows[item - 1];
    SCOPED_TRACE(row.hotkey);
    EXPECT_EQ(ItemText(ref, item), "Do c" + std::to_string(item - 1));
    // The starting values differ from what any row expects, so a getter that sets nothing cannot
    // pass.
    MenuCommand id = 0;
    UInt16 key = 0;
    UInt8 modifiers = 0xFF;
    SInt16 glyph = -1;
    GetMenuItemCommandID(ref, item, &id);
    GetMenuItemCommandKey(ref, item, false, &key);
    GetMenuItemModifiers(ref, item, &modifiers);
    GetMenuItemKeyGlyph(ref, item, &glyph);
    EXPECT_EQ(id, MenuCommand(300 + item - 1));
    EXPECT_EQ(key, row.key);
    EXPECT_EQ(modifiers, row.modifiers);
    EXPECT_EQ(glyph, row.glyph);
  }
}

// The mended fault: the command's menu name was copied unbounded into a 256-byte buffer, so a
// longer name overran it. Now it is copied bounded: the item shows its first 255 characters.
TEST_F(ZMenuTest, ACommandItemsLongNameIsCutAt255CharactersInsteadOfOverrunningItsBuffer) {
  // The mark and 299 letters make 300 characters. Cutting at 255 keeps the mark and 254 letters,
  // and removing the mark leaves 254; in the other order 255 letters would remain.
  const std::string longName = "&" + std::string(299, 'n');
  UseCommands(Command("long", longName, 7));
  // The first item takes its text from the command. The second names a command that does not
  // exist, so its own text is shown and has to pass the same limit.
  boost::shared_ptr<ZMenu> menu = Build("<menuitem command=\"long\">\n</menuitem>\n"
                                        "<menuitem command=\"" + longName + "\">\n</menuitem>\n");
  EXPECT_EQ(ItemText(menu->GetMenuRef(), 1), std::string(254, 'n')) << "cut at 255, then the mark removed";
  EXPECT_EQ(ItemText(menu->GetMenuRef(), 2), std::string(254, 'n')) << "a missing command's own text alike";
}

TEST_F(ZMenuTest, UpdateItemStatesFollowsTheCommandsAndSkipsMacFalseItemsSeparatorsAndMissingCommands) {
  UseCommands(Command("hidden", "Hidden", 10) + Command("open", "Open", 11) + Command("mute", "Mute", 12));
  // Six children give four items: "Open", the separator, "Nowhere" and "Mute". The first is left
  // out by mac="false" and the fifth is not a menu item. The separator counts in both lists, so
  // the positions in `items` stay in step with Carbon's numbers.
  boost::shared_ptr<ZMenu> menu = Build(
      "<menuitem command=\"hidden\" mac=\"false\">\n</menuitem>\n"
      "<menuitem command=\"open\">\n</menuitem>\n"
      "<separator>\n</separator>\n"
      "<menuitem command=\"&Nowhere\" mac=\"true\">\n</menuitem>\n"
      "<other command=\"open\">\n</other>\n"
      "<menuitem command=\"mute\">\n</menuitem>\n");
  MenuRef ref = menu->GetMenuRef();
  ASSERT_EQ(menu->CountItems(), 4);
  ASSERT_EQ(menu->items.Count(), 4);
  EXPECT_EQ(ItemText(ref, 1), "Open");
  EXPECT_EQ(ItemText(ref, 3), "Nowhere");
  EXPECT_EQ(ItemText(ref, 4), "Mute");

  Find("open")->Disable();
  Find("mute")->Check();
  // This command has no item here. Its check mark must not land on a neighbour, so "Open" is
  // expected to stay unmarked.
  Find("hidden")->Check();
  // Gives the item without a command a state of its own, so that any change made to it by the
  // update would show.
  DisableMenuItem(ref, 3);
  SetItemMark(ref, 3, checkMark);
  menu->UpdateItemStates(ref, 0);
  EXPECT_FALSE(IsMenuItemEnabled(ref, 1));
  EXPECT_EQ(Mark(ref, 1), noMark);
  EXPECT_FALSE(IsMenuItemEnabled(ref, 3)) << "the item naming no command is left as it was";
  EXPECT_EQ(Mark(ref, 3), checkMark);
  EXPECT_TRUE(IsMenuItemEnabled(ref, 4));
  EXPECT_EQ(Mark(ref, 4), checkMark);

  Find("open")->Enable();
  Find("mute")->Uncheck();
  menu->UpdateItemStates(ref, 0);
  EXPECT_TRUE(IsMenuItemEnabled(ref, 1));
  EXPECT_EQ(Mark(ref, 4), noMark);
  EXPECT_EQ(Mark(ref, 3), checkMark);
}

TEST_F(ZMenuTest, SubmenusAreBuiltForEveryMenuItemAndPopupItemsHangTheLatest) {
  UseCommands(Command("a", "Alpha", 20) + Command("b", "Beta", 21));
  // The first popup item comes before any submenu exists. The command item then builds one but is
  // no popup, so it does not open it. The last item builds its own, which is the latest at that
  // point and the one it opens.
  boost::shared_ptr<ZMenu> menu = Build(
      "<menuitem name=\"&Early\" type=\"popup\">\n</menuitem>\n"
      "<menuitem command=\"a\">\n<submenus>\n<menuitem command=\"b\">\n</menuitem>\n</submenus>\n</menuitem>\n"
      "<menuitem name=\"&Modes\" type=\"popup\">\n<submenus>\n<menuitem command=\"a\">\n</menuitem>\n</submenus>\n"
      "</menuitem>\n");
  MenuRef ref = menu->GetMenuRef();
  ASSERT_EQ(menu->submenus.Count(), 2);
  boost::shared_ptr<ZMenu> modes = menu->submenus.GetAt(1);
  EXPECT_EQ(ItemText(ref, 1), "Early");
  EXPECT_EQ(ItemText(ref, 3), "Modes");
  // Starts at -1 so that the expected 0 must have been written by the call.
  MenuID hung = -1;
  GetMenuItemHierarchicalID(ref, 1, &hung);
  EXPECT_EQ(hung, 0) << "a popup item before any submenu opens nothing";
  GetMenuItemHierarchicalID(ref, 3, &hung);
  EXPECT_EQ(hung, modes->GetMenuID());
  EXPECT_EQ(carbon::MenuModel::HierarchicalMenus(), std::vector<MenuRef>{modes->GetMenuRef()})
      << "the command item's submenu is built but hangs nowhere";

  // Command "a" has an item both in the parent and in the "Modes" submenu. After one change, the
  // item that follows it tells which of the two menus was refreshed.
  Find("a")->Disable();
  menu->UpdateItemStates(modes->GetMenuRef(), 0);
  EXPECT_FALSE(IsMenuItemEnabled(modes->GetMenuRef(), 1)) << "reached through the submenus list";
  EXPECT_TRUE(IsMenuItemEnabled(ref, 2)) << "the parent's own items are not refreshed";
}

TEST_F(ZMenuTest, TheAboutItemGoesIntoAnAppleMenuBeforeMenuOneAndAddsNothingHere) {
  UseCommands(Command("cmdAbout", "About Cantorel", 901));
  // A menu with id 1 is already in the bar, so the test can see that the Apple menu is put in
  // front of it.
  MenuRef first = NewMenu(1, nullptr);
  InsertMenu(first, 0);
  // The item carries mac="false", which would hold back an ordinary item; the About command is
  // still added, though to the Apple menu and not to this one.
  boost::shared_ptr<ZMenu> menu = Build("<menuitem command=\"cmdAbout\" mac=\"false\">\n</menuitem>\n");
  EXPECT_EQ(menu->CountItems(), 0);
  EXPECT_EQ(menu->items.Count(), 0);
  std::vector<MenuRef> bar = carbon::MenuModel::MenuBar();
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[1], first);
  MenuRef apple = bar[0];
  EXPECT_EQ(GetMenuID(apple), 128);
  CFStringRef title = nullptr;
  CopyMenuTitleAsCFString(apple, &title);
  // The three bytes are the UTF-8 form of U+F8FF, the private code point that Apple uses for its
  // logo.
  EXPECT_EQ(__CFStringToUTF8(title), "\xEF\xA3\xBF") << "the Apple logo of Mac OS Roman 0xF0";
  CFRelease(title);
  EXPECT_EQ(ItemText(apple, 1), "About Cantorel");
  MenuCommand id = 0;
  GetMenuItemCommandID(apple, 1, &id);
  EXPECT_EQ(id, 901u);
}

TEST_F(ZMenuTest, AnAboutItemNamingNoCommandIsRefused) {
  UseCommands("");
  // An ordinary item naming a missing command falls back to its own text, but the About item does
  // not: building the menu raises.
  EXPECT_EQ(Raised([&] { Build("<menuitem command=\"cmdAbout\">\n</menuitem>\n"); }), "-1 Unable to add About menu item");
}

TEST_F(ZMenuTest, PopUpOpensWithTheIndexedItemUnderTheMouseAndKeepsTheIndexWhenDismissed) {
  ZMenu menu("Mode", true);
  for (const char* text : {"Off", "Slow", "Fast", "Fastest"}) menu.AddItem(ZString(text));
  DisableMenuItem(menu.GetMenuRef(), 4);
  // The index counts from 0 and Carbon's items from 1. Index 2 opens with item 3 under the mouse,
  // choosing item 1 sets the index to 0, and the next opening therefore starts at item 1.
  int32_t index = 2;
  carbon::PopUpScript::Dismiss();
  EXPECT_FALSE(menu.PopUp(ZPoint(140, 75), nullptr, index));
  EXPECT_EQ(index, 2);
  carbon::PopUpScript::Choose(1);
  EXPECT_TRUE(menu.PopUp(ZPoint(141, 76), nullptr, index));
  EXPECT_EQ(index, 0);
  carbon::PopUpScript::Choose(4);
  EXPECT_FALSE(menu.PopUp(ZPoint(0, 0), nullptr, index)) << "a disabled item cannot be chosen";
  EXPECT_EQ(index, 0);

  std::vector<carbon::PopUpScript::Opening> openings = carbon::PopUpScript::Openings();
  ASSERT_EQ(openings.size(), 3u);
  EXPECT_EQ(openings[0].menu, menu.GetMenuRef());
  // Carbon takes the top before the left, so the point's second value, 75, has to arrive as the
  // top and its first, 140, as the left.
  EXPECT_EQ(openings[0].top, 75);
  EXPECT_EQ(openings[0].left, 140);
  EXPECT_EQ(openings[0].itemUnderMouse, 3);
  EXPECT_EQ(openings[1].itemUnderMouse, 3);
  EXPECT_EQ(openings[2].itemUnderMouse, 1);
}

TEST_F(ZMenuTest, ItemOperationsCountFromZeroOrOneAsDeclared) {
  ZMenu menu("Edit", false);
  ZMenu more("More", true);
  // The parentheses would be read as commands by the older Menu Manager calls. The item has to
  // show them as text, hence the attribute to ignore such characters below.
  menu.AddItem(ZString("Cut (x)"), 44, 0);
  menu.AddSeperator(0);
  menu.AddItem(ZString("Copy"));
  menu.AddSubMenu(&more, 0);
  MenuRef ref = menu.GetMenuRef();
  ASSERT_EQ(menu.CountItems(), 4);
  MenuItemAttributes attributes = 0;
  GetMenuItemAttributes(ref, 1, &attributes);
  EXPECT_EQ(attributes, kMenuItemAttrIgnoreMeta);
  URefCon number = 0;
  // The number passed with the item is kept as its reference value; the command id stays 0, so
  // choosing the item does not pass for a command with id 44.
  GetMenuItemRefCon(ref, 1, &number);
  EXPECT_EQ(number, 44u);
  MenuCommand id = 1;
  GetMenuItemCommandID(ref, 1, &id);
  EXPECT_EQ(id, 0u) << "the number is no command id";
  GetMenuItemAttributes(ref, 2, &attributes);
  EXPECT_EQ(attributes, kMenuItemAttrSeparator);
  EXPECT_EQ(ItemText(ref, 4), "More");
  MenuID hung = 0;
  GetMenuItemHierarchicalID(ref, 4, &hung);
  EXPECT_EQ(hung, more.GetMenuID());
  EXPECT_EQ(carbon::MenuModel::HierarchicalMenus(), std::vector<MenuRef>{more.GetMenuRef()});

  // CheckItem counts from 0 and DeleteItem from 1, so CheckItem(0) and DeleteItem(1) mean the same
  // item, "Cut (x)". Once it is gone the separator moves up, and item 1 has an empty text.
  menu.CheckItem(0, true);
  EXPECT_EQ(Mark(ref, 1), checkMark);
  menu.CheckItem(0, false);
  EXPECT_EQ(Mark(ref, 1), noMark);
  menu.DeleteItem(1);
  EXPECT_EQ(ItemText(ref, 1), "");
  EXPECT_EQ(menu.CountItems(), 3);
  menu.RemoveAllItems();
  EXPECT_EQ(menu.CountItems(), 0);
}

TEST_F(ZMenuTest, TheUnimplementedOperationsRaiseMinusTwo) {
  ZMenu menu("Menu", false);
  struct Row {
    const char* raised;
    std::function<void()> call;
  };
  // Each call is wrapped in a function so that it runs inside Raised, not while the table is
  // built. AddSeperator raises for index 1, whereas the test above appends a separator with index
  // 0.
  const Row rows[] = {
      {"-2 Implement ZMenu::AddSeperator", [&] { menu.AddSeperator(1); }},
      {"-2 Implement ZMenu::RemoveMenu", [&] { menu.RemoveMenu(); }},
      {"-2 Implement ZMenu::GetMenu", [&] { menu.GetMenu(); }},
      {"-2 Implement ZMenu::RemoveItem", [&] { menu.RemoveItem(); }},
      {"-2 Implement ZMenu::EnableItem", [&] { menu.EnableItem(); }},
  };
  for (const Row& row : rows) EXPECT_EQ(Raised(row.call), row.raised);
  EXPECT_EQ(menu.CountItems(), 0) << "AddSeperator(1) appends nothing";
}

TEST_F(ZMenuTest, InstallMenuResourceTurnsStylesIntoModifiersAndInstallsSubmenusAsHierarchical) {
  carbon::MenuResource file;
  file.menuID = 130;
  file.title = "File";
  // The style bits carry modifiers: extend stands for shift and condense for option, while bold
  // adds none. "Save As" thus ends with shift alone, and "Revert" with both. The hMenuCmd key
  // marks an item with a submenu, whose id, 131, sits in the place of the mark.
  file.items = {{"New", 'N', noMark, normal},
                {"Save As\xC9", 'S', noMark, Style(extend | bold)},
                {"Recent", hMenuCmd, 131, normal},
                {"Revert", 'R', noMark, Style(condense | extend)}};
  carbon::MenuResource recent;
  recent.menuID = 131;
  recent.items = {{"Clear", 'K', noMark, condense}};
  carbon::MenuResources::Add(130, file);
  carbon::MenuResources::Add(131, recent);
  // Stands at the end of the bar, so that the loaded menu has something to go before; its id is
  // the second argument of InstallMenuResource.
  MenuRef help = NewMenu(140, nullptr);
  InsertMenu(help, 0);

  ZMenu holder;
  holder.InstallMenuResource(130, 140);
  ASSERT_EQ(carbon::MenuModel::MenuBar().size(), 2u);
  MenuRef loaded = carbon::MenuModel::MenuBar()[0];
  EXPECT_EQ(GetMenuID(loaded), 130);
  ASSERT_EQ(carbon::MenuModel::HierarchicalMenus().size(), 1u);
  MenuRef submenu = carbon::MenuModel::HierarchicalMenus()[0];
  EXPECT_EQ(GetMenuID(submenu), 131);

  struct Row {
    MenuRef menu;
    MenuItemIndex item;
    UInt8 modifiers;
    const char* text;
  };
  const Row rows[] = {
      {loaded, 1, kMenuNoModifiers, "New"},
      {loaded, 2, kMenuShiftModifier, "Save As\xE2\x80\xA6"},
      {loaded, 4, kMenuOptionModifier | kMenuShiftModifier, "Revert"},
      {submenu, 1, kMenuOptionModifier, "Clear"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Both start at 0xFF, so the expected values must have been written. The style reads normal
    // even for the item that was bold, as the bits are cleared once they have been turned into
    // modifiers.
    Style style = 0xFF;
    UInt8 modifiers = 0xFF;
    GetItemStyle(row.menu, row.item, &style);
    GetMenuItemModifiers(row.menu, row.item, &modifiers);
    EXPECT_EQ(style, normal);
    EXPECT_EQ(modifiers, row.modifiers);
    EXPECT_EQ(ItemText(row.menu, row.item), row.text);
  }
}

TEST_F(ZMenuTest, AnApplicationWithoutAMenuClassOfItsOwnBuildsItsMenuBarFromZMenu) {
  UseCommands(Command("open", "Open", 11));
  app.AddMenuBar(ParseXML("<menubar>\n<menuitem name=\"&File\">\n<submenus>\n<menuitem command=\"open\">\n</menuitem>\n"
                          "</submenus>\n</menuitem>\n</menubar>\n"));
  ASSERT_EQ(app.GetMenuBar()->submenus.Count(), 1);
  boost::shared_ptr<ZMenu> file = app.GetMenuBar()->submenus.GetAt(0);
  EXPECT_EQ(carbon::MenuModel::MenuBar(), std::vector<MenuRef>{file->GetMenuRef()});
  EXPECT_EQ(ItemText(file->GetMenuRef(), 1), "Open");
  Find("open")->Disable();
  // The call goes to the bar, which has no Carbon menu of its own, and reaches the "File" menu by
  // its handle through the bar's submenus.
  app.GetMenuBar()->UpdateItemStates(file->GetMenuRef(), 1);
  EXPECT_FALSE(IsMenuItemEnabled(file->GetMenuRef(), 1));
}

}  // namespace
}  // namespace tarvo

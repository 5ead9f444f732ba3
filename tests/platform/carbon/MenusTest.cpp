/*
 * Checks the Carbon menu calls against the shared state behind them: menus made and edited through
 * the C functions, menus loaded from registered resources, and pop-ups answered from a script.
 * Most tests write through one call and read back through another, or through carbon::MenuModel,
 * so a setter and its getter are proved together. The fixture resets the model around each test,
 * which lets tests reuse menu numbers and expect exact counts. Pop-up choices must be queued
 * before the menu is opened, since each opening takes its answer from that queue.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "carbon/MenuModel.h"
#include "carbon/MenuResources.h"
#include "carbon/Menus.h"
#include "carbon/PopUpScript.h"

namespace {

// Releases the string it is given, so pass only a reference the caller owns, such as one from a
// Copy call, and do not use it afterwards.
std::string Text(CFStringRef text) {
  std::string utf8 = __CFStringToUTF8(text);
  CFRelease(text);
  return utf8;
}

std::string ItemText(MenuRef menu, MenuItemIndex item) {
  CFStringRef text = nullptr;
  // On failure there is no string to release; the marker text makes a missing item show up as a
  // readable mismatch.
  if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr) return "<none>";
  return Text(text);
}

// A length-prefixed Mac OS Roman string.
std::vector<unsigned char> PascalBytes(const std::string& text) {
  // The extra byte is for the length. Callers pass data() of the temporary straight into a call,
  // which works because the vector lives until that full expression ends.
  std::vector<unsigned char> bytes(text.size() + 1);
  // One byte holds the length, so text must be at most 255 bytes: 300 would be stored as 44.
  bytes[0] = static_cast<unsigned char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + 1);
  return bytes;
}

class MenusTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps out state left by other tests in the process and leaves none
  // behind.
  void SetUp() override { carbon::MenuModel::Reset(); }
  void TearDown() override { carbon::MenuModel::Reset(); }
};

TEST_F(MenusTest, TheMenuBarAndTheHierarchicalListKeepTheirOrderAndFindMenusById) {
  MenuRef file = NewMenu(1, PascalBytes("File").data());
  MenuRef edit = NewMenu(2, nullptr);
  MenuRef help = NewMenu(3, nullptr);
  MenuRef sub = NewMenu(4, nullptr);
  InsertMenu(file, 0);
  // A before-ID of 0 appends, so the bar is now File, Help; inserting Edit before menu 3 then
  // gives File, Edit, Help.
  InsertMenu(help, 0);
  InsertMenu(edit, 3);  // before Help
  // hierMenu files the menu in a separate list: it never shows in the bar, yet GetMenuHandle still
  // finds it by ID.
  InsertMenu(sub, hierMenu);
  InsertMenu(file, 0);  // already there: stays first
  EXPECT_EQ(carbon::MenuModel::MenuBar(), (std::vector<MenuRef>{file, edit, help}));
  EXPECT_EQ(carbon::MenuModel::HierarchicalMenus(), (std::vector<MenuRef>{sub}));
  EXPECT_EQ(GetMenuHandle(4), sub);
  EXPECT_EQ(GetMenuID(edit), 2);

  CFStringRef title = nullptr;
  ASSERT_EQ(CopyMenuTitleAsCFString(file, &title), noErr);
  EXPECT_EQ(Text(title), "File");

  // Takes Edit off the bar and out of lookup by ID without destroying it, unlike DisposeMenu
  // below.
  DeleteMenu(2);
  EXPECT_EQ(carbon::MenuModel::MenuBar(), (std::vector<MenuRef>{file, help}));
  EXPECT_EQ(GetMenuHandle(2), nullptr);
  DisposeMenu(sub);
  EXPECT_TRUE(carbon::MenuModel::HierarchicalMenus().empty());
  // Four menus were made and only sub was disposed of, so Edit still counts.
  EXPECT_EQ(carbon::MenuModel::CountMenus(), 3);
}

TEST_F(MenusTest, ItemsKeepWhatWasSetOnThemAndAreNumberedFromOne) {
  MenuRef menu = NewMenu(7, nullptr);
  MenuItemIndex added = 0;
  // The index reported is the position at the time of the append: it stays 1 although Save becomes
  // item 2 once About goes in front.
  AppendMenuItemTextWithCFString(menu, CFSTR("Save"), kMenuItemAttrIgnoreMeta, 50000, &added);
  AppendMenu(menu, PascalBytes("-").data());
  AppendMenuItemText(menu, PascalBytes("Quit;(X").data());
  // Inserting after item 0 means at the front, giving About, Save, the separator, Quit.
  InsertMenuItemTextWithCFString(menu, CFSTR("About"), 0, 0, 42);
  ASSERT_EQ(CountMenuItems(menu), 4);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(ItemText(menu, 1), "About");
  EXPECT_EQ(ItemText(menu, 2), "Save");
  EXPECT_EQ(ItemText(menu, 4), "Quit;(X");  // taken literally

  MenuItemAttributes attributes = 0;
  GetMenuItemAttributes(menu, 3, &attributes);
  EXPECT_TRUE(attributes & kMenuItemAttrSeparator);
  MenuCommand command = 0;
  GetMenuItemCommandID(menu, 2, &command);
  EXPECT_EQ(command, 50000u);

  // The false argument says the key is a character, not a virtual key code; the getter has to ask
  // for the same kind.
  SetMenuItemCommandKey(menu, 2, false, 'S');
  SetMenuItemModifiers(menu, 2, kMenuShiftModifier | kMenuNoCommandModifier);
  SetMenuItemKeyGlyph(menu, 2, 76);
  SetMenuItemHierarchicalID(menu, 1, 9);
  UInt16 key = 0;
  UInt8 modifiers = 0;
  SInt16 glyph = 0;
  MenuID hierarchical = 0;
  GetMenuItemCommandKey(menu, 2, false, &key);
  GetMenuItemModifiers(menu, 2, &modifiers);
  GetMenuItemKeyGlyph(menu, 2, &glyph);
  GetMenuItemHierarchicalID(menu, 1, &hierarchical);
  EXPECT_EQ(key, 'S');
  EXPECT_EQ(modifiers, kMenuShiftModifier | kMenuNoCommandModifier);
  EXPECT_EQ(glyph, 76);
  EXPECT_EQ(hierarchical, 9);
  GetMenuItemCommandKey(menu, 2, true, &key);
  EXPECT_EQ(key, 0) << "a character key is no virtual key";

  DeleteMenuItem(menu, 1);
  EXPECT_EQ(ItemText(menu, 1), "Save");
  // Only the separator and Quit remain from item 2 on. Asking for five is no error: the count is
  // cut to what is there, leaving Save.
  EXPECT_EQ(DeleteMenuItems(menu, 2, 5), noErr);
  EXPECT_EQ(CountMenuItems(menu), 1);
}

TEST_F(MenusTest, EnabledStatesAndCheckMarksAreRecordedPerItemAndForTheMenu) {
  MenuRef menu = NewMenu(8, nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("A"), 0, 0, nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("B"), kMenuItemAttrDisabled, 0, nullptr);
  EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
  DisableMenuItem(menu, 1);
  EnableMenuItem(menu, 2);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
  // Item 0 stands for the menu as a whole in the enable calls.
  DisableMenuItem(menu, 0);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 0));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 2)) << "the menu's own state leaves its items alone";

  // Starts at a value that is not noMark, so the first check proves the call wrote its result.
  CharParameter mark = -1;
  GetItemMark(menu, 1, &mark);
  EXPECT_EQ(mark, noMark);
  CheckMenuItem(menu, 1, true);
  GetItemMark(menu, 1, &mark);
  EXPECT_EQ(mark, checkMark);
  CheckMenuItem(menu, 1, false);
  GetItemMark(menu, 1, &mark);
  EXPECT_EQ(mark, noMark);
}

TEST_F(MenusTest, ItemNumbersOutsideTheMenuAndNullMenusAreRefused) {
  MenuRef menu = NewMenu(9, nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("Only"), 0, 0, nullptr);
  MenuCommand command = 0;
  // Item 0 is refused here, though the enable calls take it as the menu itself.
  EXPECT_EQ(SetMenuItemCommandID(menu, 0, 1), menuItemNotFoundErr);
  EXPECT_EQ(SetMenuItemCommandID(menu, 2, 1), menuItemNotFoundErr);
  EXPECT_EQ(GetMenuItemCommandID(nullptr, 1, &command), paramErr);
  // A start beyond the last item is an error, whereas a count that runs past the end is merely cut
  // short.
  EXPECT_EQ(DeleteMenuItems(menu, 3, 1), menuItemNotFoundErr);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 5));
  // This call returns no status, so the test can only see that nothing was marked: the read below
  // replaces -1 with noMark.
  CheckMenuItem(menu, 5, true);
  CharParameter mark = -1;
  GetItemMark(menu, 5, &mark);
  EXPECT_EQ(mark, noMark);
  EXPECT_EQ(CountMenuItems(nullptr), 0);
}

TEST_F(MenusTest, GetMenuMakesANewMenuFromItsResourceEachTimeAndNothingForAnUnknownId) {
  carbon::MenuResource resource;
  // The menu's own ID is separate from the resource ID 129 it is registered and loaded under.
  resource.menuID = 200;
  resource.title = "Edit";
  // With hMenuCmd in the key field, the mark field carries the submenu's ID, here 201, instead of
  // a mark character.
  resource.items = {{"Undo", 'Z', noMark, bold}, {"Recent", hMenuCmd, 201, normal}};
  carbon::MenuResources::Add(129, resource);
  EXPECT_EQ(GetMenu(128), nullptr);
  MenuRef first = GetMenu(129);
  MenuRef second = GetMenu(129);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(GetMenuID(first), 200);
  EXPECT_TRUE(carbon::MenuModel::MenuBar().empty()) << "loading inserts nothing";
  ASSERT_EQ(CountMenuItems(first), 2);

  Style style = normal;
  CharParameter key = 0;
  CharParameter mark = noMark;
  GetItemStyle(first, 1, &style);
  GetItemCmd(first, 1, &key);
  EXPECT_EQ(style, bold);
  EXPECT_EQ(key, 'Z');
  GetItemCmd(first, 2, &key);
  GetItemMark(first, 2, &mark);
  EXPECT_EQ(key, hMenuCmd);
  EXPECT_EQ(mark, 201);
  // style still holds bold from item 1, so reading normal shows that the call overwrites it even
  // for a missing item.
  GetItemStyle(first, 3, &style);
  EXPECT_EQ(style, normal) << "an item outside the menu reads as plain";

  carbon::MenuModel::Reset();
  EXPECT_EQ(GetMenu(129), nullptr) << "a new process starts without resources";
}

TEST_F(MenusTest, ItemTextsReadAsStr255AreCutAt255Characters) {
  MenuRef menu = NewMenu(10, nullptr);
  const std::string longText(300, 'x');
  CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, longText.c_str(), kCFStringEncodingMacRoman);
  AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
  // The item must hold the text by itself from here on, as the test gives up its own reference
  // before reading.
  CFRelease(text);
  // One length byte and 255 characters, the largest Str255.
  unsigned char read[256] = {0};
  GetMenuItemText(menu, 1, read);
  EXPECT_EQ(read[0], 255);
  // 0x8E is e-acute in Mac OS Roman. It comes back as the same byte through the Pascal call and as
  // the UTF-8 pair C3 A9 through the CFString.
  SetMenuItemText(menu, 1, PascalBytes("Caf\x8E").data());
  GetMenuItemText(menu, 1, read);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read + 1), read[0]), "Caf\x8E");
  EXPECT_EQ(ItemText(menu, 1), "Caf\xC3\xA9");
  // read still holds the last text, so a length of 0 shows that a missing item clears it.
  GetMenuItemText(menu, 2, read);
  EXPECT_EQ(read[0], 0);
}

TEST_F(MenusTest, APopUpTakesTheScriptedChoicesInOrderAndRecordsEachOpening) {
  MenuRef menu = NewMenu(0x1234, nullptr);
  for (CFStringRef text : {CFSTR("One"), CFSTR("Two")}) AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
  AppendMenu(menu, PascalBytes("-").data());
  carbon::PopUpScript::Choose(2);
  carbon::PopUpScript::Choose(3);
  // Choices are queued unchecked, so even item 9 of a three-item menu is pending; each is judged
  // when the menu opens.
  carbon::PopUpScript::Choose(9);
  EXPECT_EQ(carbon::PopUpScript::CountPending(), 3);
  // The result packs the menu ID in the high 16 bits and the item in the low 16: 0x1234 and 2 give
  // 0x12340002.
  EXPECT_EQ(PopUpMenuSelect(menu, 10, 20, 1), 0x12340002L);
  EXPECT_EQ(PopUpMenuSelect(menu, 10, 20, 1), 0L) << "a separator cannot be chosen";
  EXPECT_EQ(PopUpMenuSelect(menu, 10, 20, 1), 0L) << "nor an item the menu lacks";
  EXPECT_EQ(PopUpMenuSelect(menu, -5, 7, 2), 0L) << "with nothing queued the person dismisses it";
  std::vector<carbon::PopUpScript::Opening> openings = carbon::PopUpScript::Openings();
  // Openings that chose nothing are recorded too, so all four calls are here.
  ASSERT_EQ(openings.size(), 4u);
  EXPECT_EQ(openings[3].top, -5);
  EXPECT_EQ(openings[3].left, 7);
  EXPECT_EQ(openings[3].itemUnderMouse, 2);
}


// A script names an item by the text a person reads: the first enabled item with that text is
// chosen, one the menu lacks dismisses it; each opening records the texts shown and the choice.
// The record keeps the latest openings and counts them all, so a long session holds a bounded one.
TEST_F(MenusTest, APopUpChoiceByTextTakesTheItemOfThatTextAndTheRecordIsBounded) {
  MenuRef menu = NewMenu(0x0042, nullptr);
  for (CFStringRef text : {CFSTR("Major"), CFSTR("Minor"), CFSTR("Caf\u00e9")})
    AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
  // Makes the text search pass over item 2 and settle on the later Minor, item 4, hence
  // 0x00420004.
  DisableMenuItem(menu, 2);
  AppendMenuItemTextWithCFString(menu, CFSTR("Minor"), 0, 0, nullptr);
  // A text that is not UTF-8 names the item of its Mac OS Roman characters, as a dialog's typed
  // text is read: "Caf\xE9" in Latin-1 is the item a dialog named with it.
  AppendMenuItemTextWithCFString(menu, CFSTR("Caf\u00C8"), 0, 0, nullptr);
  struct Row {
    const char* text;
    long result;
  } rows[] = {{"Major", 0x00420001L}, {"Minor", 0x00420004L}, {"Caf\xC3\xA9", 0x00420003L},
              {"Caf\xE9", 0x00420005L}, {"Blues", 0L},          {"", 0L}};
  for (const Row& row : rows) {
    carbon::PopUpScript::ChooseText(row.text);
    EXPECT_EQ(PopUpMenuSelect(menu, 1, 2, 1), row.result) << row.text;
    // The low 16 bits of the result are the item number, and 0 when the menu was dismissed.
    EXPECT_EQ(carbon::PopUpScript::Openings().back().chosen, MenuItemIndex(row.result & 0xFFFF)) << row.text;
  }
  EXPECT_EQ(carbon::PopUpScript::Openings().back().items,
            (std::vector<std::string>{"Major", "Minor", "Caf\xC3\xA9", "Minor", "Caf\xC3\x88"}));
  const size_t more = carbon::PopUpScript::kMostOpenings + 10;
  // Nothing is queued, so each opening is dismissed but still recorded. Using i as the top makes
  // the latest one recognisable.
  for (size_t i = 0; i < more; ++i) PopUpMenuSelect(menu, short(i), 0, 1);
  EXPECT_EQ(carbon::PopUpScript::Openings().size(), carbon::PopUpScript::kMostOpenings);
  EXPECT_EQ(carbon::PopUpScript::Openings().back().top, short(more - 1));
  // The six rows count as well. Of 6 + kMostOpenings + 10 openings the oldest 16 drop out of the
  // record, but not out of this total.
  EXPECT_EQ(carbon::PopUpScript::CountOpenings(), uint64_t(6 + more));
  carbon::PopUpScript::Choose(1);
  carbon::PopUpScript::ClearPending();
  EXPECT_EQ(carbon::PopUpScript::CountPending(), 0);
}

}  // namespace

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "TestSupport.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZMenu.h"
#include "ZMessage.h"
#include "ZMessageRegistry.h"
#include "ZToolbar.h"
#include "carbon/MenuModel.h"
#include "carbon/Menus.h"

namespace tarvo {
namespace {

using test::ParseXML;
using test::Raised;
using test::ShellApp;

typedef boost::shared_ptr<ZToolbar::ToolbarGroup> GroupPtr;

// What one menu entry shows: its text, the number it carries and the menu it opens (0: none).
struct Entry {
  std::string text;
  URefCon number;
  bool operator==(const Entry& other) const { return text == other.text && number == other.number; }
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) { return out << entry.text << " #" << entry.number; }

std::vector<Entry> Entries(MenuRef menu) {
  std::vector<Entry> entries;
  for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, item, &text);
    URefCon number = 0;
    GetMenuItemRefCon(menu, item, &number);
    entries.push_back(Entry{__CFStringToUTF8(text), number});
    CFRelease(text);
  }
  return entries;
}

// The submenu hanging under `item` of `menu`, or null.
MenuRef Submenu(MenuRef menu, MenuItemIndex item) {
  MenuID id = 0;
  GetMenuItemHierarchicalID(menu, item, &id);
  return id ? GetMenuHandle(id) : nullptr;
}

// The ids of a group's items in iteration order.
std::vector<uint32_t> Ids(const GroupPtr& group) {
  std::vector<uint32_t> ids;
  for (const auto& entry : group->items) ids.push_back(entry.first);
  return ids;
}

std::string Group(const std::string& name, const std::string& items = "") {
  return "<toolbargroup name=\"" + name + "\">\n" + items + "</toolbargroup>\n";
}

std::string Item(const std::string& name, const std::string& id) {
  return "<toolbaritem name=\"" + name + "\"" + (id.empty() ? "" : " id=\"" + id + "\"") + ">\n</toolbaritem>\n";
}

std::string Manager(const std::string& groups, const std::string& toolbars = "") {
  return "<toolbarmanager name=\"tools\">\n<toolbargroups>\n" + groups + "</toolbargroups>\n<toolbars>\n" + toolbars +
         "</toolbars>\n</toolbarmanager>\n";
}

// A listener that counts what it is told.
class CountingListener : public ZToolbar::Listener {
 public:
  void ToolbarChanged(int32_t what) override { told.push_back(what); }
  std::vector<int32_t> told;
};

// Toolbars built from XML against an application with a command list; the Menu Manager starts
// empty for each test.
class ZToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZMessageRegistry::Create();
    carbon::MenuModel::Reset();
    app.AddCommandList(ParseXML(
        "<commandlist name=\"commands\">\n"
        "<command name=\"Play\" target=\"app\">\n<tool tooltip=\"Start playing\">\n</tool>\n</command>\n"
        "<command name=\"Stop\" target=\"app\">\n</command>\n"
        "</commandlist>\n"));
  }
  void TearDown() override {
    carbon::MenuModel::Reset();
    ZMessageRegistry::Destroy();
  }

  boost::shared_ptr<ZToolbar> Build(const std::string& xml) {
    return boost::shared_ptr<ZToolbar>(new ZToolbar(ParseXML(xml), &app));
  }

  static boost::shared_ptr<ZMessage> Change(int32_t what, bool withToolbar, const char* group, uint32_t id) {
    boost::shared_ptr<ZMessage> message(new ZMessage(what));
    if (withToolbar) message->AddItem("toolbarname", boost::shared_ptr<ZString>(new ZString("Main")));
    message->AddItem("groupname", boost::shared_ptr<ZString>(new ZString(group)));
    message->AddItem("itemID", int32_t(id));
    return message;
  }

  ShellApp app;
};

TEST_F(ZToolbarTest, AGroupWithoutItemsHoldsExactlyItsSeparatorAndMenuItemWithEmptySubmenus) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager("<note>\n</note>\n" + Group("First") + "<other name=\"x\">\n</other>\n" +
                                                      Group("Second")));
  struct Row {
    const char* group;
    uint32_t separator;
    uint32_t menuItem;
  };
  const Row rows[] = {{"First", 1000, 20000}, {"Second", 1001, 20001}};  // other tags count for nothing
  for (const Row& row : rows) {
    SCOPED_TRACE(row.group);
    GroupPtr group = toolbar->GetToolbarGroup(row.group);
    ASSERT_EQ(Ids(group), (std::vector<uint32_t>{row.separator, row.menuItem}));
    const ZToolbar::ToolbarButton& separator = *group->items[row.separator];
    const ZToolbar::ToolbarButton& menuItem = *group->items[row.menuItem];
    EXPECT_EQ(separator.imageName, "separator");
    EXPECT_EQ(separator.label, "separator");
    EXPECT_EQ(separator.tooltip, "Move Toolbar Group");
    EXPECT_FALSE(separator.opensMenu);
    EXPECT_FALSE(separator.command);
    EXPECT_EQ(menuItem.imageName, "menu");
    EXPECT_EQ(menuItem.tooltip, "Add/Remove items to toolbar group");
    EXPECT_TRUE(menuItem.opensMenu);
    for (const ZToolbar::ToolbarButton* item : {&separator, &menuItem}) {
      EXPECT_TRUE(item->shown);
      EXPECT_EQ(item->state, 1);
    }
    ASSERT_TRUE(separator.menu);
    EXPECT_EQ(separator.menu, menuItem.menu) << "the group's items share its menu";
    EXPECT_EQ(separator.menu->GetTitle(), "Toolbar Group");
    MenuRef menu = separator.menu->GetMenuRef();
    EXPECT_EQ(Entries(menu), (std::vector<Entry>{{"Add Items", 0}, {"Remove Items", 0}, {"", 0},
                                                 {"Load Toolbar...", 3}, {"Save Toolbar...", 4}}));
    ASSERT_NE(Submenu(menu, 1), nullptr);
    ASSERT_NE(Submenu(menu, 2), nullptr);
    EXPECT_EQ(CountMenuItems(Submenu(menu, 1)), 0);
    EXPECT_EQ(CountMenuItems(Submenu(menu, 2)), 0);
  }
  EXPECT_NE(toolbar->GetToolbarGroup("First")->items.begin()->second->menu,
            toolbar->GetToolbarGroup("Second")->items.begin()->second->menu);
}

TEST_F(ZToolbarTest, ItemsIterateByIdTakeTheirCommandsAndTooltipsAndAppearInBothSubmenus) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(
      Group("Zero") + Group("Transport", Item("Play", "1001") + Item("Stop", "5") + Item("Loop", "") +
                                         Item("Rewind", "20001") + Item("Stop", "7"))));
  GroupPtr group = toolbar->GetToolbarGroup("Transport");  // g = 1
  EXPECT_EQ(Ids(group), (std::vector<uint32_t>{5, 7, 1001, 20001, 4294967295u}));

  struct Row {
    uint32_t id;
    const char* label;
    const char* tooltip;
    bool command;
  };
  const Row rows[] = {
      {5, "Stop", "Stop", true},  // a command without a tooltip
      {7, "Stop", "Stop", true},
      {1001, "Play", "Start playing", true},                             // replaced the separator
      {20001, "menu", "Add/Remove items to toolbar group", false},       // the menu item came last
      {4294967295u, "Loop", "Loop", false},                              // no id, no command
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const ZToolbar::ToolbarButton& item = *group->items[row.id];
    EXPECT_EQ(item.id, row.id);
    EXPECT_EQ(item.label, row.label);
    EXPECT_EQ(item.imageName, row.label);
    EXPECT_EQ(item.tooltip, row.tooltip);
    EXPECT_EQ(bool(item.command), row.command);
  }
  EXPECT_EQ(group->items[1001]->command->GetName(), std::string("Play"));

  MenuRef menu = group->items[5]->menu->GetMenuRef();
  EXPECT_EQ(Entries(Submenu(menu, 1)),
            (std::vector<Entry>{{"Play", 1001}, {"Stop", 5}, {"Loop", 4294967295u}, {"Rewind", 20001}, {"Stop", 7}}));
  EXPECT_EQ(Entries(Submenu(menu, 2)),
            (std::vector<Entry>{{"Play", 11001}, {"Stop", 10005}, {"Loop", 9999}, {"Rewind", 30001}, {"Stop", 10007}}));
}

TEST_F(ZToolbarTest, AToolbarsGroupsIterateInByteOrderAndPositionsCountAdditionsNotGaps) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(
      Group("mix") + Group("Mix") + Group("Mixer") + Group("\xC9" "dit") + Group("edit"),
      "<toolbar name=\"Main\">\n<toolbargroupitem name=\"mix\">\n</toolbargroupitem>\n<skip name=\"Mix\">\n</skip>\n"
      "<toolbargroupitem name=\"\xC9" "dit\">\n</toolbargroupitem>\n<toolbargroupitem name=\"Mixer\">\n</toolbargroupitem>\n"
      "<toolbargroupitem name=\"Mix\">\n</toolbargroupitem>\n</toolbar>\n"));
  auto order = [&] {
    std::vector<std::string> names;
    for (const auto& entry : toolbar->GetToolbar("Main")->groups)
      names.push_back(entry.second->name.ToStdString() + " " + std::to_string(entry.second->position));
    return names;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"Mix 3", "Mixer 2", "mix 0", "\xC9" "dit 1"}))
      << "capitals first, a name before its extensions, Mac OS Roman 0xC9 after ASCII";
  EXPECT_EQ(toolbar->CountToolbarItems("Main"), 8);

  toolbar->RemoveGroupFromToolbar("Main", "mix");
  toolbar->AddGroupToToolbar("Main", "edit");
  EXPECT_EQ(order(), (std::vector<std::string>{"Mix 3", "Mixer 2", "edit 4", "\xC9" "dit 1"}));
  toolbar->AddGroupToToolbar("Main", "Mix");
  EXPECT_EQ(order(), (std::vector<std::string>{"Mix 5", "Mixer 2", "edit 4", "\xC9" "dit 1"}))
      << "adding a shown group moves it to the next position";
  EXPECT_EQ(toolbar->GetToolbar("Main")->groupCounter, 6);
}

TEST_F(ZToolbarTest, GroupsAreSharedAndReplacingOneLeavesBuiltToolbarsTheOldObject) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(
      Group("Edit", Item("Stop", "1")) + Group("Edit", Item("Play", "2")),
      "<toolbar name=\"Main\">\n<toolbargroupitem name=\"Edit\">\n</toolbargroupitem>\n</toolbar>\n"));
  GroupPtr shown = toolbar->GetToolbar("Main")->groups.at("Edit");
  EXPECT_EQ(shown, toolbar->GetToolbarGroup("Edit")) << "the toolbars, built after all groups, show the later one";
  EXPECT_EQ(Ids(shown), (std::vector<uint32_t>{2, 1001, 20001}));

  toolbar->SetToolbarItemState("Edit", 2, 7);
  EXPECT_EQ(shown->items[2]->state, 7);
  toolbar->CreateToolbarGroup("Edit");
  EXPECT_EQ(toolbar->GetToolbar("Main")->groups.at("Edit"), shown);
  EXPECT_TRUE(toolbar->GetToolbarGroup("Edit")->items.empty());
}

TEST_F(ZToolbarTest, LookupsOfUnknownNamesRaiseAndUnknownIdsChangeNothing) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(Group("Edit")));
  struct Row {
    const char* what;
    std::function<void()> call;
    const char* raised;
  };
  const Row rows[] = {
      {"toolbar", [&] { toolbar->GetToolbar("Main"); }, "-1 No toolbar found."},
      {"count", [&] { toolbar->CountToolbarItems("Main"); }, "-1 No toolbar found."},
      {"remove group", [&] { toolbar->RemoveGroupFromToolbar("Main", "Edit"); }, "-1 No toolbar found."},
      {"group", [&] { toolbar->GetToolbarGroup("edit"); }, "-1 No toolbar group found."},
      {"state", [&] { toolbar->GetToolbarItemState("Other", 1000); }, "-1 No toolbar group found."},
      {"show", [&] { toolbar->ShowToolbarItem("Other", 1000, false); }, "-1 No toolbar group found."},
      {"add item", [&] { toolbar->AddToolbarItem("Other", "x", 1, "x", "x", {}, false, {}); }, "-1 No toolbar group found."},
  };
  for (const Row& row : rows) EXPECT_EQ(Raised(row.call), row.raised) << row.what;

  toolbar->CreateToolbar("Main");
  EXPECT_EQ(Raised([&] { toolbar->AddGroupToToolbar("Main", "Other"); }), "-1 No toolbar group found.");
  EXPECT_EQ(toolbar->GetToolbar("Main")->groupCounter, 0);
  EXPECT_EQ(toolbar->GetToolbarItemState("Edit", 5), -1);
  toolbar->ShowToolbarItem("Edit", 5, false);
  toolbar->SetToolbarItemState("Edit", 5, 3);
  toolbar->ExecuteToolbarItem("Edit", 1000);  // an item without a command runs nothing
  EXPECT_EQ(Ids(toolbar->GetToolbarGroup("Edit")), (std::vector<uint32_t>{1000, 20000}));
  toolbar->DeleteToolbar("Main");
  toolbar->DeleteToolbar("Main");
  EXPECT_EQ(Raised([&] { toolbar->GetToolbar("Main"); }), "-1 No toolbar found.");
  EXPECT_NO_THROW(toolbar->GetToolbarGroup("Edit"));
}

TEST_F(ZToolbarTest, ANameWithoutAMacRomanFormCanBeNoKey) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(""));
  const UniChar kanji[] = {0x97F3, 0x697D};
  CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, kanji, 2);
  const ZString name(text);
  CFRelease(text);
  EXPECT_EQ(Raised([&] { toolbar->CreateToolbarGroup(name); }), "-1 A toolbar or group name must have a Mac OS Roman form.");
  EXPECT_EQ(Raised([&] { toolbar->CreateToolbar(name); }), "-1 A toolbar or group name must have a Mac OS Roman form.");
  EXPECT_EQ(Raised([&] { toolbar->GetToolbarGroup(name); }), "-1 No toolbar group found.");
  EXPECT_EQ(Raised([&] { toolbar->CreateToolbarGroup(ZString()); }),
            "-1 A toolbar or group name must have a Mac OS Roman form.");
  EXPECT_TRUE(toolbar->GetToolbarGroups().empty());
}

TEST_F(ZToolbarTest, SetUpElementsWithoutANameAreRefused) {
  struct Row {
    std::string xml;
    const char* raised;
  };
  const Row rows[] = {
      {Manager("<toolbargroup>\n</toolbargroup>\n"),
       "-1 ZToolbar::ZToolbar, a <toolbargroup> needs a name with a Mac OS Roman form."},
      {Manager(Group("G", "<toolbaritem id=\"3\">\n</toolbaritem>\n")),
       "-1 ZToolbar::ZToolbar, a <toolbaritem> needs a name with a Mac OS Roman form."},
      {Manager(Group("G"), "<toolbar>\n</toolbar>\n"),
       "-1 ZToolbar::ZToolbar, a <toolbar> needs a name with a Mac OS Roman form."},
      {Manager(Group("G"), "<toolbar name=\"T\">\n<toolbargroupitem>\n</toolbargroupitem>\n</toolbar>\n"),
       "-1 ZToolbar::ZToolbar, a <toolbargroupitem> needs a name with a Mac OS Roman form."},
      {Manager(Group("G"), "<toolbar name=\"T\">\n<toolbargroupitem name=\"H\">\n</toolbargroupitem>\n</toolbar>\n"),
       "-1 No toolbar group found."},
  };
  for (const Row& row : rows) EXPECT_EQ(Raised([&] { Build(row.xml); }), row.raised) << row.xml;
}

TEST_F(ZToolbarTest, ItemsNeedTheApplicationsCommandListButEmptyGroupsDoNot) {
  ShellApp bare;
  EXPECT_EQ(Raised([&] { ZToolbar(ParseXML(Manager(Group("G"))), &bare); }), "no exception");
  EXPECT_EQ(Raised([&] { ZToolbar(ParseXML(Manager(Group("G", Item("Play", "1")))), &bare); }),
            "-1 Unable to return ZCommandManager because it doesn't exist.");
  EXPECT_EQ(Raised([&] { ZToolbar(ParseXML("<toolbarmanager name=\"empty\">\n</toolbarmanager>\n"), &bare); }),
            "no exception");
}

TEST_F(ZToolbarTest, AListenerAddedTwiceIsToldTwiceAndRemovedOnceForBoth) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(Group("Edit")));
  CountingListener twice;
  CountingListener once;
  toolbar->AddListener(&twice);
  toolbar->AddListener(&once);
  toolbar->AddListener(&twice);
  EXPECT_EQ(toolbar->CountListeners(), 3);
  toolbar->NotifyListeners("Edit");
  EXPECT_EQ(twice.told, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(once.told, (std::vector<int32_t>{0}));
  toolbar->RemoveListener(&twice);
  EXPECT_EQ(toolbar->CountListeners(), 1);
  toolbar->NotifyListeners("Edit");
  EXPECT_EQ(twice.told.size(), 2u);
  EXPECT_EQ(once.told.size(), 2u);
  toolbar->RemoveAllListeners();
  EXPECT_EQ(toolbar->CountListeners(), 0);
}

// The mended fault: "ZADDTOOLBARITEM" passed false to ShowToolbarItem, hiding the item just as
// "ZREMOVETOOLBARITEM" does, so nothing could show a hidden item again. Now it shows the item.
TEST_F(ZToolbarTest, AddToolbarItemShowsAHiddenItemAgainAndRemoveHidesIt) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(Group("Transport", Item("Play", "4"))));
  CountingListener listener;
  toolbar->AddListener(&listener);
  const boost::shared_ptr<ZToolbar::ToolbarButton> play = toolbar->GetToolbarGroup("Transport")->items.at(4);
  toolbar->HandleZMessage(Change(ZREMOVETOOLBARITEM, true, "Transport", 4));
  EXPECT_FALSE(play->shown);
  toolbar->HandleZMessage(Change(ZADDTOOLBARITEM, true, "Transport", 4));
  EXPECT_TRUE(play->shown);
  toolbar->HandleZMessage(Change(ZADDTOOLBARITEM, true, "Transport", 99));
  EXPECT_EQ(listener.told.size(), 3u) << "an unknown id changes nothing but is still told";
  toolbar->HandleZMessage(Change(ZABOUT, true, "Transport", 4));
  EXPECT_EQ(listener.told.size(), 3u);
}

TEST_F(ZToolbarTest, AChangeMessageMissingAnItemRaisesBeforeAnythingChanges) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(Group("Transport", Item("Play", "4"))));
  CountingListener listener;
  toolbar->AddListener(&listener);
  boost::shared_ptr<ZMessage> noGroup(new ZMessage(ZREMOVETOOLBARITEM));
  noGroup->AddItem("toolbarname", boost::shared_ptr<ZString>(new ZString("Main")));
  boost::shared_ptr<ZMessage> noId(new ZMessage(ZREMOVETOOLBARITEM));
  noId->AddItem("toolbarname", boost::shared_ptr<ZString>(new ZString("Main")));
  noId->AddItem("groupname", boost::shared_ptr<ZString>(new ZString("Transport")));
  struct Row {
    boost::shared_ptr<ZMessage> message;
    const char* raised;
  };
  const Row rows[] = {
      {Change(ZREMOVETOOLBARITEM, false, "Transport", 4), "-1 Couldn't find toolbarname in Message"},
      {noGroup, "-1 Couldn't find groupname in Message"},
      {noId, "-1 Couldn't find itemname in Message"},
      {Change(ZREMOVETOOLBARITEM, true, "Mixer", 4), "-1 No toolbar group found."},
  };
  for (const Row& row : rows) EXPECT_EQ(Raised([&] { toolbar->HandleZMessage(row.message); }), row.raised);
  EXPECT_TRUE(toolbar->GetToolbarGroup("Transport")->items.at(4)->shown);
  EXPECT_TRUE(listener.told.empty());
}

TEST_F(ZToolbarTest, TheToolbarIsAHandlerOfItsLooperThatAnswersZObject) {
  boost::shared_ptr<ZToolbar> toolbar = Build(Manager(""));
  EXPECT_STREQ(toolbar->GetName(), "tools");
  EXPECT_STREQ(toolbar->GetClassName(), "ZObject");
  EXPECT_TRUE(toolbar->IsKindOf("ZHandlerClass"));
  EXPECT_FALSE(toolbar->IsKindOf("ZToolbarClass"));
  EXPECT_EQ(toolbar->GetApp(), &app);
  EXPECT_EQ(Raised([&] { toolbar->ExtractHeader(); }), "-2 Implement ExtractHeader\n");
}

}  // namespace
}  // namespace tarvo

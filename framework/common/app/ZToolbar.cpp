/*
 * Holds the toolbar model as two maps by name, one of toolbars and one of groups, where toolbars
 * point at the same group objects the group map holds. The constructor fills the groups from XML
 * first and the toolbars second. Later changes arrive as show and hide messages, which look the
 * group up, change the item and then notify the listeners; the direct item calls use the same
 * lookup but notify nobody. Names become byte-string keys through KeyOf: storing needs such a key,
 * while a lookup treats a name without one as not found.
 */
#include "ZToolbar.h"

#include <vector>

#include "ZApp.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZException.h"
#include "ZMenu.h"
#include "ZMessage.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// The built-in items of group g have these ids plus g.
const uint32_t kSeparatorId = 1000;
// Items sit in a map ordered by id, so group 2 has its separator at 1002 and its menu item at
// 20002, with ids between those falling between them. These ids share the map with the XML items,
// and an equal id replaces the earlier entry.
const uint32_t kMenuItemId = 20000;
// A "Remove Items" entry carries its item's id plus this, in wrapping unsigned arithmetic.
const uint32_t kRemoveEntryOffset = 10000;

// The name's Mac OS Roman bytes into `key`; false for a null name or one without that form.
bool KeyOf(const ZString& name, std::string& key) {
  if (name.IsNull()) return false;
  // One zero-filled byte beyond the reported size keeps the buffer terminated, since assign reads
  // up to the first zero.
  std::vector<char> bytes(size_t(name.GetCStringSize()) + 1, '\0');
  if (!name.GetCString(bytes.data())) return false;
  key.assign(bytes.data());
  return true;
}

// For names about to be stored, where a key is required; lookups and removals call KeyOf and treat
// such a name as not found.
std::string KeyOrRaise(const ZString& name) {
  std::string key;
  if (!KeyOf(name, key)) ZTHROW(-1, "A toolbar or group name must have a Mac OS Roman form.");
  return key;
}

// The `name` of a set-up element, which every toolbar element must have as a usable key.
ZString RequiredName(boost::shared_ptr<ZXMLElement> xml) {
  boost::shared_ptr<ZString> name = xml->GetStringAttribute("name");
  std::string key;
  if (!name || !KeyOf(*name, key))
    ZTHROW(-1, std::string("ZToolbar::ZToolbar, a <") + xml->GetName() + "> needs a name with a Mac OS Roman form.");
  return *name;
}

}  // namespace

ZToolbar::ZToolbar(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZHandler(xml, looper) {
  if (!xml) return;
  // Groups come first because AddGroupToToolbar raises for a group that does not exist yet.
  BuildGroups(xml->GetNamedChild("toolbargroups", 0));
  BuildToolbars(xml->GetNamedChild("toolbars", 0));
}

ZToolbar::~ZToolbar() { RemoveAllListeners(); }

// --- set-up ---

void ZToolbar::BuildGroups(boost::shared_ptr<ZXMLElement> list) {
  if (!list) return;
  // Counts only `toolbargroup` children, so skipped tags leave no gap: group, other tag, group
  // gives 0 and 1.
  uint32_t index = 0;
  for (int i = 0; i < list->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> child = list->GetChild(i);
    if (!child || !child->NameEquals("toolbargroup")) continue;
    BuildGroup(child, index++);
  }
}

// The group's menu offers its items to add and to remove; the toolbar keeps the menu only
// through the group's items, and the two submenus only through the menu.
void ZToolbar::BuildGroup(boost::shared_ptr<ZXMLElement> xml, uint32_t index) {
  const ZString name = RequiredName(xml);
  CreateToolbarGroup(name);
  boost::shared_ptr<ZMenu> menu(new ZMenu("Toolbar Group", true));
  ZMenu adding("Add Items", true);
  ZMenu removing("Remove Items", true);
  menu->AddSubMenu(&adding, 0);
  menu->AddSubMenu(&removing, 0);
  const boost::shared_ptr<ZCommand> none;
  AddToolbarItem(name, "separator", kSeparatorId + index, "separator", "Move Toolbar Group", none, false, menu);

  for (int i = 0; i < xml->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetChild(i);
    if (!child || !child->NameEquals("toolbaritem")) continue;
    const ZString itemName = RequiredName(child);
    const uint32_t id = child->GetUIntAttribute("id");
    // Fetched inside the loop, so a group without items can be built with no application.
    ZApp* app = GetApp();
    if (!app) ZTHROW(-1, "Unable to return ZCommandManager because it doesn't exist.");
    boost::shared_ptr<ZCommand> command;
    app->GetCommandManager()->FindCommand(itemName, command);
    ZString tooltip = itemName;
    if (command && command->GetTooltip()) tooltip = *command->GetTooltip();
    AddToolbarItem(name, itemName, id, itemName, tooltip, command, false, menu);
    adding.AddItem(itemName, int32_t(id), 0);
    // Id 5 gives entry 10005. An item without an id has 4294967295, which wraps to 9999 here and
    // appears as -1 in the entry above.
    removing.AddItem(itemName, int32_t(id + kRemoveEntryOffset), 0);
  }

  menu->AddSeperator(0);
  menu->AddItem("Load Toolbar...", 3, 0);
  menu->AddItem("Save Toolbar...", 4, 0);
  AddToolbarItem(name, "menu", kMenuItemId + index, "menu", "Add/Remove items to toolbar group", none, true, menu);
}

void ZToolbar::BuildToolbars(boost::shared_ptr<ZXMLElement> list) {
  if (!list) return;
  for (int i = 0; i < list->CountChildren(); ++i) {
    boost::shared_ptr<ZXMLElement> toolbar = list->GetChild(i);
    if (!toolbar || !toolbar->NameEquals("toolbar")) continue;
    const ZString name = RequiredName(toolbar);
    CreateToolbar(name);
    for (int j = 0; j < toolbar->CountChildren(); ++j) {
      boost::shared_ptr<ZXMLElement> shown = toolbar->GetChild(j);
      if (shown && shown->NameEquals("toolbargroupitem")) AddGroupToToolbar(name, RequiredName(shown));
    }
  }
}

// --- messages ---

void ZToolbar::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message || (message->what != ZADDTOOLBARITEM && message->what != ZREMOVETOOLBARITEM)) return;
  boost::shared_ptr<ZString> toolbarName;
  boost::shared_ptr<ZString> groupName;
  uint32_t id = 0;
  if (!message->FindItem("toolbarname", toolbarName)) ZTHROW(-1, "Couldn't find toolbarname in Message");
  if (!message->FindItem("groupname", groupName)) ZTHROW(-1, "Couldn't find groupname in Message");
  if (!message->FindItem("itemID", id)) ZTHROW(-1, "Couldn't find itemname in Message");
  const ZString group = groupName ? *groupName : ZString();
  // An unknown group raises here, before any listener is told; an unknown id changes nothing, yet
  // the listeners are still told.
  ShowToolbarItem(group, id, message->what == ZADDTOOLBARITEM);
  NotifyListeners(group);
}

// --- toolbars and groups ---

boost::shared_ptr<ZToolbar::Toolbar> ZToolbar::CreateToolbar(ZString name) {
  const std::string key = KeyOrRaise(name);
  boost::shared_ptr<Toolbar> toolbar(new Toolbar);
  toolbar->name = name;
  toolbars[key] = toolbar;
  return toolbar;
}

void ZToolbar::DeleteToolbar(ZString name) {
  std::string key;
  if (KeyOf(name, key)) toolbars.erase(key);
}

boost::shared_ptr<ZToolbar::Toolbar> ZToolbar::GetToolbar(ZString name) {
  std::string key;
  // A name without a key takes the same path as an unknown one and raises below.
  auto found = KeyOf(name, key) ? toolbars.find(key) : toolbars.end();
  if (found == toolbars.end()) ZTHROW(-1, "No toolbar found.");
  return found->second;
}

int32_t ZToolbar::CountToolbarItems(ZString toolbarName) {
  int32_t count = 0;
  // A group built from three XML items with ids of their own adds five here, as its separator and
  // menu item count too.
  for (const auto& entry : GetToolbar(toolbarName)->groups) count += int32_t(entry.second->items.size());
  return count;
}

boost::shared_ptr<ZToolbar::ToolbarGroup> ZToolbar::CreateToolbarGroup(ZString name) {
  const std::string key = KeyOrRaise(name);
  boost::shared_ptr<ToolbarGroup> group(new ToolbarGroup);
  group->name = name;
  groups[key] = group;
  return group;
}

void ZToolbar::RemoveGroupFromToolbar(ZString toolbarName, ZString groupName) {
  boost::shared_ptr<Toolbar> toolbar = GetToolbar(toolbarName);
  std::string key;
  if (KeyOf(groupName, key)) toolbar->groups.erase(key);
}

void ZToolbar::AddGroupToToolbar(ZString toolbarName, ZString groupName) {
  // Both lookups come before any change, so a missing toolbar or group leaves the counter as it
  // was.
  boost::shared_ptr<Toolbar> toolbar = GetToolbar(toolbarName);
  boost::shared_ptr<ToolbarGroup> group = GetToolbarGroup(groupName);
  // The position lives in the shared group. Adding A, B and A again to one new toolbar gives B 1
  // and A 2 with the counter at 3; adding A to another toolbar then overwrites the 2.
  group->position = toolbar->groupCounter++;
  toolbar->groups[KeyOrRaise(groupName)] = group;
}

boost::shared_ptr<ZToolbar::ToolbarGroup> ZToolbar::GetToolbarGroup(ZString name) {
  std::string key;
  auto found = KeyOf(name, key) ? groups.find(key) : groups.end();
  if (found == groups.end()) ZTHROW(-1, "No toolbar group found.");
  return found->second;
}

// --- items ---

void ZToolbar::AddToolbarItem(ZString groupName, ZString imageName, uint32_t id, ZString label, ZString tooltip,
                              boost::shared_ptr<ZCommand> command, bool opensMenu, boost::shared_ptr<ZMenu> menu) {
  boost::shared_ptr<ToolbarGroup> group = GetToolbarGroup(groupName);
  boost::shared_ptr<ToolbarButton> item(new ToolbarButton);
  item->imageName = imageName;
  item->label = label;
  item->tooltip = tooltip;
  item->id = id;
  item->command = command;
  item->opensMenu = opensMenu;
  item->menu = menu;
  group->items[id] = item;
}

// The plain pointer stays valid because the manager's map still holds the group and the group
// holds the item; use it at once, as replacing the item or the group can free it.
ZToolbar::ToolbarButton* ZToolbar::FindItem(ZString groupName, uint32_t id) {
  boost::shared_ptr<ToolbarGroup> group = GetToolbarGroup(groupName);
  auto found = group->items.find(id);
  return found == group->items.end() ? nullptr : found->second.get();
}

void ZToolbar::ShowToolbarItem(ZString groupName, uint32_t id, bool shown) {
  if (ToolbarButton* item = FindItem(groupName, id)) item->shown = shown;
}

void ZToolbar::SetToolbarItemState(ZString groupName, uint32_t id, int32_t state) {
  if (ToolbarButton* item = FindItem(groupName, id)) item->state = state;
}

int32_t ZToolbar::GetToolbarItemState(ZString groupName, uint32_t id) {
  ToolbarButton* item = FindItem(groupName, id);
  // -1 also comes back for an item whose state was set to -1.
  return item ? item->state : -1;
}

void ZToolbar::ExecuteToolbarItem(ZString groupName, uint32_t id) {
  ToolbarButton* item = FindItem(groupName, id);
  if (item && item->command) item->command->Dispatch();
}

// --- listeners ---

void ZToolbar::AddListener(Listener* listener) { listeners.PushBack(listener); }

void ZToolbar::RemoveListener(Listener* listener) { listeners.Remove(listener); }

void ZToolbar::RemoveAllListeners() { listeners.Clear(); }

int32_t ZToolbar::CountListeners() { return listeners.Count(); }

void ZToolbar::NotifyListeners(ZString) {
  // Count and entry are read anew on each round, so a listener that clears the list from
  // ToolbarChanged ends the walk.
  for (int i = 0; i < listeners.Count(); ++i)
    if (Listener* listener = listeners.GetAt(i)) listener->ToolbarChanged(0);
}

}  // namespace tarvo

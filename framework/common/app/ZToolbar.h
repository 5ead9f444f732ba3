// ZToolbar: the application's toolbar manager. It keeps the model of the application's toolbars
// and draws nothing: named toolbars, each showing named groups, each group holding items keyed by
// a numeric id, with each item's image name, label, tooltip, command, visibility and state, and
// the customisation menu of its group. Listeners registered with it are told when items change.
//
// Names are keys as their Mac OS Roman bytes, ordered byte by byte (unsigned, a prefix first) and
// compared case-sensitively; a name without a Mac OS Roman form can be no key. A group object is
// shared: the manager and every toolbar that shows it hold the same one, so a change to its items
// shows in each of them.
//
// Built from the application XML's `toolbarmanager` element (name: the handler's name):
//   `toolbargroups` (the first)  its `toolbargroup` children (`name`), numbered g = 0, 1, ... in
//                                document order, each with `toolbaritem` children (`name`, `id`
//                                unsigned; absent: all bits set)
//   `toolbars` (the first)       its `toolbar` children (`name`), each showing the groups named by
//                                its `toolbargroupitem` children (`name`), in document order
// Children of other tags are skipped; a manager without either list has no groups or toolbars.
// Every group gets, besides its items, a separator item (id 1000 + g, "Move Toolbar Group") and a
// menu item (id 20000 + g, "Add/Remove items to toolbar group") that opens the group's menu. An
// item's name is its label, image name and command name; its tooltip is the command's, else the
// name. The group's menu "Toolbar Group" holds the submenus "Add Items" (an entry per item,
// number id) and "Remove Items" (number id + 10000, wrapping), a separator, "Load Toolbar..." (3)
// and "Save Toolbar..." (4). Every group is built before any toolbar.
//
// Messages: "ZADDTOOLBARITEM" shows and "ZREMOVETOOLBARITEM" hides the item "itemID" of the group
// "groupname" ("toolbarname" must be present; the change shows in every toolbar of the group),
// then the listeners are told. Other messages are ignored.
//
// The class is registered as "ZToolbarClass" but, like any handler, answers "ZObject" for its
// class name and cannot write itself to XML.
//
// Thread rule: the thread that drains the application's queue, for everything. Only the listener
// list has a lock, taken when listeners are added and removed.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <string>

#include "ZHandler.h"
#include "ZLockedList.h"
#include "ZString.h"

namespace tarvo {

class ZCommand;
class ZLooper;
class ZMenu;
class ZXMLElement;

class ZToolbar : public ZHandler {
 public:
  // Told, with 0, whenever a message has changed an item.
  class Listener {
   public:
    virtual void ToolbarChanged(int32_t what) = 0;

   protected:
    ~Listener() = default;
  };

  // One item of a group.
  struct ToolbarButton {
    bool shown = true;     // false: in the group, but hidden
    ZString imageName;     // the image is the PNG resource of this name + ".png"
    ZString label;
    ZString tooltip;
    int32_t rect[4] = {0, 0, 0, 0};  // left for the view that places the item
    int32_t state = 1;     // set and read by users of the model; no meaning here
    uint32_t id = 0;
    boost::shared_ptr<ZCommand> command;  // may be empty: such an item runs nothing
    bool opensMenu = false;               // the item that opens the group's menu
    boost::shared_ptr<ZMenu> menu;        // the group's menu, shared by all its items
  };

  typedef std::map<uint32_t, boost::shared_ptr<ToolbarButton>> ItemMap;  // ascending ids

  struct ToolbarGroup {
    ZString name;
    int32_t position = 0;  // the toolbar's group counter when the group was last added to one
    ItemMap items;
  };

  typedef std::map<std::string, boost::shared_ptr<ToolbarGroup>> GroupMap;  // byte order of names

  struct Toolbar {
    ZString name;
    GroupMap groups;
    int32_t groupCounter = 0;  // the position of the next group added; never goes down
  };

  // Builds the model from `xml` (above) and attaches to `looper`, whose application supplies the
  // commands. Raises ZException -1 for a `toolbargroupitem` naming no group, for an item when the
  // application has no command list, and for an element among `toolbargroup`, `toolbaritem`,
  // `toolbar` and `toolbargroupitem` without a name or with one that has no Mac OS Roman form.
  ZToolbar(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // Empties the listener list without telling anyone.
  ~ZToolbar() override;

  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // A new empty toolbar stored under `name`, replacing one of that name. Raises ZException -1 for
  // a name that cannot be a key.
  virtual boost::shared_ptr<Toolbar> CreateToolbar(ZString name);
  // Nothing happens without one; its groups stay in the manager.
  virtual void DeleteToolbar(ZString name);
  // Raises ZException -1 when there is none.
  virtual boost::shared_ptr<Toolbar> GetToolbar(ZString name);
  // Every item of the toolbar's groups, hidden and built-in ones included.
  virtual int32_t CountToolbarItems(ZString toolbarName);
  // A new empty group stored under `name`, replacing one of that name in the manager only.
  // Raises ZException -1 for a name that cannot be a key.
  virtual boost::shared_ptr<ToolbarGroup> CreateToolbarGroup(ZString name);
  // The group stays in the manager; positions and the counter are not changed.
  virtual void RemoveGroupFromToolbar(ZString toolbarName, ZString groupName);
  // The group takes the toolbar's next position, also when the toolbar shows it already.
  virtual void AddGroupToToolbar(ZString toolbarName, ZString groupName);
  // Raises ZException -1 when there is none.
  virtual boost::shared_ptr<ToolbarGroup> GetToolbarGroup(ZString name);
  // A shown item with state 1, replacing an item with the same id in the group.
  virtual void AddToolbarItem(ZString groupName, ZString imageName, uint32_t id, ZString label, ZString tooltip,
                              boost::shared_ptr<ZCommand> command, bool opensMenu, boost::shared_ptr<ZMenu> menu);
  // The item operations raise the group lookup's ZException; an id the group does not hold
  // changes nothing, and its state reads as -1. None of them tells the listeners.
  virtual void ShowToolbarItem(ZString groupName, uint32_t id, bool shown);
  // The same listener may be added more than once, and is then told once per entry.
  virtual void AddListener(Listener* listener);
  // Removes every entry of `listener`.
  virtual void RemoveListener(Listener* listener);
  virtual void RemoveAllListeners();
  virtual int32_t CountListeners();
  // Tells every listener, in registration order; the group name is not used.
  virtual void NotifyListeners(ZString groupName);
  virtual void SetToolbarItemState(ZString groupName, uint32_t id, int32_t state);
  virtual int32_t GetToolbarItemState(ZString groupName, uint32_t id);
  // Dispatches the item's command; an item without one runs nothing.
  virtual void ExecuteToolbarItem(ZString groupName, uint32_t id);

  // Every toolbar and every group, by name, for the views that show them.
  const std::map<std::string, boost::shared_ptr<Toolbar>>& GetToolbars() const { return toolbars; }
  const GroupMap& GetToolbarGroups() const { return groups; }

 private:
  void BuildGroups(boost::shared_ptr<ZXMLElement> list);
  void BuildGroup(boost::shared_ptr<ZXMLElement> xml, uint32_t index);
  void BuildToolbars(boost::shared_ptr<ZXMLElement> list);
  ToolbarButton* FindItem(ZString groupName, uint32_t id);

  std::map<std::string, boost::shared_ptr<Toolbar>> toolbars;
  GroupMap groups;
  ZLockedList<Listener*> listeners{""};  // not owned; registration order
};

}  // namespace tarvo

// ZCommandList: the application's one holder of commands, built from the `commandlist` element of
// the application XML (one ZCommand per `command` child, in document order; the list never changes
// afterwards). It finds commands by name, menu id and hot key, turns the windows' key and menu
// messages into a Dispatch of the matching command, relabels, enables and disables commands on
// request, and passes document changes on to every command so that each follows the new current
// document. It is a document, so the `commandlist` element's own `elements` and
// `documentmanagers`, when present, are read as for any document.
//
// Commands without a menu id get the next number of a counter that starts at 50000 for each list;
// explicit ids stay, even where they equal an assigned one. Lookups walk the list from the first
// command, so the earlier of two equal names, ids or hot keys wins.
//
// Messages handled (all others are ignored):
//   "ZDOCUMENTCHANGED", "ZDOCUMENTNEW"  to every command, in order
//   "ZKEYCOMMAND"  "hotkey" (int32, required), "shift", "control" (bool): runs the enabled command
//                  with that hot key and modifiers, except that a plain upper-case letter or
//                  space never runs one (those keys type text)
//   "ZLABEL"       "commandName", "commandLabel" (shared_ptr<ZString>): the command's menu name
//   ZMENUCOMMAND   "MenuID" (int32, required), "CmdWindow" (ZWindow*): runs the command with
//                  that menu id, enabled or not, with "CmdWindow" in its message while it runs
//   ZMENUINIT      nothing: the application refreshes the menu items itself
//   "ZENABLE", "ZDISABLE"  "commandName" (optional): that command, or every command
//
// Thread rule: the thread that runs the events and dispatches the application's queue; routing
// runs synchronously inside the caller's HandleZMessage. The lock "command list" is taken while
// the list is filled and cleared; lookups read it without the lock, since it never changes.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZCommand.h"
#include "ZDocument.h"
#include "ZLockedList.h"

namespace tarvo {

class ZApp;
class ZMessage;
class ZXMLElement;

class ZCommandList : public ZDocument {
 public:
  // Reads `commandlist` XML with `app` as the commands' application. Another tag gives an empty
  // list. Raises the commands' ZException.
  ZCommandList(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  ~ZCommandList() override;

  // Raises ZException -1 for a
  // key or menu message without its required item, and what a dispatched command raises.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // The first command whose name equals `name` exactly. A null name (or a pointer to a null
  // string) answers false and leaves `out` alone; no match empties `out`.
  virtual bool FindCommand(const ZString& name, boost::shared_ptr<ZCommand>& out);
  virtual bool FindCommand(boost::shared_ptr<ZString> name, boost::shared_ptr<ZCommand>& out);
  // True when `key` without modifiers is taken by a command or is the space.
  virtual bool HandlesKey(int32_t key);
  virtual bool IsHotkey(int32_t key);
  // The first command with that menu id, enabled or not; no match empties `out`.
  virtual bool FindByMenuId(int32_t menuId, boost::shared_ptr<ZCommand>& out);
  // The first enabled command whose hot key (sign-extended) is `key` and whose modifier value is
  // exactly `modifiers`; no match empties `out`.
  virtual bool FindByHotkey(int32_t key, int32_t modifiers, boost::shared_ptr<ZCommand>& out);

  // The C-string form that menus use; a null name answers false and leaves `out` alone.
  bool FindCommand(const char* name, boost::shared_ptr<ZCommand>& out);
  int CountCommands() const { return commands.Count(); }
  boost::shared_ptr<ZCommand> GetCommand(int index) const;

 private:
  void RouteKey(boost::shared_ptr<ZMessage> message);
  void RouteMenu(boost::shared_ptr<ZMessage> message);
  void Relabel(boost::shared_ptr<ZMessage> message);
  void SetEnabled(boost::shared_ptr<ZMessage> message, bool enable);

  ZLockedList<boost::shared_ptr<ZCommand>> commands{"command list"};
};

}  // namespace tarvo

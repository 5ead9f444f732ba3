/*
 * Builds the application's commands from a `commandlist` element and routes incoming messages to
 * them. Key and menu messages are matched to one command, which is then dispatched on the spot;
 * label, enable and disable messages change commands found by name; document notices are passed on
 * to each command so that it can rebind. All lookups are linear scans in XML order, so the first
 * match wins when names, ids or keys are repeated. The message that a menu selection sends belongs
 * to the command and is reused, so the window added to it for one selection has to be taken out
 * again afterwards.
 */
#include "ZCommandList.h"

#include <vector>

#include "ZApp.h"
#include "ZDebug.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZXMLElement.h"

namespace tarvo {

// A forward declaration is enough, as the window pointer is only carried from one message to
// another and never dereferenced here.
class ZWindow;

namespace {

const int32_t kFirstAssignedMenuId = 50000;
const int32_t kSpace = 32;

// Takes the item "CmdWindow" out of a command's message on every way out of the menu routing, so
// that a later selection never hands its receiver a window from an earlier one.
class CmdWindowItem {
 public:
  // Needs a non-null message, since the destructor dereferences it; RouteMenu checks this before
  // creating the guard.
  explicit CmdWindowItem(boost::shared_ptr<ZMessage> message) : message(message) {}
  ~CmdWindowItem() { message->RemoveItem("CmdWindow"); }
  // A copy would remove the item when it was destroyed, while the original guard was still in use.
  CmdWindowItem(const CmdWindowItem&) = delete;
  CmdWindowItem& operator=(const CmdWindowItem&) = delete;

 private:
  boost::shared_ptr<ZMessage> message;
};

}  // namespace

ZCommandList::ZCommandList(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZDocument(xml, app) {
  // With any other tag the list stays empty, and lookups then find nothing.
  if (!xml->NameEquals("commandlist")) {
    ZTrace("\nError: ZCommandList::ZCommandList,  XML tag is not a <commandlist>.\n");
    return;
  }
  int32_t nextMenuId = kFirstAssignedMenuId;
  const int count = xml->CountNamedChildren("command");
  for (int i = 0; i < count; ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("command", i);
    if (!child) continue;
    boost::shared_ptr<ZCommand> command(new ZCommand(child, app));
    // Only commands without an id use up a number: declared ids 0, 120, 0 become 50000, 120,
    // 50001. Inserting a command in the XML can therefore shift the assigned ids after it.
    if (command->GetMenuId() == 0) command->SetMenuId(nextMenuId++);
    commands.PushBack(command);
  }
}

ZCommandList::~ZCommandList() { commands.Clear(); }

boost::shared_ptr<ZCommand> ZCommandList::GetCommand(int index) const {
  // An index out of range gives a null pointer, which callers have to test.
  if (index < 0 || index >= commands.Count()) return boost::shared_ptr<ZCommand>();
  return commands.GetAt(index);
}

// Test the result, not `out`: a failed search clears `out` when the list has commands, but a null
// name or an empty list leaves it as it was.
bool ZCommandList::FindCommand(const ZString& name, boost::shared_ptr<ZCommand>& out) {
  if (name.IsNull()) return false;
  for (int i = 0; i < commands.Count(); ++i) {
    boost::shared_ptr<ZCommand> command = commands.GetAt(i);
    if (command && ZString(command->GetName()) == name) {
      out = command;
      return true;
    }
  }
  if (commands.Count() > 0) out.reset();
  return false;
}

bool ZCommandList::FindCommand(boost::shared_ptr<ZString> name, boost::shared_ptr<ZCommand>& out) {
  if (!name) return false;
  return FindCommand(*name, out);
}

bool ZCommandList::FindCommand(const char* name, boost::shared_ptr<ZCommand>& out) {
  if (!name) return false;
  return FindCommand(ZString(name), out);
}

bool ZCommandList::FindByMenuId(int32_t menuId, boost::shared_ptr<ZCommand>& out) {
  for (int i = 0; i < commands.Count(); ++i) {
    boost::shared_ptr<ZCommand> command = commands.GetAt(i);
    if (command && command->GetMenuId() == menuId) {
      out = command;
      return true;
    }
  }
  if (commands.Count() > 0) out.reset();
  return false;
}

// Modifiers must match exactly, so a command declared with shift (3) isn't found for shift with
// control (19). Disabled commands are passed over, which lets a later enabled command with the
// same key be found.
bool ZCommandList::FindByHotkey(int32_t key, int32_t modifiers, boost::shared_ptr<ZCommand>& out) {
  for (int i = 0; i < commands.Count(); ++i) {
    boost::shared_ptr<ZCommand> command = commands.GetAt(i);
    if (command && int32_t(command->GetHotkey()) == key && command->GetHotkeyModifiers() == modifiers &&
        command->IsEnabled()) {
      out = command;
      return true;
    }
  }
  if (commands.Count() > 0) out.reset();
  return false;
}

bool ZCommandList::IsHotkey(int32_t key) {
  // Space counts as a hot key even when no command declares it; any other key needs an enabled
  // command that uses it without modifiers.
  if (key == kSpace) return true;
  boost::shared_ptr<ZCommand> found;
  return FindByHotkey(key, ZCommand::kModifierNone, found);
}

bool ZCommandList::HandlesKey(int32_t key) { return IsHotkey(key); }

void ZCommandList::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (!message) return;
  switch (message->what) {
    case ZDOCUMENTCHANGED:
    case ZDOCUMENTNEW:
      for (int i = 0; i < commands.Count(); ++i)
        if (boost::shared_ptr<ZCommand> command = commands.GetAt(i)) command->HandleZMessage(message);
      break;
    case ZKEYCOMMAND:
      RouteKey(message);
      break;
    case ZLABEL:
      Relabel(message);
      break;
    case ZMENUCOMMAND:
      RouteMenu(message);
      break;
    case ZMENUINIT:
      ZTrace("Init menu\n");
      break;
    case ZENABLE:
      SetEnabled(message, true);
      break;
    case ZDISABLE:
      SetEnabled(message, false);
      break;
    default:
      break;
  }
}

// A plain letter or space types text in the focused view, so it never runs a command here; the
// same key with shift or control, digits, punctuation and the navigation keys do.
void ZCommandList::RouteKey(boost::shared_ptr<ZMessage> message) {
  int32_t key = 0;
  if (!message->FindItem("hotkey", key)) ZTHROW(-1, "Couldn't find Key in Message");
  bool shift = false;
  bool control = false;
  // Both items are optional and start as false, whereas a message without "hotkey" raises an
  // exception.
  message->FindItem("shift", shift);
  message->FindItem("control", control);
  const int32_t modifiers =
      ZCommand::kModifierNone + (shift ? ZCommand::kModifierShift : 0) + (control ? ZCommand::kModifierControl : 0);
  boost::shared_ptr<ZCommand> command;
  FindByHotkey(key, modifiers, command);
  const bool typesText = (key >= 'A' && key <= 'Z') || key == kSpace;
  // For example, 'A' (65) alone gives modifiers 1 and drops the command found, while 'A' with
  // shift gives 3 and keeps it.
  if (HandlesKey(key) && modifiers == ZCommand::kModifierNone && typesText) command.reset();
  if (command) command->Dispatch();
}

void ZCommandList::RouteMenu(boost::shared_ptr<ZMessage> message) {
  int32_t menuId = 0;
  if (!message->FindItem("MenuID", menuId)) ZTHROW(-1, "Couldn't find menuID in Message");
  boost::shared_ptr<ZCommand> command;
  if (!FindByMenuId(menuId, command) || !command) return;
  ZWindow* window = nullptr;
  message->FindItem("CmdWindow", window);
  boost::shared_ptr<ZMessage> sent = command->GetMessage();
  if (!sent) return;
  // Created before the item is added, so that the removal also happens if Dispatch throws. `sent`
  // keeps the message alive even if the command is given another one meanwhile.
  CmdWindowItem item(sent);
  // The item is added even when the selection named no window; the receiver then finds a null
  // pointer.
  sent->AddItem("CmdWindow", window);
  command->Dispatch();
}

void ZCommandList::Relabel(boost::shared_ptr<ZMessage> message) {
  boost::shared_ptr<ZString> name;
  boost::shared_ptr<ZString> label;
  if (!message->FindItem("commandName", name) || !message->FindItem("commandLabel", label)) return;
  boost::shared_ptr<ZCommand> command;
  if (!FindCommand(name, command) || !command) return;
  // A null label empties the menu text, whereas a message lacking the label item changes nothing.
  if (!label || label->IsNull()) {
    command->SetMenuName(nullptr);
    return;
  }
  // The additional zero byte gives the buffer at least one element, even for a reported size of 0.
  // SetMenuName copies the text, so the buffer may end with this function.
  std::vector<char> text(size_t(label->GetCStringSize()) + 1, '\0');
  command->SetMenuName(label->GetCString(text.data()) ? text.data() : nullptr);
}

void ZCommandList::SetEnabled(boost::shared_ptr<ZMessage> message, bool enable) {
  boost::shared_ptr<ZString> name;
  // The presence of the item decides the scope: with a name, at most one command changes, and an
  // unknown or null name changes none; without the item, the whole list changes.
  if (message->FindItem("commandName", name)) {
    boost::shared_ptr<ZCommand> command;
    if (!FindCommand(name, command) || !command) return;
    // Goes through Enable and Disable instead of the command's SetEnabled, because only those two
    // post the notices to observers.
    if (enable)
      command->Enable();
    else
      command->Disable();
    return;
  }
  for (int i = 0; i < commands.Count(); ++i) {
    boost::shared_ptr<ZCommand> command = commands.GetAt(i);
    if (!command) continue;
    if (enable)
      command->Enable();
    else
      command->Disable();
  }
}

}  // namespace tarvo

// ZCommand: one user action declared in the application XML: a name, the manager that performs
// it (`target`), the message handed to that manager, an optional menu entry (name and command id),
// an optional hot key, a tooltip, an enabled flag and a checked state that can follow a discrete
// element of the current document. Commands live in the application's command list, which builds
// them and finds them by name, menu id and hot key.
//
// `command` XML (only the first child of each tag is read):
//   attributes  `name`, `target` ("win", "doc", "audio", "app", "prefs"), `state` ("enabled" or
//               "disabled"; anything else leaves the command enabled)
//   `menu`      `name` (the menu text), `id` (the menu command id; 0 or absent: the list assigns one)
//   `hotkey`    `key` (a decimal character code, kept as a signed 8-bit value; 0 means none),
//               `shift` and `control` ("true" adds 2 and 16 to the modifier value 1)
//   `tool`      `tooltip`
//   `message`   the message to send, read as message XML with the application as owner
//   `element`   `target`: the name of the discrete element whose value the checked state follows
//
// Running a command (Dispatch) hands its message at once to the target's HandleZMessage on the
// caller's thread; the enabled flag is not looked at (only hot keys skip disabled commands).
// Enable and Disable tell the command's observers ("ZENABLE" / "ZDISABLE" with "elementid"); the
// other setters only mark the command changed, which sends nothing: menus read the flags when
// they open.
//
// Thread rule: the thread that runs the events and dispatches the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "ZElement.h"
#include "ZNamedElement.h"
#include "ZString.h"

namespace tarvo {

class ZApp;
class ZDocument;
class ZMessage;
class ZXMLElement;

class ZCommand : public ZElement {
 public:
  // Hot-key modifier values: the base, plus these for each key that must be held.
  enum : int32_t { kModifierNone = 1, kModifierShift = 2, kModifierControl = 16 };

  // Reads `command` XML (above) and attaches the command to `app`. Raises the element's and the
  // message's ZException (an unknown message name, a malformed item).
  ZCommand(boost::shared_ptr<ZXMLElement> xml, ZApp* app);
  // Leaves the observers of the bound element, so that it never notifies a command that is gone.
  ~ZCommand() override;

  // "ZDOCUMENTCHANGED" and "ZDOCUMENTNEW" carrying "NewDocument" rebind to that document;
  // "ZELEMENTCHANGED" of the bound element checks the command when its value is not 0 and
  // unchecks it otherwise; every other message is ignored.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;

  // Set or clear the enabled flag and post "ZENABLE" or "ZDISABLE" to every observer, once per
  // call.
  virtual void Enable();
  virtual void Disable();
  virtual bool IsEnabled();
  virtual void SetEnabled(bool enabled);
  virtual void Check();
  virtual void Uncheck();
  virtual bool IsChecked();
  virtual void SetChecked(bool checked);
  virtual int32_t GetMenuId();
  virtual void SetMenuId(int32_t id);
  // Valid until the menu name changes.
  virtual const char* GetMenuName();
  // Null stores the empty name.
  virtual void SetMenuName(const char* name);
  virtual void SetMessage(boost::shared_ptr<ZMessage> message);
  // The command's own message, not a copy; null for a command declared without one.
  virtual boost::shared_ptr<ZMessage> GetMessage();
  // Hands the message to the target: the window manager ("win"), the document manager ("doc"),
  // the audio manager ("audio"), the application ("app") or the preference manager ("prefs").
  // Nothing is sent without a message, for another or an empty target, or for "win" and "audio"
  // when the application lacks that manager; "doc" and "prefs" raise the application's
  // ZException when it lacks the manager.
  virtual void Dispatch();
  // Follows the element named by the `element` child in `document`: leaves the element followed
  // until now, and when the document has an element of that name, observes it and takes its
  // checked state from its discrete value. A document without one (or none) keeps the state.
  // Raises ZException -1 when the element is not discrete.
  virtual void BindElement(boost::shared_ptr<ZDocument> document);

  // The hot-key character (upper case for letters); 0 for none.
  int8_t GetHotkey() const { return hotkey; }
  // 1, plus 2 when shift must be held, plus 16 when control must be held.
  int32_t GetHotkeyModifiers() const { return hotkeyModifiers; }
  boost::shared_ptr<ZString> GetTooltip() const { return tooltip; }
  const std::string& GetTarget() const { return target; }

 private:
  void MarkChanged();

  bool enabled;
  bool checked;
  boost::shared_ptr<ZString> tooltip;  // null when none
  int8_t hotkey;
  int32_t hotkeyModifiers;
  std::string menuName;
  int32_t menuId;
  std::string target;
  boost::shared_ptr<ZMessage> message;       // null when none
  ZNamedElement boundElement;  // "target": the element the checked state follows, observed
};

}  // namespace tarvo

/*
 * Turns one `command` XML element into an action that can be enabled, checked and run. The
 * constructor copies out the attributes, builds the message and records the name of the element to
 * follow. That name is resolved only when a document notice reaches HandleZMessage, which calls
 * BindElement; from then on, change notices from the bound element drive the checked state.
 * Dispatch works apart from both flags: it picks a receiver from the target text and calls it
 * directly, so the receiver has finished by the time Dispatch returns.
 */
#include "ZCommand.h"

#include <cstdlib>

#include "ZApp.h"
#include "ZDebug.h"
#include "ZDocument.h"
#include "ZDocumentManager.h"
#include "ZMessage.h"
#include "ZPreferenceManager.h"
#include "ZXMLElement.h"

namespace tarvo {

ZCommand::ZCommand(boost::shared_ptr<ZXMLElement> xml, ZApp* app)
    : ZElement(xml, app),
      enabled(true),
      checked(false),
      hotkey(0),
      hotkeyModifiers(kModifierNone),
      menuId(0) {
  if (const char* value = xml->GetAttribute("target")) target = value;
  // With neither value present the flag keeps its initial true and no notice is posted.
  if (xml->AttributeEquals("state", "enabled"))
    Enable();
  else if (xml->AttributeEquals("state", "disabled"))
    Disable();

  if (boost::shared_ptr<ZXMLElement> menu = xml->GetNamedChild("menu", 0)) {
    if (const char* name = menu->GetAttribute("name")) menuName = name;
    // Text that isn't a number becomes 0 here, which the command list treats as no id and
    // replaces.
    if (const char* id = menu->GetAttribute("id")) menuId = std::atoi(id);
  }
  // Keys are character codes in decimal; a letter written as itself reads as 0, which is no key.
  if (boost::shared_ptr<ZXMLElement> key = xml->GetNamedChild("hotkey", 0)) {
    if (const char* code = key->GetAttribute("key")) hotkey = static_cast<int8_t>(std::atoi(code));
    // The modifiers are a sum that key lookup compares for equality: shift alone gives 1 + 2 = 3,
    // shift with control 1 + 2 + 16 = 19.
    if (key->AttributeEquals("shift", "true")) hotkeyModifiers += kModifierShift;
    if (key->AttributeEquals("control", "true")) hotkeyModifiers += kModifierControl;
  }
  if (boost::shared_ptr<ZXMLElement> tool = xml->GetNamedChild("tool", 0)) tooltip = tool->GetStringAttribute("tooltip");
  if (boost::shared_ptr<ZXMLElement> declared = xml->GetNamedChild("message", 0))
    message.reset(new ZMessage(declared, app));
  if (boost::shared_ptr<ZXMLElement> element = xml->GetNamedChild("element", 0))
    boundElement.ReadName(element, "target");
}

ZCommand::~ZCommand() {}

void ZCommand::HandleZMessage(boost::shared_ptr<ZMessage> received) {
  if (!received) return;
  switch (received->what) {
    case ZDOCUMENTCHANGED:
    case ZDOCUMENTNEW: {
      boost::shared_ptr<ZDocument> document;
      // A notice without the item leaves the present binding alone.
      if (received->FindItem("NewDocument", document)) BindElement(document);
      break;
    }
    case ZELEMENTCHANGED: {
      ZElementId id = 0;
      // The id test must come first, because the next line dereferences the bound element.
      if (!received->FindItem("elementid", id) || !boundElement.Is(id)) break;
      if (boundElement.Get()->GetDiscrete() != 0)
        Check();
      else
        Uncheck();
      break;
    }
    default:
      break;
  }
}

void ZCommand::MarkChanged() { NotifyChanged(nullptr, true); }

void ZCommand::Enable() {
  enabled = true;
  PostToObservers(MakeNotice(ZENABLE), nullptr);
}

void ZCommand::Disable() {
  enabled = false;
  PostToObservers(MakeNotice(ZDISABLE), nullptr);
}

bool ZCommand::IsEnabled() { return enabled; }

void ZCommand::SetEnabled(bool value) {
  enabled = value;
  MarkChanged();
}

void ZCommand::Check() { SetChecked(true); }

void ZCommand::Uncheck() { SetChecked(false); }

bool ZCommand::IsChecked() { return checked; }

void ZCommand::SetChecked(bool value) {
  checked = value;
  MarkChanged();
}

int32_t ZCommand::GetMenuId() { return menuId; }

void ZCommand::SetMenuId(int32_t id) { menuId = id; }

const char* ZCommand::GetMenuName() { return menuName.c_str(); }

void ZCommand::SetMenuName(const char* name) {
  // A std::string must not be assigned a null pointer, hence the substitution.
  menuName = name ? name : "";
  MarkChanged();
}

void ZCommand::SetMessage(boost::shared_ptr<ZMessage> replacement) { message = replacement; }

boost::shared_ptr<ZMessage> ZCommand::GetMessage() { return message; }

// Receivers read the message id at once, so a command declared without a message sends nothing.
void ZCommand::Dispatch() {
  ZApp* app = GetApp();
  ZHandler* receiver = nullptr;
  if (app && message) {
    if (target == "win")
      receiver = app->GetWindowManagerRole() ? app->GetWindowManagerRole()->AsHandler() : nullptr;
    else if (target == "doc")
      receiver = app->GetDocumentManager();
    else if (target == "audio")
      receiver = app->GetAudioManagerRole() ? app->GetAudioManagerRole()->AsHandler() : nullptr;
    else if (target == "app")
      receiver = app;
    else if (target == "prefs")
      receiver = app->GetPreferenceManager();
  }
  // A missing application, message, role or known target all end here, so the caller gets a trace
  // line but no result to test.
  if (!receiver) {
    ZTrace("ERROR: ZCommand::Dispatch, No target found for command message\n");
    return;
  }
  // The receiver gets the command's own message, so an item it adds or changes is still there at
  // the next Dispatch.
  receiver->HandleZMessage(message);
}

void ZCommand::BindElement(boost::shared_ptr<ZDocument> document) {
  boundElement.Bind(document.get(), this);
  if (!boundElement) return;
  // Change notices report only later changes, so the value the element already has is read once
  // here.
  if (boundElement.Get()->GetDiscrete() != 0)
    Check();
  else
    Uncheck();
}

}  // namespace tarvo

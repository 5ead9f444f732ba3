#include "carbon/Nibs.h"

#include <deque>
#include <map>
#include <memory>
#include <utility>

struct OpaqueIBNibRef {
  std::string bundleIdentifier;
  std::string name;
};

namespace {

struct Control {
  WindowRef window;
  OSType signature;
  SInt32 id;
  std::string text;
  SInt32 maximum = 100;
  SInt32 value = 0;
  std::vector<SInt32> values;
};

struct Step {
  bool wait;
  UInt32 command;
};

typedef std::pair<std::string, std::string> NibKey;

std::map<NibKey, carbon::NibDescription>& Nibs() {
  static std::map<NibKey, carbon::NibDescription> nibs;
  return nibs;
}

std::map<ControlRef, Control>& Controls() {
  static std::map<ControlRef, Control> controls;
  return controls;
}

std::vector<WindowRef>& NibWindows() {  // oldest first
  static std::vector<WindowRef> windows;
  return windows;
}

std::deque<Step>& Script() {
  static std::deque<Step> steps;
  return steps;
}

std::vector<WindowRef>& QuitRequests() {
  static std::vector<WindowRef> requests;
  return requests;
}

std::string UTF8(CFStringRef text) {
  if (!text) return std::string();
  char buffer[1024] = {};
  CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

std::string IdentifierOf(CFBundleRef bundle) {
  if (!bundle || bundle == CFBundleGetMainBundle()) return std::string();
  return UTF8(CFBundleGetIdentifier(bundle));
}

// A control of a window that is gone is forgotten the next time controls are looked up.
void ForgetDisposedWindows() {
  for (auto it = Controls().begin(); it != Controls().end();)
    it = carbon::IsValidWindow(it->second.window) ? std::next(it) : Controls().erase(it);
  std::vector<WindowRef>& windows = NibWindows();
  for (auto it = windows.begin(); it != windows.end();) it = carbon::IsValidWindow(*it) ? std::next(it) : windows.erase(it);
}

Control* Find(ControlRef control) {
  auto found = Controls().find(control);
  return found == Controls().end() || !carbon::IsValidWindow(found->second.window) ? nullptr : &found->second;
}

OSStatus Dispatch(EventHandlerCallRef, EventRef event, void*) {
  ForgetDisposedWindows();
  for (auto it = NibWindows().rbegin(); it != NibWindows().rend(); ++it)
    if (IsWindowVisible(*it)) return SendEventToEventTarget(event, GetWindowEventTarget(*it));
  WindowRef focus = GetUserFocusWindow();
  return SendEventToEventTarget(event, focus ? GetWindowEventTarget(focus) : GetApplicationEventTarget());
}

}  // namespace

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib) {
  if (!nibName || !outNib) return paramErr;
  *outNib = nullptr;
  const NibKey key(IdentifierOf(bundle), UTF8(nibName));
  if (!Nibs().count(key)) return kIBCarbonRuntimeCantFindNibFile;
  *outNib = new OpaqueIBNibRef{key.first, key.second};
  return noErr;
}

void DisposeNibReference(IBNibRef nib) { delete nib; }

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow) {
  if (!nib || !windowName || !outWindow) return paramErr;
  *outWindow = nullptr;
  auto found = Nibs().find(NibKey(nib->bundleIdentifier, nib->name));
  if (found == Nibs().end() || UTF8(windowName) != nib->name) return kIBCarbonRuntimeCantFindObject;
  const carbon::NibDescription& description = found->second;
  WindowRef window = nullptr;
  OSStatus status = CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &description.content, &window);
  if (status != noErr) return status;
  ForgetDisposedWindows();
  for (const carbon::NibControl& made : description.controls) {
    const Rect bounds{0, 0, 20, 100};
    ControlRef control = nullptr;
    status = CreateUserPaneControl(window, &bounds, 0, &control);
    if (status != noErr) {
      DisposeWindow(window);
      return status;
    }
    Control record;
    record.window = window;
    record.signature = made.signature;
    record.id = made.id;
    Controls()[control] = record;
  }
  NibWindows().push_back(window);
  *outWindow = window;
  return noErr;
}

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  if (!id || !outControl) return paramErr;
  *outControl = nullptr;
  if (!carbon::IsValidWindow(window)) return errInvalidWindowRef;
  for (auto& entry : Controls())
    if (entry.second.window == window && entry.second.signature == id->signature && entry.second.id == id->id) {
      *outControl = entry.first;
      return noErr;
    }
  return errUnknownControl;
}

OSStatus SetControlData(ControlRef control, SInt16, OSType tag, size_t size, const void* data) {
  Control* found = Find(control);
  if (!found) return errUnknownControl;
  if (tag != kControlStaticTextCFStringTag) return errControlPropertyNotFound;
  if (size != sizeof(CFStringRef) || !data) return paramErr;
  found->text = UTF8(*static_cast<const CFStringRef*>(data));
  return noErr;
}

void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
  if (Control* found = Find(control)) {
    found->maximum = maximum < 0 ? 0 : maximum;
    if (found->value > found->maximum) found->value = found->maximum;
  }
}

SInt32 GetControl32BitMaximum(ControlRef control) {
  Control* found = Find(control);
  return found ? found->maximum : 0;
}

void SetControl32BitValue(ControlRef control, SInt32 value) {
  if (Control* found = Find(control)) {
    found->value = value < 0 ? 0 : value > found->maximum ? found->maximum : value;
    found->values.push_back(found->value);
  }
}

SInt32 GetControl32BitValue(ControlRef control) {
  Control* found = Find(control);
  return found ? found->value : 0;
}

OSStatus ReceiveNextEvent(UInt32, const EventTypeSpec*, EventTimeout, Boolean pull, EventRef* outEvent) {
  if (!outEvent) return paramErr;
  *outEvent = nullptr;
  if (Script().empty() || !pull) return eventLoopTimedOutErr;
  const Step step = Script().front();
  Script().pop_front();
  if (step.wait) return eventLoopTimedOutErr;
  EventRef event = nullptr;
  const OSStatus status = CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event);
  if (status != noErr) return status;
  HICommand command{};
  command.commandID = step.command;
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  *outEvent = event;
  return noErr;
}

EventTargetRef GetEventDispatcherTarget() {
  static EventTargetRef dispatcher = [] {
    EventTargetRef target = carbon::CreateEventTarget(nullptr);
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    InstallEventHandler(target, NewEventHandlerUPP(Dispatch), 1, kCommands, nullptr, nullptr);
    return target;
  }();
  return dispatcher;
}

OSStatus RunAppModalLoopForWindow(WindowRef window) {
  if (!carbon::IsValidWindow(window)) return errInvalidWindowRef;
  auto quitAsked = [window] {
    for (auto it = QuitRequests().begin(); it != QuitRequests().end(); ++it)
      if (*it == window) {
        QuitRequests().erase(it);
        return true;
      }
    return false;
  };
  while (!quitAsked()) {
    if (Script().empty()) return eventLoopTimedOutErr;  // nobody is there to answer
    EventRef event = nullptr;
    if (ReceiveNextEvent(0, nullptr, 0, true, &event) != noErr) continue;
    SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
  }
  return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  if (!carbon::IsValidWindow(window)) return errInvalidWindowRef;
  QuitRequests().push_back(window);
  return noErr;
}

namespace carbon {

void RegisterNib(const NibDescription& nib) { Nibs()[NibKey(nib.bundleIdentifier, nib.name)] = nib; }

void ClearNibs() { Nibs().clear(); }

std::string ControlText(ControlRef control) {
  Control* found = Find(control);
  return found ? found->text : std::string();
}

std::vector<SInt32> ControlValues(ControlRef control) {
  Control* found = Find(control);
  return found ? found->values : std::vector<SInt32>();
}

void DialogScript::Press(UInt32 command) { Script().push_back(Step{false, command}); }
void DialogScript::Wait() { Script().push_back(Step{true, 0}); }
size_t DialogScript::Pending() { return Script().size(); }
void DialogScript::Clear() {
  Script().clear();
  QuitRequests().clear();
}

}  // namespace carbon

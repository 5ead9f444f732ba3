/*
 * Stands in for the nib, control and event loop calls of Carbon, using registered descriptions and
 * scripted commands. CreateNibReferenceWithCFBundle looks a description up, and
 * CreateWindowFromNib builds a window with one plain control for each control described.
 * RunAppModalLoopForWindow then pulls command events from ReceiveNextEvent and sends them through
 * the dispatcher target, until a handler calls QuitAppModalLoopForWindow or the scripts run out.
 * Window records are kept apart from the live windows, so they can be read after disposal. The
 * tables here are static and unlocked, so they need one thread at a time.
 */
#include "carbon/Nibs.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "carbon/DialogScript.h"
#include "carbon/EventTargetProbe.h"
#include "carbon/NibDialogScript.h"
#include "carbon/NibWindows.h"
#include "carbon/WindowRecorder.h"

struct OpaqueIBNibRef {
  std::string bundleIdentifier;
  std::string name;
};

namespace {

// What a window made from a nib keeps; shared by its controls and its record, which outlives it.
struct NibWindow {
  std::string bundleIdentifier;
  std::string nib;
  uint64_t serial = 0;
  std::vector<std::shared_ptr<carbon::NibControlRecord>> controls;
  // The controls, editText and refs lists are parallel, and one index, also used by focus and by
  // Control, serves for all three; add to them together.
  std::vector<bool> editText;  // beside controls
  std::vector<ControlRef> refs;  // beside controls, while the window lives
  int focus = -1;                // index of the focused control
};

// Shares ownership of the window's data, so Record() stays valid even after ClearNibWindows has
// emptied the list of made windows.
struct Control {
  WindowRef window;
  std::shared_ptr<NibWindow> owner;
  size_t index;
  SInt32 value = 0;
  carbon::NibControlRecord& Record() { return *owner->controls[index]; }
};

// A step either makes one ReceiveNextEvent call time out or delivers its command.
struct Step {
  bool wait;
  UInt32 command;
};

typedef std::pair<std::string, std::string> NibKey;

std::map<NibKey, carbon::NibDescription>& Nibs() {
  static std::map<NibKey, carbon::NibDescription> nibs;
  return nibs;
}

// The controls of nib windows by their references. Window and control references are serials,
// never reused, so a control of a disposed window is never taken for one of a later window.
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

std::vector<std::shared_ptr<NibWindow>>& Made() {  // oldest first
  static std::vector<std::shared_ptr<NibWindow>> made;
  return made;
}

// Matches by serial and not by reference; a serial of 0 means there is no window to match.
std::shared_ptr<NibWindow> MadeFor(WindowRef window) {
  const uint64_t serial = carbon::WindowSerial(window);
  if (!serial) return nullptr;
  for (const auto& made : Made())
    if (made->serial == serial) return made;
  return nullptr;
}

// The text field typing goes to, and the field a dialog run reports.
ControlRef FocusedField(WindowRef window) {
  std::shared_ptr<NibWindow> made = MadeFor(window);
  return made && made->focus >= 0 ? made->refs[made->focus] : nullptr;
}

ControlRef FirstField(WindowRef window) {
  std::shared_ptr<NibWindow> made = MadeFor(window);
  if (!made) return nullptr;
  for (size_t i = 0; i < made->controls.size(); ++i)
    if (made->editText[i]) return made->refs[i];
  return nullptr;
}

// Lists windows instead of holding one flag, so that with nested modal loops each loop ends only
// on a request for its own window.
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

// The main bundle and a null bundle both give an empty identifier, so their nibs share one set of
// keys.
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

// Checks the window on each lookup, because entries stay in the map for a while after disposal.
// The pointer leads into the map and dies when ForgetDisposedWindows erases the entry, so don't
// keep it across calls that may do so.
Control* Find(ControlRef control) {
  auto found = Controls().find(control);
  return found == Controls().end() || !carbon::IsValidWindow(found->second.window) ? nullptr : &found->second;
}

// Takes the newest visible window as the front one. Creation order decides, so bringing an older
// window forward does not change the result.
WindowRef FrontNibWindow() {
  ForgetDisposedWindows();
  for (auto it = NibWindows().rbegin(); it != NibWindows().rend(); ++it)
    if (IsWindowVisible(*it)) return *it;
  return nullptr;
}

// Sends a command to the front nib window if there is one, else to the window with user focus,
// else to the application.
OSStatus Dispatch(EventHandlerCallRef, EventRef event, void*) {
  if (WindowRef front = FrontNibWindow()) return SendEventToEventTarget(event, GetWindowEventTarget(front));
  WindowRef focus = GetUserFocusWindow();
  return SendEventToEventTarget(event, focus ? GetWindowEventTarget(focus) : GetApplicationEventTarget());
}

}  // namespace

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib) {
  if (!nibName || !outNib) return paramErr;
  *outNib = nullptr;
  const NibKey key(IdentifierOf(bundle), UTF8(nibName));
  // With the missing switch on, even a registered nib is reported as not found, and the caller's
  // reference stays null.
  if (!Nibs().count(key) || carbon::NibDialogScript::IsNibMissing()) return kIBCarbonRuntimeCantFindNibFile;
  *outNib = new OpaqueIBNibRef{key.first, key.second};
  return noErr;
}

void DisposeNibReference(IBNibRef nib) { delete nib; }

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow) {
  if (!nib || !windowName || !outWindow) return paramErr;
  *outWindow = nullptr;
  auto found = Nibs().find(NibKey(nib->bundleIdentifier, nib->name));
  // The description is looked up again here, so a nib cleared since the reference was made fails
  // too. A nib offers a single window, under the nib's own name.
  if (found == Nibs().end() || UTF8(windowName) != nib->name) return kIBCarbonRuntimeCantFindObject;
  const carbon::NibDescription& description = found->second;
  ForgetDisposedWindows();
  WindowRef window = nullptr;
  OSStatus status = CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &description.content, &window);
  if (status != noErr) return status;
  std::shared_ptr<NibWindow> made(new NibWindow);
  made->bundleIdentifier = nib->bundleIdentifier;
  made->nib = nib->name;
  made->serial = carbon::WindowSerial(window);
  for (const carbon::NibControl& described : description.controls) {
    // All controls get the same box, 20 high and 100 wide; they are told apart by signature and
    // id, not by place.
    const Rect bounds{0, 0, 20, 100};
    ControlRef control = nullptr;
    status = CreateUserPaneControl(window, &bounds, 0, &control);
    if (status != noErr) {
      // The window is not yet in the made or open lists, so a half-built one leaves no record.
      // Controls already entered for it are erased by a later ForgetDisposedWindows.
      DisposeWindow(window);
      return status;
    }
    std::shared_ptr<carbon::NibControlRecord> record(new carbon::NibControlRecord);
    record->signature = described.signature;
    record->id = described.id;
    // The size before the push is the new control's index, 0 for the first, so this must come
    // ahead of the push_back.
    Controls()[control] = Control{window, made, made->controls.size()};
    made->controls.push_back(record);
    made->editText.push_back(described.editText);
    made->refs.push_back(control);
  }
  Made().push_back(made);
  NibWindows().push_back(window);
  *outWindow = window;
  return noErr;
}

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  if (!id || !outControl) return paramErr;
  *outControl = nullptr;
  if (!carbon::IsValidWindow(window)) return errInvalidWindowRef;
  // If two controls of the window share a signature and id, the one with the lowest reference is
  // returned, as the map is ordered by reference.
  for (auto& entry : Controls())
    if (entry.second.window == window && entry.second.Record().signature == id->signature &&
        entry.second.Record().id == id->id) {
      *outControl = entry.first;
      return noErr;
    }
  return errUnknownControl;
}

OSStatus SetControlData(ControlRef control, SInt16, OSType tag, size_t size, const void* data) {
  Control* found = Find(control);
  if (!found) return errUnknownControl;
  if (tag != kControlStaticTextCFStringTag) return errControlPropertyNotFound;
  // data points to a CFStringRef, not to characters. The text is copied out, so the caller keeps
  // its own reference.
  if (size != sizeof(CFStringRef) || !data) return paramErr;
  found->Record().text = __CFStringToUTF8(*static_cast<const CFStringRef*>(data));
  return noErr;
}

OSStatus GetControlData(ControlRef control, SInt16, OSType tag, size_t size, void* data, size_t* actualSize) {
  Control* found = Find(control);
  if (!found) return errUnknownControl;
  if (tag != kControlStaticTextCFStringTag) return errControlPropertyNotFound;
  // Set ahead of the size check, so a caller can learn the size from a call that then fails with
  // paramErr. On success the caller gets a new string to release.
  if (actualSize) *actualSize = sizeof(CFStringRef);
  if (size != sizeof(CFStringRef) || !data) return paramErr;
  // A field holds what was set on it as UTF-8 and what was typed into it as typed: bytes that are
  // not UTF-8 are read as the person's Mac OS Roman characters, never lost.
  *static_cast<CFStringRef*>(data) = __CFStringCreateWithText(found->Record().text);
  return noErr;
}

OSStatus AdvanceKeyboardFocus(WindowRef window) {
  if (!carbon::IsValidWindow(window)) return errInvalidWindowRef;
  std::shared_ptr<NibWindow> made = MadeFor(window);
  if (!made) return errCouldntSetFocus;
  const int count = int(made->controls.size());
  for (int step = 1; step <= count; ++step) {
    // Starts after the current field and wraps round. With three controls and focus 1 it tries 2,
    // 0, 1, so a lone text field keeps the focus; with focus -1 it tries 0, 1, 2. With no controls
    // the loop never runs, which also avoids a remainder by zero.
    const int next = (made->focus + step) % count;
    if (made->editText[next]) {
      made->focus = next;
      return noErr;
    }
  }
  return errCouldntSetFocus;
}

ControlRef GetKeyboardFocusControl(WindowRef window) {
  return carbon::IsValidWindow(window) ? FocusedField(window) : nullptr;
}

void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
  if (Control* found = Find(control)) {
    found->Record().maximum = maximum < 0 ? 0 : maximum;
    // Lowering the maximum pulls the value down with it, but this is not logged in values, which
    // holds what SetControl32BitValue stored.
    if (found->value > found->Record().maximum) found->value = found->Record().maximum;
  }
}

SInt32 GetControl32BitMaximum(ControlRef control) {
  Control* found = Find(control);
  return found ? found->Record().maximum : 0;
}

void SetControl32BitValue(ControlRef control, SInt32 value) {
  if (Control* found = Find(control)) {
    const SInt32 maximum = found->Record().maximum;
    // Kept within 0 and the maximum: with a maximum of 100, 130 is stored and logged as 100 and -5
    // as 0. Set the maximum first, or the value is cut to the old one.
    found->value = value < 0 ? 0 : value > maximum ? maximum : value;
    found->Record().values.push_back(found->value);
  }
}

SInt32 GetControl32BitValue(ControlRef control) {
  Control* found = Find(control);
  return found ? found->value : 0;
}

// Never waits: the timeout is ignored, and an empty script times out at once. Steps from
// DialogScript go before answers from NibDialogScript. An event that is returned belongs to the
// caller, who must release it.
OSStatus ReceiveNextEvent(UInt32, const EventTypeSpec*, EventTimeout, Boolean pull, EventRef* outEvent) {
  if (!outEvent) return paramErr;
  *outEvent = nullptr;
  if (!pull) return eventLoopTimedOutErr;
  Step step{false, 0};
  if (!Script().empty()) {
    step = Script().front();
    Script().pop_front();
    if (step.wait) return eventLoopTimedOutErr;
  } else {
    carbon::NibDialogAnswer answer;
    if (!carbon::NibDialogScript::Take(answer)) return eventLoopTimedOutErr;
    if (answer.typesText) {
      // The text is typed before the command event is made, so the command's handler already sees
      // it. If no field has the focus, the text is dropped and the command still goes out.
      ControlRef field = FocusedField(FrontNibWindow());
      if (Control* found = Find(field)) found->Record().text = answer.text;
    }
    step.command = answer.command;
  }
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
  // Built on first use and kept, so the Dispatch handler is installed just once.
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
  // Uses up the request it finds, so that it does not also end the next loop for this window. As
  // it is checked before each event, a request made before the loop began ends it without taking a
  // step.
  auto quitAsked = [window] {
    for (auto it = QuitRequests().begin(); it != QuitRequests().end(); ++it)
      if (*it == window) {
        QuitRequests().erase(it);
        return true;
      }
    return false;
  };
  carbon::NibDialogRun run;
  if (std::shared_ptr<NibWindow> made = MadeFor(window)) {
    run.nibName = made->nib;
    run.bundleIdentifier = made->bundleIdentifier;
  }
  // Read before any answer is taken, so it holds what the dialog offered and not what was typed.
  run.offered = carbon::ControlText(FirstField(window));
  UInt32 last = 0;
  OSStatus status = noErr;
  while (!quitAsked()) {
    // With both scripts empty nothing could end the loop, so it gives up with a timeout instead of
    // spinning.
    if (Script().empty() && !carbon::NibDialogScript::Pending()) {
      status = eventLoopTimedOutErr;  // nobody is there to answer
      break;
    }
    EventRef event = nullptr;
    // A wait step lands here. It has already been taken off the script, so going round again still
    // makes progress.
    if (ReceiveNextEvent(0, nullptr, 0, true, &event) != noErr) continue;
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) ==
        noErr)
      last = command.commandID;
    // Handlers run inside this call; they may ask the loop to quit, or run a modal loop of their
    // own.
    SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
  }
  // If a handler has disposed of the window, its field can no longer be found and the entered text
  // comes out empty.
  run.entered = carbon::ControlText(FirstField(window));
  // Counts as confirmed only if the loop was asked to quit and the last command was OK. An OK that
  // no handler answered with a quit ends in the timeout and is not confirmed.
  run.confirmed = status == noErr && last == kHICommandOK;
  carbon::NibDialogScript::Record(run);
  return status;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  if (!carbon::IsValidWindow(window)) return errInvalidWindowRef;
  QuitRequests().push_back(window);
  return noErr;
}

namespace carbon {

void RegisterNib(const NibDescription& nib) { Nibs()[NibKey(nib.bundleIdentifier, nib.name)] = nib; }

void ProvideNib(CFBundleRef bundle, NibDescription nib) {
  nib.bundleIdentifier = IdentifierOf(bundle);
  // insert leaves an existing entry alone, so a description already registered under the key wins,
  // whereas RegisterNib replaces it.
  Nibs().insert(std::make_pair(NibKey(nib.bundleIdentifier, nib.name), nib));
}

void ClearNibs() { Nibs().clear(); }

std::string ControlText(ControlRef control) {
  Control* found = Find(control);
  return found ? found->Record().text : std::string();
}

std::vector<SInt32> ControlValues(ControlRef control) {
  Control* found = Find(control);
  return found ? found->Record().values : std::vector<SInt32>();
}

// The pointer leads into this record's own list and is good only as long as the record is.
const NibControlRecord* NibWindowRecord::Control(OSType signature, SInt32 id) const {
  for (const NibControlRecord& control : controls)
    if (control.signature == signature && control.id == id) return &control;
  return nullptr;
}

// Returns copies, so later changes to the controls do not show in them. Inside namespace carbon
// this name hides the list of open windows that the code above calls NibWindows.
std::vector<NibWindowRecord> NibWindows() {
  std::vector<NibWindowRecord> records;
  for (const auto& made : Made()) {
    NibWindowRecord record;
    record.bundleIdentifier = made->bundleIdentifier;
    record.nib = made->nib;
    for (const auto& control : made->controls) record.controls.push_back(*control);
    // Replays the logged calls for the window's serial in order: show, hide, show gives shown 2,
    // hidden 1 and visible true.
    for (const VisibilityCall& call : VisibilityCalls()) {
      if (call.serial != made->serial) continue;
      if (call.call == "ShowWindow") {
        ++record.shown;
        record.visible = true;
      } else if (call.call == "HideWindow") {
        ++record.hidden;
        record.visible = false;
      } else if (call.call == "DisposeWindow") {
        record.disposed = true;
        record.visible = false;
      }
    }
    records.push_back(record);
  }
  return records;
}

// Windows still open keep their controls, but MadeFor no longer finds them, so moving the focus
// fails and a dialog run has no nib name to report.
void ClearNibWindows() { Made().clear(); }

void DialogScript::Press(UInt32 command) { Script().push_back(Step{false, command}); }
void DialogScript::Wait() { Script().push_back(Step{true, 0}); }
size_t DialogScript::Pending() { return Script().size(); }
void DialogScript::Clear() {
  Script().clear();
  // A quit request left over here would end a later loop on the same window before its first step.
  QuitRequests().clear();
}

}  // namespace carbon

/*
 * Edits one line of text by byte position: the text is converted to Mac OS Roman, changed as a
 * std::string and stored back, so selection, caret and string index share one numbering. Carbon
 * events enter through KeyboardHandler, which passes them to the focused field; the field wraps
 * them in messages it handles at once, and the edits end in InsertText, ReplaceSelection or
 * DeleteChar. The mouse methods turn points into positions with PositionAt, and Draw turns
 * positions back into pixels with OffsetOf. SetFocus sets up the key handler and the blink timer,
 * and both must be released before the window or the field goes.
 */
#include "ZTextEdit.h"

#include <algorithm>
#include <vector>

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZWindow.h"
#include "ZXMLElement.h"
#include "carbon/AppleEvents.h"
#include "carbon/MacWindows.h"

namespace tarvo {

namespace {

// The Mac character codes of the keys the field answers (kEventParamKeyMacCharCodes).
enum KeyCharacter : uint8_t {
  kHomeKey = 1,
  kEnterKey = 3,  // the keypad's enter: typed like return
  kEndKey = 4,
  kBackspaceKey = 8,
  kTabKey = 9,
  kReturnKey = 13,
  kLeftArrowKey = 28,
  kRightArrowKey = 29,
  kUpArrowKey = 30,
  kDownArrowKey = 31,
  kForwardDeleteKey = 127,
};

// The Mac OS Roman bytes of a text; empty, and `ok` false, for a text that has no such form.
std::string MacRoman(const ZString& text, bool* ok = nullptr) {
  if (ok) *ok = true;
  // A null text counts as an empty one that converted well, so `ok` stays true.
  if (text.IsNull()) return std::string();
  // The spare zeroed byte gives the buffer at least one element and leaves room for the terminator
  // that the std::string below relies on.
  std::vector<char> buffer(size_t(text.GetCStringSize()) + 1, '\0');
  if (!text.GetCString(buffer.data())) {
    if (ok) *ok = false;
    return std::string();
  }
  return std::string(buffer.data());
}

// All four edges count as inside, so a point on the right or bottom edge still hits the field.
bool Inside(const ZRect& r, ZPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// Carbon hands back the pointer given at installation, which is the field itself. The handler sits
// on the window, so a field without the focus has to decline the event and let the window's other
// handlers have it.
OSStatus KeyboardHandler(EventHandlerCallRef next, EventRef event, void* data) {
  ZTextEdit* field = static_cast<ZTextEdit*>(data);
  if (!field || !field->IsFocused()) return eventNotHandledErr;
  switch (GetEventClass(event)) {
    case kEventClassKeyboard: return field->HandleRawKeyEvent(next, event, data);
    case kEventClassTextInput: return field->HandleTextInputEvent(next, event, data);
    default: return eventNotHandledErr;
  }
}

// The classes listed here are the ones KeyboardHandler dispatches on; a kind added here also needs
// a branch there and in the method that branch calls.
const EventTypeSpec kKeyboardEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                         {kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyRepeat}};

}  // namespace

ZTextEdit::ZTextEdit(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZControl(xml, looper),
      initialText(""),
      text(""),
      selectionStart(0),
      selectionEnd(0),
      caret(0),
      caretVisible(true),
      blinkTimer(nullptr),
      eventHandler(nullptr) {
  // Set before the XML is looked at, so a field built without XML can be navigated to as well.
  SetNavigable(true);
  if (!xml) return;
  if (xml->CountNamedChildren("initstring") > 0) {
    if (boost::shared_ptr<ZString> initial = xml->GetNamedChild("initstring", 0)->GetStringAttribute("text"))
      initialText = *initial;
  }
  text = initialText;
  for (int i = 0; i < xml->CountNamedChildren("rect"); ++i) {
    boost::shared_ptr<ZXMLElement> rect = xml->GetNamedChild("rect", i);
    if (!rect->AttributeEquals("name", "editbounds")) continue;
    const int32_t left = rect->GetIntAttribute("left");
    const int32_t top = rect->GetIntAttribute("top");
    // The XML gives a size and the rectangle wants edges: left 10 and width 80 give a right edge
    // of 90.
    editBounds = ZRect(left, top, left + rect->GetIntAttribute("width"), top + rect->GetIntAttribute("height"));
  }
  if (xml->CountNamedChildren("bgbitmap") > 0) {
    boost::shared_ptr<ZXMLElement> picture = xml->GetNamedChild("bgbitmap", 0);
    if (picture->HasAttribute("resource")) {
      backgroundBitmap.reset(new ZBitmap(picture->GetStringAttribute("resource"), GetApp()));
      // The picture takes the place of the ordinary background, which would otherwise be drawn as
      // well.
      SetDrawBackground(false);
    }
  }
}

// The key handler holds a plain pointer to this field, so it has to be removed before the object
// is gone.
ZTextEdit::~ZTextEdit() {
  ReleaseFocusResources();
  backgroundBitmap.reset();
}

boost::shared_ptr<ZXMLElement> ZTextEdit::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }
void ZTextEdit::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }
ZString ZTextEdit::GetClassNameString() { return ZString("ZTextEditClass"); }
void ZTextEdit::AttachedToWindow() {}

// Can be called repeatedly, since both references are cleared once released. The user focus is
// reset only when a handler was installed, so destroying a field that does not hold the focus
// leaves the keyboard with whoever has it.
void ZTextEdit::ReleaseFocusResources() {
  if (blinkTimer && GetWindow()) GetWindow()->StopTimer(blinkTimer);
  blinkTimer = nullptr;
  if (eventHandler) {
    RemoveEventHandler(eventHandler);
    SetUserFocusWindow(nullptr);
  }
  eventHandler = nullptr;
}

void ZTextEdit::DetachedFromWindow() {
  // The window forgets its focus view without telling it: lose the focus here first.
  if (IsFocused()) GetWindow()->SetFocusView(nullptr);
  // Picks up whatever the loss of focus above did not release, and costs nothing when all is gone
  // already.
  ReleaseFocusResources();
}

void ZTextEdit::SetFocus(bool take) {
  ZWindow* window = GetWindow();
  if (take) {
    ZControl::SetFocus(true);
    if (!window) return;
    blinkTimer = window->StartTimer(kBlinkMicroseconds);
    SetUserFocusWindow(window->GetSysWindow());
    // MouseDown, MouseMoved and MouseDoubleClick all call SetFocus(true), even on a field that has
    // the focus. Without this removal a second handler would be installed beside the first, and
    // one key press would be handled twice.
    if (eventHandler) RemoveEventHandler(eventHandler);
    eventHandler = nullptr;
    InstallEventHandler(GetWindowEventTarget(window->GetSysWindow()), NewEventHandlerUPP(KeyboardHandler),
                        UInt32(sizeof kKeyboardEvents / sizeof kKeyboardEvents[0]), kKeyboardEvents, this,
                        &eventHandler);
    return;
  }
  if (window && blinkTimer) window->StopTimer(blinkTimer);
  blinkTimer = nullptr;
  SetUserFocusWindow(nullptr);
  if (eventHandler) RemoveEventHandler(eventHandler);
  eventHandler = nullptr;
}

// Returns false for a timer that is not this field's own; a null timer is refused first, as it
// would otherwise match an empty blinkTimer. The caret is shown for one period of half a second
// and hidden for the next.
bool ZTextEdit::HandleTimer(EventLoopTimerRef timer) {
  if (!timer || timer != blinkTimer) return false;
  caretVisible = !caretVisible;
  Redraw();
  return true;
}

void ZTextEdit::Redraw() {
  if (!IsAnimated()) Invalidate();
}

std::string ZTextEdit::Bytes() const { return MacRoman(text); }

// Puts both ends and the caret on one position, which is how an empty selection is stored. The
// position is not checked here, so callers pass one within the text.
void ZTextEdit::CollapseAt(int32_t position) { selectionStart = selectionEnd = caret = position; }

ZString ZTextEdit::GetText() { return text; }

// Clamps the start first and then the end against it, so that start <= end holds whatever the new
// length is. With a selection of 6 to 8 and a new text of 5 characters, both ends become 5.
void ZTextEdit::SetText(ZString newText) {
  text = newText;
  const int32_t length = int32_t(Bytes().size());
  selectionStart = std::min(std::max(selectionStart, 0), length);
  selectionEnd = std::min(std::max(selectionEnd, selectionStart), length);
  caret = std::min(std::max(caret, 0), length);
  // A caret on an end of an ordered selection is still on it after the clamps; this line catches
  // any other caret, because MoveCaret decides which end to move by comparing the caret with them.
  if (caret != selectionStart && caret != selectionEnd) caret = selectionEnd;
}

int32_t ZTextEdit::GetSelectionLength() { return std::abs(selectionEnd - selectionStart); }

// Inserts at the selection start without removing anything, so it is meant for an empty selection.
// In "12" with the caret at 1, typing "." gives "1.2" and a caret at 2.
void ZTextEdit::InsertText(ZString typed) {
  bool ok = false;
  const std::string bytes = MacRoman(typed, &ok);
  // A text with no Mac OS Roman form leaves field and caret untouched.
  if (!ok) return;
  std::string current = Bytes();
  current.insert(size_t(selectionStart), bytes);
  text = ZString(current);
  CollapseAt(selectionStart + int32_t(bytes.size()));
  Redraw();
}

// Replaces the selected bytes and leaves the caret behind the new ones: "12345" with 1 to 4
// selected and "9" typed becomes "195", caret at 2. An empty replacement deletes the selection,
// which is how DeleteChar uses it.
void ZTextEdit::ReplaceSelection(ZString typed) {
  const std::string bytes = MacRoman(typed);
  std::string current = Bytes();
  // The start must not exceed the text length, or std::string throws out_of_range, and the end
  // must not lie before the start, or the count wraps to a huge number.
  current.replace(size_t(selectionStart), size_t(selectionEnd - selectionStart), bytes);
  text = ZString(current);
  CollapseAt(std::min(selectionStart + int32_t(bytes.size()), int32_t(current.size())));
  Redraw();
}

// A selection is deleted whole in either direction. Otherwise backspace takes the byte before the
// caret and forward delete the one behind it: in "abcd" at 2, backspace gives "acd" with the caret
// at 1, forward delete gives "abd" with the caret still at 2. At the edge of the text nothing is
// erased.
void ZTextEdit::DeleteChar(bool forward) {
  std::string current = Bytes();
  if (current.empty()) return;
  if (GetSelectionLength() >= 1) {
    ReplaceSelection(ZString(""));
    return;
  }
  if (!forward && selectionStart > 0) {
    current.erase(size_t(selectionStart - 1), 1);
    CollapseAt(selectionStart - 1);
  } else if (forward && selectionStart >= 0 && selectionStart < int32_t(current.size())) {
    current.erase(size_t(selectionStart), 1);
  }
  // Goes through the virtual SetText, unlike InsertText and ReplaceSelection, which assign the
  // text directly; an override of SetText therefore sees single deletions but not insertions.
  SetText(ZString(current));
  Redraw();
}

// Moves the end of the selection the caret is on; without `extend` the other end follows, leaving
// an empty selection.
void ZTextEdit::MoveCaret(int32_t where, bool extend) {
  const int32_t length = int32_t(Bytes().size());
  switch (where) {
    case kTextStart:
      selectionStart = caret = 0;
      if (!extend) selectionEnd = 0;
      break;
    case kTextEnd:
      selectionEnd = caret = length;
      if (!extend) selectionStart = length;
      break;
    case kLeft:
      // With an empty selection the caret equals both ends, so testing the start first here, and
      // the end first for kRight, makes an extended move grow outwards. From 2 to 3 with the caret
      // at 3, two extended steps left give 2 to 2 and then 1 to 2.
      if (caret == selectionStart) {
        selectionStart = caret = std::max(selectionStart - 1, 0);
        if (!extend) selectionEnd = caret;
      } else {
        selectionEnd = caret = std::max(selectionEnd - 1, 0);
        if (!extend) selectionStart = caret;
      }
      break;
    case kRight:
      if (caret == selectionEnd) {
        selectionEnd = caret = std::min(selectionEnd + 1, length);
        if (!extend) selectionStart = caret;
      } else {
        selectionStart = caret = std::min(selectionStart + 1, length);
        if (!extend) selectionEnd = caret;
      }
      break;
    default: break;
  }
  Redraw();
}

void ZTextEdit::SetEditBounds(ZRect bounds) {
  editBounds = bounds;
  Invalidate();
}

bool ZTextEdit::AcceptsText(ZString) { return true; }

// Measures ever longer prefixes and returns the first character whose right side lies beyond the
// point. With characters 10 wide, 14 pixels from the left edge gives position 1; a point left of
// the text gives 0, one past it gives the length.
int32_t ZTextEdit::PositionAt(ZPoint point) {
  const std::string bytes = Bytes();
  if (bytes.empty()) return 0;
  const int32_t d = point.x - editBounds.left;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (d < MeasureTextWidth(ZString(bytes.substr(0, i + 1)))) return int32_t(i);
  return int32_t(bytes.size());
}

// Adds one pixel to the width of the text before the position, so position 2 with characters 10
// wide lies at 21. Positions outside the text are clamped, and an empty text gives 0.
int32_t ZTextEdit::OffsetOf(int32_t position) {
  const std::string bytes = Bytes();
  if (bytes.empty()) return 0;
  const int32_t p = std::min(std::max(position, 0), int32_t(bytes.size()));
  return std::max(1 + MeasureTextWidth(ZString(bytes.substr(0, size_t(p)))), 0);
}

void ZTextEdit::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    case ZTEXTINPUT: {
      const ZString typed = message->Require<ZString>("Text", "Couldn't find Text in Message");
      // Subclasses can refuse input here, before either the text or the selection changes.
      if (!AcceptsText(typed)) return;
      if (GetSelectionLength() < 1)
        InsertText(typed);
      else
        ReplaceSelection(typed);
      return;
    }
    case ZKEYDOWN: {
      const uint8_t key = message->Require<uint8_t>("Key", "Couldn't find Key in Message");
      const bool shift = message->Require<bool>("shift", "Couldn't find shift in Message");
      switch (key) {
        case kHomeKey: MoveCaret(kTextStart, shift); break;
        case kEndKey: MoveCaret(kTextEnd, shift); break;
        case kBackspaceKey: DeleteChar(false); break;
        case kTabKey:
          if (GetWindow()) GetWindow()->FocusNextView();
          break;
        case kLeftArrowKey: MoveCaret(kLeft, shift); break;
        case kRightArrowKey: MoveCaret(kRight, shift); break;
        case kUpArrowKey: Nudge(1); break;
        case kDownArrowKey: Nudge(-1); break;
        case kForwardDeleteKey: DeleteChar(true); break;
        default: break;
      }
      // Key messages go on to the base class even when the field has acted on them, whereas text
      // input stops here.
      ZControl::HandleZMessage(message);
      return;
    }
    default: ZControl::HandleZMessage(message);
  }
}

// Returning noErr ends the event's handling, while eventNotHandledErr lets it travel on; a key
// turned into a message must therefore not be passed along too, or it could come back as text
// input and be entered twice.
OSStatus ZTextEdit::HandleRawKeyEvent(EventHandlerCallRef, EventRef event, void*) {
  const UInt32 kind = GetEventKind(event);
  if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat) return eventNotHandledErr;
  char character = 0;
  UInt32 modifiers = 0;
  UInt32 keyCode = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof character, nullptr, &character);
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
  GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
  const uint8_t code = uint8_t(character);
  if ((code >= '0' && code <= '9') || code == '.' || code == kReturnKey || code == kEnterKey) {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZTEXTINPUT));
    message->AddItem("Text", ZString(std::string(1, char(code))));
    HandleZMessage(message);
    return noErr;
  }
  switch (code) {
    case kBackspaceKey: case kTabKey: case kLeftArrowKey: case kRightArrowKey: case kUpArrowKey: case kDownArrowKey:
    case kForwardDeleteKey: {
      boost::shared_ptr<ZMessage> message(new ZMessage(ZKEYDOWN));
      message->AddItem("Key", code);
      message->AddItem("shift", (modifiers & shiftKey) != 0);
      message->AddItem("control", (modifiers & controlKey) != 0);
      HandleZMessage(message);
      return noErr;
    }
    default: return eventNotHandledErr;
  }
}

// The text is fetched in two steps, first its size in bytes and then the characters. An event
// without text is declined.
OSStatus ZTextEdit::HandleTextInputEvent(EventHandlerCallRef, EventRef event, void*) {
  if (GetEventKind(event) != kEventTextInputUnicodeForKeyEvent) return eventNotHandledErr;
  size_t size = 0;
  if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr || size == 0)
    return eventNotHandledErr;
  // UTF-16 units take two bytes, so 6 bytes are 3 units; the extra element keeps the buffer from
  // being empty.
  std::vector<UniChar> units(size / 2 + 1, 0);
  if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr, units.data()) != noErr)
    return eventNotHandledErr;
  CFStringRef typed = CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(size / 2));
  boost::shared_ptr<ZMessage> message(new ZMessage(ZTEXTINPUT));
  message->AddItem("Text", ZString(typed));
  // The create call handed over a reference, which is given back once the message has been filled.
  CFRelease(typed);
  HandleZMessage(message);
  return noErr;
}

void ZTextEdit::MouseDown(ZPoint point, uint32_t) {
  if (!Inside(editBounds, point)) return;
  SetFocus(true);
  SetMouseTracking(true, true);
  CollapseAt(PositionAt(point));
}

void ZTextEdit::MouseMoved(ZPoint point, uint32_t) {
  if (!Inside(editBounds, point)) return;
  SetFocus(true);
  const int32_t p = PositionAt(point);
  // Moving one end according to the side the pointer is on keeps start <= end: a position beyond
  // the start becomes the end, any other becomes the start.
  if (selectionStart < p)
    selectionEnd = caret = p;
  else
    selectionStart = caret = p;
}

void ZTextEdit::MouseUp(ZPoint, uint32_t) { SetMouseTracking(false, true); }

// Selects the whole text with the caret on its start, so a following extended move adjusts the
// left end.
void ZTextEdit::MouseDoubleClick(ZPoint point) {
  if (!Inside(editBounds, point)) return;
  SetFocus(true);
  selectionStart = caret = 0;
  selectionEnd = int32_t(Bytes().size());
}

void ZTextEdit::MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) {
  NudgePercentDirection(point, modifiers, axis, delta);
}

void ZTextEdit::Draw(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  ZDrawingContext::SavedState state(context.get());
  // Drawn before the clip is set, so the picture can cover the control beyond the edit rectangle.
  if (backgroundBitmap) DrawBitmap(backgroundBitmap.get(), 0, 0);
  context->ClipToRect(editBounds);
  if (GetFont()) context->SetFont(GetFont());
  context->SetForeColor(GetPenColor());
  const bool focused = IsFocused();
  // The highlight is filled before the text is drawn, otherwise it would cover the selected
  // characters.
  if (focused && selectionStart != selectionEnd) {
    SetBrushColor(ZColor{173, 216, 230, 255});
    FillRect(ZRect(editBounds.left + OffsetOf(selectionStart), editBounds.top, editBounds.left + OffsetOf(selectionEnd),
                   editBounds.bottom));
  }
  SetPenColor(ZColor{0, 0, 0, 255});
  DrawText(text, editBounds, false, kZTextLeft, true);
  if (focused) {
    SetPenColor(ZColor{255, 0, 0, 128});
    SetPenWidth(1);
    FrameRect(ZRect(editBounds.left, editBounds.top, editBounds.right - 1, editBounds.bottom - 1));
    if (caretVisible) {
      SetPenColor(ZColor{0, 0, 0, 255});
      SetPenWidth(1);
      const int32_t x = editBounds.left + OffsetOf(caret);
      DrawLine(x, editBounds.top + 2, x, editBounds.bottom - 2);
    }
  }
}

}  // namespace tarvo

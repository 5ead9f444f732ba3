// ZTextEdit: a one-line editable text control. It owns its text (edited in its Mac OS Roman form,
// one byte per character), draws it in an edit rectangle with a selection highlight, a focus frame
// and a caret that blinks on a window timer, takes the focus when clicked or reached with Tab, and
// while focused has a Carbon keyboard handler on its window that turns raw keys and typed text
// into "ZTEXTINPUT" and "ZKEYDOWN", handled at once by the field itself.
//
// Raw keys: digits, '.', Return (13) and Enter (3) become text; Backspace, Tab, the arrows and
// Delete become "ZKEYDOWN"; everything else goes on to the window's other handlers and reaches the
// field, if at all, as a text-input event. So each key arrives once, in one form.
//
// The text is tied to no element: only the up and down arrows and the wheel change the bound
// element. Selection start <= end lie within 0..length, and the caret is one of the two ends.
// A field that loses its window or goes while focused takes its handler and blink timer with it.
//
// Thread rule: the thread that runs the window's Carbon events.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "ZControl.h"
#include "ZRect.h"
#include "ZString.h"
#include "carbon/CarbonEventTargets.h"

namespace tarvo {

class ZBitmap;

class ZTextEdit : public ZControl {
 public:
  static constexpr uint64_t kBlinkMicroseconds = 500000;
  enum CaretMove : int32_t { kTextStart = 0, kLeft = 1, kRight = 2, kTextEnd = 3 };

  // The control's XML, then the first `initstring` ("text"), every `rect` named "editbounds"
  // (left, top, width, height; the last wins) and the first `bgbitmap` ("resource"). Focusable.
  ZTextEdit(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZTextEdit() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;  // ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // ZException -2
  // "ZTEXTINPUT" ("Text") and "ZKEYDOWN" ("Key", "shift"); ZException -1 without them.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZTextEditClass"
  void AttachedToWindow() override;       // nothing
  // Loses the focus first when it has it, so no handler or timer outlives the window.
  void DetachedFromWindow() override;
  void Draw(const ZRect& rect) override;
  void MouseDoubleClick(ZPoint point) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseMoved(ZPoint point, uint32_t modifiers) override;
  void MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) override;
  bool HandleTimer(EventLoopTimerRef timer) override;  // the blink timer flips the caret
  // Taking: focus view, blink timer, user focus window, key handler; losing: the reverse.
  void SetFocus(bool take) override;

  virtual ZString GetText();
  // Keeps selection start, end and caret within 0..length; no redraw.
  virtual void SetText(ZString text);
  virtual int32_t GetSelectionLength();
  virtual void ReplaceSelection(ZString text);
  virtual void InsertText(ZString text);
  virtual void MoveCaret(int32_t where, bool extend);
  virtual void DeleteChar(bool forward);
  virtual void SetEditBounds(ZRect bounds);
  virtual bool AcceptsText(ZString text);  // everything
  virtual OSStatus HandleTextInputEvent(EventHandlerCallRef next, EventRef event, void* data);
  virtual OSStatus HandleRawKeyEvent(EventHandlerCallRef next, EventRef event, void* data);

  // The character position under a point (before the character under it).
  int32_t PositionAt(ZPoint point);
  // The horizontal offset of a position from the edit bounds' left edge.
  int32_t OffsetOf(int32_t position);

  int32_t GetSelectionStart() const { return selectionStart; }
  int32_t GetSelectionEnd() const { return selectionEnd; }
  int32_t GetCaret() const { return caret; }
  bool IsCaretVisible() const { return caretVisible; }
  EventLoopTimerRef GetBlinkTimer() const { return blinkTimer; }
  EventHandlerRef GetEventHandler() const { return eventHandler; }
  const ZRect& GetEditBounds() const { return editBounds; }

 protected:
  void Redraw();
  void CollapseAt(int32_t position);
  std::string Bytes() const;
  void ReleaseFocusResources();

  ZString initialText;
  ZRect editBounds;
  ZString text;
  int32_t selectionStart;
  int32_t selectionEnd;
  int32_t caret;
  bool caretVisible;
  EventLoopTimerRef blinkTimer;
  boost::shared_ptr<ZBitmap> backgroundBitmap;
  EventHandlerRef eventHandler;
};

}  // namespace tarvo

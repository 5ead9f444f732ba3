// ZBitmapButton: a control that switches an on/off parameter, or fires a command, with a picture
// for each state. It binds to a discrete element and is on while the element's index is above 0;
// a click writes 1 or 0.
//
// Modes. A toggle button (the default) flips the element when the mouse goes down and ignores the
// release. A momentary button shows its pressed look and tracks the mouse; a release inside acts
// (fires the click command, or flips the element when it has none), a release outside does
// nothing. The tracking spans the host's edit gesture on the bound element, and every release of a
// tracked press ends both, also one that comes after the button was disabled (only the action is
// skipped then).
//
// Pictures. Up to ten bitmaps; UpdateBitmap picks the current one by a fixed precedence over the
// pressed, mouse-over, on and enabled states, and Draw shows it (the one-pixel outline of the frame
// in the pen colour when there is none). A disabled button without disabled bitmaps keeps the
// picture it had. Nothing redraws until the element's change notice comes back.
//
// Commands. "OnMomentaryClick", "OnTurnOn" and "OnTurnOff" commands of the application's command
// list. The button observes its click command, so it follows its enabled state; it stops observing
// it when the command is replaced or cleared and when the button goes.
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZControl.h"

namespace tarvo {

class ZBitmap;
class ZCommand;

class ZBitmapButton : public ZControl {
 public:
  // The state bitmaps, in the order they are written.
  enum State : int32_t {
    kOff,
    kOn,
    kPress,
    kDisabledOff,
    kDisabledOn,
    kOver,
    kPressWhileOn,
    kPressWhileOff,
    kOverWhileOn,
    kOverWhileOff,
    kStateCount
  };
  // The XML "type" of each state bitmap, indexed by State.
  static const char* const kStateNames[kStateCount];

  // The control XML, then `bitmap` and `action` children and "momentary". The size becomes the
  // off bitmap's when there is one. An action raises the application's ZException when it has no
  // command list.
  ZBitmapButton(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZBitmapButton() override;

  // The control's header plus "momentary" = "true" for a momentary button.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  // The control's body, the present bitmaps in State order, then the actions (click, on, off).
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  ZString GetClassNameString() override;  // "ZBitmapButtonClass"
  // Chooses the bitmap again; redraws (with the subviews) only when it changed.
  void ElementChanged(ZElementId element) override;
  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void DocumentChanged() override;
  void Draw(const ZRect& rect) override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void MouseUp(ZPoint point, uint32_t modifiers) override;
  void MouseMoved(ZPoint point, uint32_t modifiers) override;
  void MouseEntered(ZPoint point) override;
  void MouseLeft() override;
  // The control's, then UpdateBitmap and Invalidate.
  void SetEnabled(bool enabled) override;

  virtual void SetMomentary(bool on);
  // Stops observing the held command, holds the new one (observing it) and makes the button
  // momentary; an empty command leaves it without one.
  virtual void SetClickCommand(boost::shared_ptr<ZCommand> command);
  // The setters store and choose again; no resize, no redraw.
  virtual void SetOffBitmap(boost::shared_ptr<ZBitmap> bitmap);
  virtual void SetOnBitmap(boost::shared_ptr<ZBitmap> bitmap);
  virtual void SetPressBitmap(boost::shared_ptr<ZBitmap> bitmap);
  virtual void SetDisabledOffBitmap(boost::shared_ptr<ZBitmap> bitmap);
  virtual void SetDisabledOnBitmap(boost::shared_ptr<ZBitmap> bitmap);
  virtual bool IsOn();  // an element is bound and its index is above 0
  virtual bool IsPressed();
  // Draws an outline over the bitmap while on.
  virtual void SetFrameWhenOn(bool on);
  virtual void UpdateBitmap();

  // Any state bitmap, for the rest (over and the pressed/over-while variants).
  void SetStateBitmap(State state, boost::shared_ptr<ZBitmap> bitmap);
  boost::shared_ptr<ZBitmap> GetStateBitmap(State state) const { return bitmaps[state]; }
  boost::shared_ptr<ZBitmap> GetCurrentBitmap() const { return current; }
  bool IsMomentary() const { return momentary; }
  bool IsMouseOver() const { return mouseOver; }
  boost::shared_ptr<ZCommand> GetClickCommand() const { return clickCommand; }
  boost::shared_ptr<ZCommand> GetTurnOnCommand() const { return turnOnCommand; }
  boost::shared_ptr<ZCommand> GetTurnOffCommand() const { return turnOffCommand; }
  void SetTurnOnCommand(boost::shared_ptr<ZCommand> command) { turnOnCommand = command; }
  void SetTurnOffCommand(boost::shared_ptr<ZCommand> command) { turnOffCommand = command; }
  // The control is enabled and its click command, if any, too: the look's test.
  bool IsLookEnabled();
  // The last command present decides; the control's flag only without commands.
  bool IsClickEnabled();

 private:
  // Looks `name` up in the application's command list into `out`; without a name, or in an empty
  // list, `out` stays as it was.
  void FindCommand(boost::shared_ptr<ZString> name, boost::shared_ptr<ZCommand>& out);
  // Fires the turn-off or turn-on command, then writes 0 or 1 into the element when one is bound.
  void Flip();
  bool HasOverBitmaps() const;
  bool Inside(ZPoint point) const;

  bool momentary;
  bool pressed;
  bool frameWhenOn;
  bool mouseOver;
  boost::shared_ptr<ZBitmap> bitmaps[kStateCount];
  boost::shared_ptr<ZBitmap> current;  // one of the state bitmaps, or empty
  boost::shared_ptr<ZCommand> clickCommand;
  ZElementBinding clickObservation;  // the button observes clickCommand
  boost::shared_ptr<ZCommand> turnOnCommand;
  boost::shared_ptr<ZCommand> turnOffCommand;
};

}  // namespace tarvo

// ZControl: the base of every value control. A view bound to one parameter element whose value it
// reads, writes and steps; it never keeps a copy of the value: every read asks the element, every
// write is a setter call on it, and the control redraws when the element's change notice comes back
// through the queue. It adds an enabled flag, a nudge amount for stepwise changes, an optional
// message it posts to its element, and a target view it acts on (not owned).
//
// The value operations work on float elements; a control that shows a discrete element reads and
// writes the element's index itself. Typed operations on an element of another type raise the
// element's own ZException -1, except Nudge and ElementAttached, which test the type first.
//
// "ZENABLE" and "ZDISABLE" set the enabled flag and stop at the control: its subviews never see
// them (a command tells its observers so when it is enabled or disabled).
//
// Thread rule: the thread that runs the window's events and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZMessage.h"
#include "ZView.h"

namespace tarvo {

class ZControl : public ZView {
 public:
  // The view XML, then "nudgeamount" (0 when absent); no message.
  ZControl(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // A control made in code, not focusable, keeping a share of `message`; nudge amount 0.
  ZControl(const char* name, boost::shared_ptr<ZMessage> message, ZLooper* looper);
  ZControl(const char* name, const ZRect& frame, boost::shared_ptr<ZMessage> message, ZLooper* looper);
  ~ZControl() override;

  // The view's header plus "nudgeamount" ("%g").
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  ZString GetClassNameString() override;  // "ZControlClass"
  void AttachedToWindow() override;
  // A float element bound while the nudge amount is exactly 0 chooses 1.0 for a range of 100 or
  // more (or not a number), else 0.1; an amount from the XML or an earlier binding stays.
  void ElementAttached() override;

  // Posts the control's message to its element (to itself without one); nothing without message.
  virtual void SendMessage();
  virtual float GetValue();          // the element's float; 0 without element
  virtual void SetValue(float value);  // unchanged, not silent; nothing without element
  // Steps a float element by steps x nudge amount; a result outside Min..Max is dropped whole.
  // Nothing for a discrete or missing element.
  virtual void Nudge(int32_t steps);
  virtual void SetRange(int32_t minimum, int32_t maximum);
  virtual void GetRange(int32_t* minimum, int32_t* maximum);
  virtual void SetVisibleSpan(float span);
  // Stores the flag and invalidates, whatever it was.
  virtual void SetEnabled(bool enabled);
  virtual float GetNudgeAmount();
  virtual void SetNudgeAmount(float amount);
  virtual void SetTargetView(ZView* view);
  virtual ZView* GetTargetView();

  // Moves the value by `percent` of the element's range, limited to the range.
  void NudgePercent(float percent);
  // The wheel: NudgePercent(delta) on every axis but 0 (horizontal), which goes the other way.
  void NudgePercentDirection(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta);
  // The linear mapping between a fraction of the control's travel and an element value, reversed
  // from the top of the range; without element the argument comes back. Not limited.
  float FractionToValue(float fraction, bool reversed);
  float ValueToFraction(float value, bool reversed);
  boost::shared_ptr<ZMessage> GetMessage() const { return message; }
  // Queues `message` for the element, or for the control itself when none is bound.
  void PostToElement(boost::shared_ptr<ZMessage> message);
  bool IsEnabled() const { return enabled; }
  int32_t GetPressedPart() const { return pressedPart; }
  void SetPressedPart(int32_t part) { pressedPart = part; }

 private:
  ZView* targetView;  // not owned
  int32_t pressedPart;
  bool enabled;
  boost::shared_ptr<ZMessage> message;
  float nudgeAmount;
};

}  // namespace tarvo

/*
 * Connects a view to the element that owns its value. Reads, steps and fraction mappings fetch the
 * element anew through GetElement and handle its absence, so a control can be used before anything
 * is bound. Writes go straight to the element's setters, and no method here repaints after one.
 * Only SetEnabled invalidates directly, because the enabled flag lives in the control and no
 * element reports its change.
 */
#include "ZControl.h"

#include <cmath>

#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

ZControl::ZControl(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), targetView(nullptr), pressedPart(0), enabled(true), nudgeAmount(0.0f) {
  if (xml) nudgeAmount = xml->GetZFloatAttribute("nudgeamount");
}

ZControl::ZControl(const char* name, boost::shared_ptr<ZMessage> message, ZLooper* looper)
    : ZView(name, looper, 0), targetView(nullptr), pressedPart(0), enabled(true), message(message), nudgeAmount(0.0f) {}

ZControl::ZControl(const char* name, const ZRect& frame, boost::shared_ptr<ZMessage> message, ZLooper* looper)
    : ZView(name, frame, looper, 0),
      targetView(nullptr),
      pressedPart(0),
      enabled(true),
      message(message),
      nudgeAmount(0.0f) {}

ZControl::~ZControl() { message.reset(); }

boost::shared_ptr<ZXMLElement> ZControl::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> header = ZView::ExtractHeader();
  header->SetFloatAttribute("nudgeamount", GetNudgeAmount());
  return header;
}

void ZControl::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    case ZENABLE: SetEnabled(true); return;
    case ZDISABLE: SetEnabled(false); return;
    default: ZView::HandleZMessage(message);
  }
}

ZString ZControl::GetClassNameString() { return ZString("ZControlClass"); }

void ZControl::AttachedToWindow() {}

void ZControl::ElementAttached() {
  // Exactly 0 stands for "not chosen yet", so an amount set earlier is never replaced by the
  // default below.
  if (GetNudgeAmount() != 0.0f) return;
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element || element->GetType() != ZFLOAT) return;
  const float range = element->Range();
  // A range of 99 gives 0.1 and a range of 100 gives 1. NaN fails the comparison, hence its own
  // test.
  SetNudgeAmount(range >= 100.0f || std::isnan(range) ? 1.0f : 0.1f);
}

void ZControl::SendMessage() {
  if (message) PostToElement(message);
}

float ZControl::GetValue() {
  boost::shared_ptr<ZElement> element = GetElement();
  return element ? element->GetZFloat() : 0.0f;
}

void ZControl::SetValue(float value) {
  if (boost::shared_ptr<ZElement> element = GetElement()) element->SetZFloat(value, false);
}

void ZControl::Nudge(int32_t steps) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element || element->GetType() != ZFLOAT) return;
  const float step = float(steps) * GetNudgeAmount();
  // With a value of 9.95, a nudge amount of 0.1 and a maximum of 10, one step up makes 10.05,
  // which is refused: the value stays at 9.95 and does not move to 10.
  const float candidate = element->GetZFloat() + step;
  // A comparison with NaN fails, so a candidate that is not a number is dropped too.
  if (element->Min() <= candidate && candidate <= element->Max()) element->SetZFloat(candidate, false);
}

void ZControl::NudgePercent(float percent) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return;
  // For a range of 200 and a value of 40, 5 percent adds 10 and asks for 50. Unlike Nudge, an
  // overshoot goes to the clamping setter and is not dropped.
  const float candidate = element->Range() * percent / 100.0f + element->GetZFloat();
  element->SetZFloatClamped(candidate, false);
}

void ZControl::NudgePercentDirection(ZPoint, uint32_t, uint16_t axis, int32_t delta) {
  NudgePercent(axis == 0 ? -float(delta) : float(delta));
}

float ZControl::FractionToValue(float fraction, bool reversed) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return fraction;
  // With Min 20, Max 120 and a range of 100, the fraction 0.25 gives 95 reversed and 45 otherwise.
  if (reversed) return element->Max() - element->Range() * fraction;
  return fraction * element->Range() + element->Min();
}

float ZControl::ValueToFraction(float value, bool reversed) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element) return value;
  // The inverse of FractionToValue for the same `reversed`: 95 in the range 20 to 120 gives back
  // 0.25.
  if (reversed) return (element->Max() - value) / element->Range();
  return (value - element->Min()) / element->Range();
}

void ZControl::SetRange(int32_t, int32_t) {}
void ZControl::GetRange(int32_t*, int32_t*) {}
void ZControl::SetVisibleSpan(float) {}

void ZControl::SetEnabled(bool on) {
  enabled = on;
  Invalidate();
}

float ZControl::GetNudgeAmount() { return nudgeAmount; }
void ZControl::SetNudgeAmount(float amount) { nudgeAmount = amount; }
void ZControl::SetTargetView(ZView* view) { targetView = view; }
ZView* ZControl::GetTargetView() { return targetView; }

void ZControl::PostToElement(boost::shared_ptr<ZMessage> message) {
  boost::shared_ptr<ZElement> element = GetElement();
  if (element)
    element->PostMessage(message);
  else
    PostMessage(message);
}

}  // namespace tarvo

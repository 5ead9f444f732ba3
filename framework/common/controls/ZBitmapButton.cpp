/*
 * Runs a picture button whose on state lives in the bound element rather than in the button. Mouse
 * handlers set flags, dispatch commands or write the element; UpdateBitmap combines flags, element
 * and enabled state into the current picture, and Draw shows it. A written element reports back
 * through ElementChanged, which chooses the picture again. Code that changes a flag has to call
 * UpdateBitmap before Invalidate, or the old picture is painted again.
 */
#include "ZBitmapButton.h"

#include <cstring>

#include "ZAppServices.h"
#include "ZBitmap.h"
#include "ZCommand.h"
#include "ZCommandList.h"
#include "ZElement.h"
#include "ZXMLElement.h"

namespace tarvo {

// The position is the State value, for reading and for writing. A new state needs its name at the
// same position here; a name left out at the end would be a null pointer in the constructor's
// comparison.
const char* const ZBitmapButton::kStateNames[kStateCount] = {
    "off", "on", "press", "disabled_off", "disabled_on", "over", "presswhileon", "presswhileoff", "overwhileon", "overwhileoff"};

namespace {

const char* const kClickAction = "OnMomentaryClick";
const char* const kTurnOnAction = "OnTurnOn";
const char* const kTurnOffAction = "OnTurnOff";

}  // namespace

ZBitmapButton::ZBitmapButton(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZControl(xml, looper), momentary(false), pressed(false), frameWhenOn(false), mouseOver(false) {
  if (!xml) return;
  for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
    for (int state = 0; state < kStateCount; ++state)
      if (child->AttributeEquals("type", kStateNames[state]))
        bitmaps[state].reset(new ZBitmap(child->GetStringAttribute("id"), GetApp()));
  }
  for (int i = 0; i < xml->CountNamedChildren("action"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("action", i);
    if (child->AttributeEquals("when", kClickAction)) {
      // Looked up into a local on purpose of the comparison in SetClickCommand: written straight
      // into clickCommand, the new command would look unchanged there and never be observed.
      boost::shared_ptr<ZCommand> found;
      FindCommand(child->GetStringAttribute("command"), found);
      SetClickCommand(found);
    } else if (child->AttributeEquals("when", kTurnOnAction)) {
      FindCommand(child->GetStringAttribute("command"), turnOnCommand);
    } else if (child->AttributeEquals("when", kTurnOffAction)) {
      FindCommand(child->GetStringAttribute("command"), turnOffCommand);
    }
  }
  // After the actions: the attribute alone decides the mode.
  momentary = xml->GetBoolAttribute("momentary");
  // A button without a click action has had no picture chosen up to this point, as only
  // SetClickCommand does so along the way.
  UpdateBitmap();
  if (bitmaps[kOff]) SetSize(bitmaps[kOff]->GetWidth(), bitmaps[kOff]->GetHeight());
}

ZBitmapButton::~ZBitmapButton() {}

void ZBitmapButton::FindCommand(boost::shared_ptr<ZString> name, boost::shared_ptr<ZCommand>& out) {
  // Without application services `out` keeps its value, and the button simply has no command from
  // the XML.
  ZAppServices* app = GetAppServices();
  if (!app) return;
  app->GetCommandManager()->FindCommand(name, out);
}

boost::shared_ptr<ZXMLElement> ZBitmapButton::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> header = ZControl::ExtractHeader();
  if (momentary) header->SetAttribute("momentary", "true");
  return header;
}

void ZBitmapButton::ExtractBody(boost::shared_ptr<ZXMLElement> element) {
  ZControl::ExtractBody(element);
  for (int state = 0; state < kStateCount; ++state)
    if (bitmaps[state]) bitmaps[state]->WriteXML(element, kStateNames[state]);
  // The entries refer to the members instead of copying them, so the table is valid only during
  // this call. Their order is the order of the written actions.
  const struct {
    const boost::shared_ptr<ZCommand>& command;
    const char* when;
  } actions[] = {{clickCommand, kClickAction}, {turnOnCommand, kTurnOnAction}, {turnOffCommand, kTurnOffAction}};
  for (const auto& action : actions) {
    if (!action.command) continue;
    boost::shared_ptr<ZXMLElement> child(new ZXMLElement("action"));
    child->SetAttribute("when", action.when);
    child->SetAttribute("command", action.command->GetName());
    element->AddChild(child, 0);
  }
}

ZString ZBitmapButton::GetClassNameString() { return ZString("ZBitmapButtonClass"); }

void ZBitmapButton::SetMomentary(bool on) {
  momentary = on;
  UpdateBitmap();
}

void ZBitmapButton::SetClickCommand(boost::shared_ptr<ZCommand> command) {
  // Leaving the old command's observers also when a new one replaces it: a command must never
  // reach a button that has moved on, or gone.
  if (command != clickCommand) clickObservation = ZElementBinding(command, this);
  // Assigned after the comparison, which needs the old command. Setting the same command again
  // keeps the existing observation.
  clickCommand = command;
  SetMomentary(true);
}

// The state is used as an index without a check, so kStateCount is not a valid argument.
void ZBitmapButton::SetStateBitmap(State state, boost::shared_ptr<ZBitmap> bitmap) {
  bitmaps[state] = bitmap;
  UpdateBitmap();
}

void ZBitmapButton::SetOffBitmap(boost::shared_ptr<ZBitmap> bitmap) { SetStateBitmap(kOff, bitmap); }
void ZBitmapButton::SetOnBitmap(boost::shared_ptr<ZBitmap> bitmap) { SetStateBitmap(kOn, bitmap); }
void ZBitmapButton::SetPressBitmap(boost::shared_ptr<ZBitmap> bitmap) { SetStateBitmap(kPress, bitmap); }
void ZBitmapButton::SetDisabledOffBitmap(boost::shared_ptr<ZBitmap> bitmap) { SetStateBitmap(kDisabledOff, bitmap); }
void ZBitmapButton::SetDisabledOnBitmap(boost::shared_ptr<ZBitmap> bitmap) { SetStateBitmap(kDisabledOn, bitmap); }

bool ZBitmapButton::IsOn() {
  boost::shared_ptr<ZElement> element = GetElement();
  return element && element->GetDiscrete() > 0;
}

bool ZBitmapButton::IsPressed() { return pressed; }

void ZBitmapButton::SetFrameWhenOn(bool on) { frameWhenOn = on; }

bool ZBitmapButton::IsLookEnabled() { return IsEnabled() && (!clickCommand || clickCommand->IsEnabled()); }

// Each test replaces the result before it instead of adding to it: with a disabled click command
// and an enabled turn-off command the answer is true. MouseDown asks this, while the picture
// depends on IsLookEnabled.
bool ZBitmapButton::IsClickEnabled() {
  bool enabled = IsEnabled();
  if (clickCommand) enabled = clickCommand->IsEnabled();
  if (turnOnCommand) enabled = turnOnCommand->IsEnabled();
  if (turnOffCommand) enabled = turnOffCommand->IsEnabled();
  return enabled;
}

// The first matching branch wins, and a state without its picture falls through to the next. A
// pressed button with no press pictures can therefore show an over picture, and an enabled one
// that is on but has no on picture shows the off picture. If that is missing too, current becomes
// empty and Draw falls back to the outline. Disabled and on without its own picture uses the
// disabled off one.
void ZBitmapButton::UpdateBitmap() {
  const bool on = IsOn();
  const bool lookEnabled = IsLookEnabled();
  const auto has = [this](State state) { return bool(bitmaps[state]); };
  if (pressed && has(kPress))
    current = bitmaps[kPress];
  else if (pressed && has(kPressWhileOn) && on)
    current = bitmaps[kPressWhileOn];
  else if (pressed && has(kPressWhileOff) && !on)
    current = bitmaps[kPressWhileOff];
  else if (mouseOver && has(kOver) && !on && lookEnabled)
    current = bitmaps[kOver];
  else if (mouseOver && has(kOverWhileOn) && on)
    current = bitmaps[kOverWhileOn];
  else if (mouseOver && has(kOverWhileOff) && !on)
    current = bitmaps[kOverWhileOff];
  else if (lookEnabled && has(kOn) && on)
    current = bitmaps[kOn];
  else if (lookEnabled)
    current = bitmaps[kOff];
  else if (has(kDisabledOn) && on)
    current = bitmaps[kDisabledOn];
  else if (has(kDisabledOff))
    current = bitmaps[kDisabledOff];
  // Otherwise a disabled button keeps the picture it had.
}

void ZBitmapButton::SetEnabled(bool on) {
  // The base has to store the flag first, because UpdateBitmap reads it through IsEnabled.
  ZControl::SetEnabled(on);
  UpdateBitmap();
  Invalidate();
}

// The argument is not looked at: the bound element and the observed click command are both handled
// by choosing again. Before attachment only the choice is updated, with no redraw.
void ZBitmapButton::ElementChanged(ZElementId) {
  const boost::shared_ptr<ZBitmap> before = current;
  UpdateBitmap();
  if (current != before && IsAttached()) {
    Invalidate();
    MarkSubviewsDirty();
  }
}

void ZBitmapButton::AttachedToWindow() {}
void ZBitmapButton::DetachedFromWindow() {}

void ZBitmapButton::DocumentChanged() {
  // With no document the current picture is left as it is.
  if (!GetDocument()) return;
  UpdateBitmap();
  Invalidate();
}

void ZBitmapButton::Draw(const ZRect&) {
  if (current) {
    // A bitmap whose resource was not found has no pixels and shows nothing.
    if (current->GetWidth() > 0 && current->GetHeight() > 0) DrawBitmapAtPoint(current, ZPoint(0, 0));
    // The context cannot invert: the on mark is an outline of the bounds in the pen colour.
    if (frameWhenOn && IsOn()) FrameRect(GetBoundsRect());
    // The outline below is for an empty current only; a bitmap without pixels does not bring it
    // up.
    return;
  }
  // The far corner is one less than the size, so a 20 by 10 button is outlined up to (19, 9),
  // inside its bounds.
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  DrawLine(0, 0, w - 1, 0);
  DrawLine(w - 1, 0, w - 1, h - 1);
  DrawLine(w - 1, h - 1, 0, h - 1);
  DrawLine(0, h - 1, 0, 0);
}

// The command goes out before the element changes, so its handler still sees the old value. With
// no element bound IsOn is false, and each flip fires the turn-on command.
void ZBitmapButton::Flip() {
  boost::shared_ptr<ZElement> element = GetElement();
  if (IsOn()) {
    if (turnOffCommand) turnOffCommand->Dispatch();
    if (element) element->SetDiscrete(0, false);
  } else {
    if (turnOnCommand) turnOnCommand->Dispatch();
    if (element) element->SetDiscrete(1, false);
  }
}

// All four edges count as inside.
bool ZBitmapButton::Inside(ZPoint point) const {
  const ZRect bounds = GetBoundsRect();
  return point.x >= bounds.left && point.x <= bounds.right && point.y >= bounds.top && point.y <= bounds.bottom;
}

void ZBitmapButton::MouseDown(ZPoint, uint32_t) {
  if (!IsClickEnabled()) return;
  if (!momentary) {
    // A toggle button has no pressed state: nothing would ever clear it again, so the press
    // pictures would stick after the first click.
    Flip();
    return;
  }
  pressed = true;
  SetMouseTracking(true, true);
  UpdateBitmap();
  Invalidate();
}

void ZBitmapButton::MouseMoved(ZPoint point, uint32_t) {
  if (!momentary || !IsTrackingMouse()) return;
  // Dragging out releases the look and dragging back in restores it. Whether the button acts is
  // settled by the position test in MouseUp, not by this flag.
  pressed = Inside(point);
  UpdateBitmap();
  Invalidate();
}

void ZBitmapButton::MouseUp(ZPoint point, uint32_t) {
  if (!momentary) return;
  if (!IsEnabled()) {
    // Disabled during the press: the action is skipped, but the press, the tracking and the host's
    // gesture end as on any release.
    if (!pressed && !IsTrackingMouse()) return;
    pressed = false;
    UpdateBitmap();
    if (IsTrackingMouse()) SetMouseTracking(false, true);
    Invalidate();
    return;
  }
  pressed = false;
  if (!Inside(point)) {
    if (IsTrackingMouse()) SetMouseTracking(false, true);
    return;
  }
  // A click command takes the place of the flip: the element is not written here, and the turn-on
  // and turn-off commands stay silent. The enabled test is repeated because the command may have
  // been disabled since the press.
  if (clickCommand) {
    if (clickCommand->IsEnabled()) clickCommand->Dispatch();
  } else {
    Flip();
  }
  UpdateBitmap();
  // Tracking ends after the action, so that an element write by Flip falls within the host's edit
  // gesture.
  if (IsTrackingMouse()) SetMouseTracking(false, true);
  Invalidate();
}

bool ZBitmapButton::HasOverBitmaps() const {
  return bitmaps[kOver] || bitmaps[kOverWhileOn] || bitmaps[kOverWhileOff];
}

void ZBitmapButton::MouseEntered(ZPoint) {
  // Recorded even without over pictures, so that one set while the pointer is inside is picked up
  // by the next UpdateBitmap.
  mouseOver = true;
  if (!HasOverBitmaps()) return;
  UpdateBitmap();
  Invalidate();
}

void ZBitmapButton::MouseLeft() {
  mouseOver = false;
  // Without over pictures the pointer has no influence on the choice, so the redraw is saved.
  if (!HasOverBitmaps()) return;
  UpdateBitmap();
  Invalidate();
}

}  // namespace tarvo

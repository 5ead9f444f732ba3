/*
 * Shows one choice of a radio group and reports a press without changing its own on state.
 * MouseDown posts the button's message to the group, and the on state changes later through SetOn
 * or a ZRADIOOFF message. The flags on, over and pressed, together with the enabled state, feed
 * UpdateBitmap, which picks the picture that Draw paints. Code that changes one of them has to
 * call UpdateBitmap and then Invalidate, or the old picture stays on screen.
 */
#include "ZRadioButton.h"

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZRadioButtonGroup.h"

namespace tarvo {

ZRadioButton::ZRadioButton(const char* name, boost::shared_ptr<ZMessage> message, const ZString& label,
                           boost::shared_ptr<ZBitmap> off, boost::shared_ptr<ZBitmap> onImage,
                           boost::shared_ptr<ZBitmap> disabledOff, boost::shared_ptr<ZBitmap> disabledOn,
                           boost::shared_ptr<ZBitmap> overImage, boost::shared_ptr<ZBitmap> pressedImage,
                           ZRadioButtonGroup* group, int32_t orientation, int32_t labelLocation, ZLooper* looper)
    : ZControl(name, message, looper),
      on(false),
      group(group),
      label(label),
      over(false),
      pressed(false),
      offBitmap(off),
      onBitmap(onImage),
      disabledOffBitmap(disabledOff),
      disabledOnBitmap(disabledOn),
      pressedBitmap(pressedImage),
      overBitmap(overImage),
      orientation(orientation),
      labelLocation(labelLocation) {
  // The size across the group's direction comes from the group and the other from the off bitmap:
  // in a vertical group 120 wide, a 16 by 16 bitmap gives 120 by 16. The group may set another
  // size afterwards.
  if (orientation == kVertical)
    SetSize(group ? group->GetWidth() : 0, OffHeight());
  else
    SetSize(OffWidth(), group ? group->GetHeight() : 0);
  current = offBitmap;
}

ZRadioButton::~ZRadioButton() {}

boost::shared_ptr<ZXMLElement> ZRadioButton::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZRadioButton::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZRadioButton::GetClassNameString() { return ZString("ZRadioButtonClass"); }

int32_t ZRadioButton::OffWidth() const { return offBitmap ? offBitmap->GetWidth() : 0; }
int32_t ZRadioButton::OffHeight() const { return offBitmap ? offBitmap->GetHeight() : 0; }

void ZRadioButton::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message->what != ZRADIOOFF) {
    ZControl::HandleZMessage(message);
    return;
  }
  on = false;
  UpdateBitmap();
  Invalidate();
}

void ZRadioButton::SetOn(bool value) {
  on = value;
  UpdateBitmap();
  Invalidate();
}

void ZRadioButton::SetEnabled(bool enabled) {
  // The base class goes first because UpdateBitmap asks IsEnabled and must see the new value.
  ZControl::SetEnabled(enabled);
  UpdateBitmap();
  Invalidate();
}

void ZRadioButton::UpdateBitmap() {
  // The first match wins. A press outranks the rest, even on a disabled button, and the over
  // picture is kept for an enabled button that is off. A missing picture falls through to a
  // plainer one, so an enabled button that is on but has no on bitmap shows the off bitmap.
  if (pressed && pressedBitmap)
    current = pressedBitmap;
  else if (over && overBitmap && !on && IsEnabled())
    current = overBitmap;
  else if (IsEnabled())
    current = on && onBitmap ? onBitmap : offBitmap;
  else if (on && disabledOnBitmap)
    current = disabledOnBitmap;
  else if (disabledOffBitmap)
    current = disabledOffBitmap;
  // Otherwise a disabled button keeps the picture it had.
}

void ZRadioButton::Draw(const ZRect&) {
  // The layout uses the off bitmap's size whichever picture is current, so the label does not move
  // when the state changes.
  const int32_t offW = OffWidth();
  const int32_t offH = OffHeight();
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  ZRect labelRect = GetBoundsRect();
  ZPoint corner(0, 0);
  int32_t alignment = kZTextLeft;
  if (orientation == kVertical && labelLocation == kLabelRight) {
    // For a 16 by 16 bitmap in a button 100 by 20, the picture sits at (0, 2) and the label starts
    // at x 20.
    corner = ZPoint(0, (h - offH) / 2);
    labelRect.left = offW + 4;
  } else if (orientation == kHorizontal && labelLocation == kLabelBelow) {
    corner = ZPoint((w - offW) / 2, 0);
    labelRect.top = offH + 4;
    alignment = kZTextCentre;
  } else if (orientation == kHorizontal && labelLocation == kLabelRight) {
    labelRect.left = offW + 4;
    labelRect.top = (h - MeasureTextHeight(label)) / 2;
  }
  if (current && current->GetWidth() > 0 && current->GetHeight() > 0) DrawBitmapAtPoint(current, corner);
  DrawText(label, labelRect, false, alignment, true);
}

void ZRadioButton::MouseDown(ZPoint, uint32_t) {
  if (!IsEnabled()) return;
  // The choice is made at the press, not at the release, and without a group the press is merely
  // shown.
  if (group) group->PostMessage(GetMessage());
  pressed = true;
  SetMouseTracking(true, true);
  UpdateBitmap();
  Invalidate();
}

void ZRadioButton::MouseUp(ZPoint, uint32_t) {
  if (!IsEnabled()) {
    // A button disabled while held down still has to end the tracking that its press began.
    if (IsTrackingMouse()) SetMouseTracking(false, true);
    return;
  }
  pressed = false;
  UpdateBitmap();
  if (IsTrackingMouse()) SetMouseTracking(false, true);
  Invalidate();
}

void ZRadioButton::MouseEntered(ZPoint) {
  // Recorded even while the button is disabled or on, when the over picture is not used; a later
  // UpdateBitmap can then show it if the pointer is still there.
  over = true;
  UpdateBitmap();
  Invalidate();
}

void ZRadioButton::MouseLeft() {
  over = false;
  UpdateBitmap();
  Invalidate();
}

}  // namespace tarvo

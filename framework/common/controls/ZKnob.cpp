/*
 * Turns a value into the rotation of a bitmap, and mouse input back into a value. GetAngle and
 * SetAngle are inverse mappings between the two, and both ask MapsLogarithmically which formula
 * applies. Presses and drags work out an angle, hold it between the start and end angles and pass
 * it to SetAngle; drawing goes the other way, from the value through GetAngle to a rotation. The
 * marks don't turn, so they live in a separate cached bitmap that ElementChanged can mark stale
 * and DrawScale rebuilds.
 */
#include "ZKnob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMouseMods.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// Degrees per radian as the single-precision constant the angle of a point is formed with.
constexpr double kDegreesPerRadian = 57.2957763671875;

const ZColor kMarkColour = {51, 51, 51, 255};
const ZColor kDisabledVeil = {128, 128, 128, 128};

// 7 gives 8 and 8 stays 8, so that half of the result is a whole number of pixels.
int32_t RoundUpToEven(int32_t n) { return n + (n & 1); }

}  // namespace

// Without XML the knob keeps the initial values: centre (0, 0), 45 to 315 degrees, linear, no
// bitmaps and no marks. With XML the bitmaps have to be loaded before the centre is chosen,
// because the centre may come from the face's size.
ZKnob::ZKnob(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZControl(xml, looper),
      centreX(0),
      centreY(0),
      startAngle(45),
      endAngle(315),
      dragAngle(0.0f),
      lastPoint(0, 0),
      scale(kLinear),
      mouseMode(kVerticalDrag),
      numberOfScaleMarks(-1),
      drawScaleText(false),
      rangeReversed(false),
      scaleDirty(false),
      jumpLimit(kJumpLimit) {
  if (!xml) return;
  drawScaleText = xml->GetBoolAttribute("drawscaletext");
  numberOfScaleMarks = xml->GetIntAttribute("numberscalemarks");
  rangeReversed = xml->GetBoolAttribute("rangereversed");
  if (xml->GetBoolAttribute("rotational")) mouseMode = kRotational;
  for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
    boost::shared_ptr<ZBitmap>* slot = nullptr;
    if (child->AttributeEquals("type", "knob"))
      slot = &knobBitmap;
    else if (child->AttributeEquals("type", "shadow"))
      slot = &shadowBitmap;
    else if (child->AttributeEquals("type", "highlight"))
      slot = &highlightBitmap;
    else if (child->AttributeEquals("type", "disabled_knob"))
      slot = &disabledKnobBitmap;
    else if (child->AttributeEquals("type", "disabled_shadow"))
      slot = &disabledShadowBitmap;
    // A child whose type matches none of the names leaves the slot null and is skipped.
    if (slot) slot->reset(new ZBitmap(child->GetStringAttribute("id"), GetApp()));
  }
  // Tested for presence first, so that a missing attribute keeps the default of 45, and likewise
  // 315 below.
  if (xml->HasAttribute("startangle")) startAngle = xml->GetIntAttribute("startangle");
  if (xml->HasAttribute("endangle")) endAngle = xml->GetIntAttribute("endangle");
  // An explicit centre wins over the middle of the face; a 64 by 48 face without one turns about
  // (32, 24).
  if (xml->CountNamedChildren("knobcenter") > 0) {
    boost::shared_ptr<ZXMLElement> centre = xml->GetNamedChild("knobcenter", 0);
    centreX = centre->GetIntAttribute("x");
    centreY = centre->GetIntAttribute("y");
  } else if (knobBitmap && knobBitmap->GetWidth() > 0) {
    centreX = knobBitmap->GetWidth() / 2;
    centreY = knobBitmap->GetHeight() / 2;
  } else {
    // Without a face the knob turns about the middle of its own bounds.
    centreX = GetWidth() / 2;
    centreY = GetHeight() / 2;
  }
  if (xml->AttributeEquals("scale", "logarithmic")) scale = kLogarithmic;
}

ZKnob::~ZKnob() {
  disabledShadowBitmap.reset();
  disabledKnobBitmap.reset();
  highlightBitmap.reset();
  shadowBitmap.reset();
  knobBitmap.reset();
  scaleBitmap.reset();
}

const char* ZKnob::GetClassName() { return "ZKnobClass"; }
ZString ZKnob::GetClassNameString() { return ZString("ZKnobClass"); }

boost::shared_ptr<ZXMLElement> ZKnob::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }
void ZKnob::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

// Only sets a flag, so several changes between two draws cost one rebuild.
void ZKnob::ElementChanged(ZElementId) {
  if (drawScaleText) scaleDirty = true;
  Invalidate();
}

void ZKnob::AttachedToWindow() {}

// The centre stays where the constructor put it, whatever the size of the new bitmap.
void ZKnob::SetKnobBitmap(boost::shared_ptr<ZBitmap> bitmap) { knobBitmap = bitmap; }
void ZKnob::SetShadowBitmap(boost::shared_ptr<ZBitmap> bitmap) { shadowBitmap = bitmap; }

// True guarantees callers a bound element and a usable logarithm: equal ends would make the
// divisor log10(1) = 0, and a range such as 1e-30 to 1e30 overflows the float quotient.
bool ZKnob::MapsLogarithmically() {
  if (scale != kLogarithmic) return false;
  boost::shared_ptr<ZElement> element = GetElement();
  if (!element || element->GetType() != ZFLOAT) return false;
  const float minimum = element->Min();
  const float maximum = element->Max();
  return minimum > 0.0f && maximum > 0.0f && minimum != maximum && std::isfinite(maximum / minimum);
}

// On a logarithmic range of 20 to 20000 over 45 to 315 degrees, the value 200 gives log10(10) /
// log10(1000) = 1/3, so 270 / 3 + 45 = 135 degrees.
float ZKnob::GetAngle() {
  const float span = float(endAngle - startAngle);
  if (MapsLogarithmically()) {
    boost::shared_ptr<ZElement> element = GetElement();
    const float minimum = element->Min();
    const float valueRatio = GetValue() / minimum;
    const float rangeRatio = element->Max() / minimum;
    const float q = float(std::log10(double(valueRatio)) / std::log10(double(rangeRatio)));
    return span * q + float(startAngle);
  }
  const float fraction = ValueToFraction(GetValue(), rangeReversed);
  return fraction * span + float(startAngle);
}

// Undoes GetAngle: 135 degrees is a fraction of 1/3, and 20 * 10^(1/3 * 3) = 200 on a range of 20
// to 20000.
void ZKnob::SetAngle(float angle) {
  const float fraction = (angle - float(startAngle)) / float(endAngle - startAngle);
  float value;
  if (MapsLogarithmically()) {
    boost::shared_ptr<ZElement> element = GetElement();
    const float minimum = element->Min();
    const float rangeRatio = element->Max() / minimum;
    value = float(double(minimum) * std::pow(10.0, double(fraction) * std::log10(double(rangeRatio))));
  } else {
    value = FractionToValue(fraction, rangeReversed);
  }
  if (!std::isfinite(value)) return;
  SetValue(value);
}

// The arguments of atan2 are swapped to measure from the vertical, and adding 180 puts the seam
// straight down. Straight up gives 180 and right gives 270; just left of straight down is near 0,
// while just right of it is near 360. The centre itself counts as 180.
float ZKnob::AngleOfPoint(ZPoint point) const {
  const float dx = float(point.x) - float(centreX);
  const float dy = float(centreY) - float(point.y);
  return float(std::atan2(double(dx), double(dy)) * kDegreesPerRadian + 180.0);
}

void ZKnob::SetAngleFromPoint(ZPoint point) {
  const float a = AngleOfPoint(point);
  const float current = GetAngle();
  const float s = float(startAngle);
  const float e = float(endAngle);
  // Resting at one end, a press in the gap past the other side would flip the value end to end.
  if (current == e && a < s) return;
  if (current == s && a > e) return;
  // From mid-range, a press in the gap goes to the stop on its own side: with 45 to 315, a press
  // at 20 gives 45 and one at 340 gives 315.
  SetAngle(a > e ? e : (a < s ? s : a));
}

// The limit stops a drag through the gap from flipping the value: at 315, a pointer crossing to 20
// is held to 45, which is 270 degrees away and so is ignored. At 300, a pointer at 340 is held to
// 315 and applied.
void ZKnob::TrackRotation(ZPoint point) {
  const float current = GetAngle();
  const float a = AngleOfPoint(point);
  const float target = a > float(endAngle) ? float(endAngle) : std::max(float(startAngle), a);
  if (current - float(jumpLimit) <= target && target <= current + float(jumpLimit)) SetAngle(target);
}

// An option press starts no drag; MouseUp does the reset. Vertical mode only records the anchor
// that MouseMoved needs, while rotational mode turns the knob at once.
void ZKnob::MouseDown(ZPoint point, uint32_t modifiers) {
  if (!IsEnabled() || !GetElement() || (modifiers & kMouseModOption) != 0) return;
  SetMouseTracking(true, true);
  if (mouseMode == kVerticalDrag) {
    lastPoint = point;
    dragAngle = GetAngle();
  } else {
    SetAngleFromPoint(point);
  }
}

void ZKnob::MouseMoved(ZPoint point, uint32_t) {
  if (!IsEnabled()) return;
  if (mouseMode != kVerticalDrag) {
    TrackRotation(point);
    return;
  }
  // Screen y grows downwards, so moving up raises the angle. The sum builds on the stored drag
  // angle instead of reading the value back through GetAngle.
  const float a = float(lastPoint.y - point.y) + dragAngle;
  const float target = a > float(endAngle) ? float(endAngle) : std::max(float(startAngle), a);
  SetAngle(target);
  lastPoint = point;
  // Storing the limited angle makes a reversal at a stop act at once: 310 plus 10 pixels up is
  // held at 315, and 5 pixels down then gives 310.
  dragAngle = target;
}

// The modifiers are those at release, so a drag that ends with Option held also restores the
// default.
void ZKnob::MouseUp(ZPoint, uint32_t modifiers) {
  if (!IsEnabled()) return;
  boost::shared_ptr<ZElement> element = GetElement();
  if ((modifiers & kMouseModOption) != 0 && element) element->SetZFloat(element->GetZFloatDefault(), false);
  SetMouseTracking(false, true);
}

void ZKnob::MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) {
  if (!IsEnabled()) return;
  NudgePercentDirection(point, modifiers, axis, delta);
}

void ZKnob::Draw(const ZRect& rect) {
  DrawKnob(rect);
  DrawScale(rect);
}

void ZKnob::DrawKnob(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  const float angle = GetAngle();
  ZDrawingContext::SavedState state(context.get());
  // A face drawn pointing up is unturned at 180 degrees, hence the subtraction; 45 degrees turns
  // it by -135.
  RotateAbout(GetCentre(), angle - 180.0f);
  if (knobBitmap) DrawBitmapAtPoint(knobBitmap, ZPoint(0, 0));
  if (shadowBitmap) DrawBitmapAtPoint(shadowBitmap, ZPoint(0, 0));
  if (!IsEnabled()) {
    SetBrushColor(kDisabledVeil);
    FillRect(GetBoundsRect());
  }
}

// Five marks over 0 to 100 are 25 apart, so index 1 shows 25, or 75 when reversed.
float ZKnob::ScaleValue(float minimum, float maximum, int32_t marks, int32_t index, bool reversed) {
  // One mark stands at the start and shows the start of the range.
  const float spacing = marks > 1 ? (maximum - minimum) / float(marks - 1) : 0.0f;
  return reversed ? maximum - spacing * float(index) : spacing * float(index) + minimum;
}

// The conversion to int cuts towards zero: 0.7 shows 0, 1000 shows 1000 and 1500 shows 1K.
ZString ZKnob::ScaleLabel(float value) {
  char text[32];
  if (value <= 1000.0f)
    std::snprintf(text, sizeof text, "%d", int(value));
  else
    std::snprintf(text, sizeof text, "%dK", int(double(value) / 1000.0));
  return ZString(text);
}

void ZKnob::BuildScaleBitmap() {
  scaleDirty = false;
  // Created even when there are no marks, since DrawScale would otherwise build again on every
  // draw.
  scaleBitmap.reset(new ZBitmap(GetWidth(), GetHeight(), nullptr, true, false));
  if (numberOfScaleMarks < 1) return;
  // One mark stands at the start angle.
  const float step = numberOfScaleMarks > 1 ? float((endAngle - startAngle) / (numberOfScaleMarks - 1)) : 0.0f;
  const bool hasFace = knobBitmap && knobBitmap->GetWidth() > 0;
  const int32_t w = RoundUpToEven(hasFace ? knobBitmap->GetWidth() : GetWidth());
  const int32_t h = RoundUpToEven(hasFace ? knobBitmap->GetHeight() : GetHeight());
  boost::shared_ptr<ZElement> element = GetElement();
  // Without a bound float element there is no range to show, so the marks are drawn without
  // labels.
  const bool labels = drawScaleText && element && element->GetType() == ZFLOAT;
  const float maximum = labels ? element->Max() : 0.0f;
  const float minimum = labels ? element->Min() : 0.0f;
  if (labels && GetFont()) scaleBitmap->SetFont(GetFont());
  for (int32_t i = 0; i < numberOfScaleMarks; ++i) {
    // Converts to the angle cos and sin expect, counter-clockwise from the right: 180 (up) becomes
    // 90, and 315 becomes -45, then 315.
    float d = 270.0f - (float(startAngle) + step * float(i));
    if (d < 0.0f) d += 360.0f;
    const float r = d / 180.0f * 3.1415927f;
    // Marks start on the ellipse that fits the face and reach 2 pixels further out: a width of 64
    // gives horizontal radii of 32 and 34. The sine is subtracted because y grows downwards.
    const ZPoint inner(centreX + int32_t(std::cos(r) * float(w) * 0.5f), centreY - int32_t(std::sin(r) * float(h) * 0.5f));
    const ZPoint outer(centreX + int32_t(std::cos(r) * float(w + 4) * 0.5f),
                       centreY - int32_t(std::sin(r) * float(h + 4) * 0.5f));
    scaleBitmap->SetForeColor(kMarkColour);
    scaleBitmap->DrawLine(inner, outer);
    if (!labels) continue;
    const ZString text = ScaleLabel(ScaleValue(minimum, maximum, numberOfScaleMarks, i, rangeReversed));
    const int32_t textHeight = scaleBitmap->GetTextHeight(text);
    const int32_t textWidth = scaleBitmap->GetTextWidth(text) + 2;
    ZRect place;
    // Labels sit beside the mark's outer end, 2 pixels away, and extend vertically towards the
    // centre's height. With the centre at (50, 50), an end at (80, 70) and text 12 high, the box
    // runs from 57 to 70 and starts at x 82.
    place.top = outer.y > centreY ? outer.y - (textHeight + 1) : outer.y;
    place.bottom = place.top + textHeight + 1;
    place.left = outer.x > centreX ? outer.x + 2 : outer.x - textWidth - 2;
    place.right = place.left + textWidth;
    scaleBitmap->SetForeColor(kMarkColour);
    scaleBitmap->DrawText(text, place, false, kZTextRight, true);
  }
}

void ZKnob::DrawScale(const ZRect&) {
  if (scaleDirty || !scaleBitmap) BuildScaleBitmap();
  if (scaleBitmap) DrawBitmapAtPoint(scaleBitmap, ZPoint(0, 0));
}

}  // namespace tarvo

/*
 * Turns wheel steps and set values into the origin of a target view. A wheel event computes a new
 * position, clamps it to the range and passes it to SetValue, which stores it and calls
 * ScrollTarget to move the view. Only the wheel path clamps, so other callers of SetValue keep to
 * the range themselves.
 */
#include "ZScrollBar.h"

#include <algorithm>

#include "ZApp.h"
#include "ZException.h"

namespace tarvo {

namespace {

const float kWheelPixels = 5.0f;  // per wheel step

}  // namespace

ZScrollBar::ZScrollBar(const char* name, const ZRect& frame, int32_t orientation, boost::shared_ptr<ZMessage> message,
                       ZApp* app)
    : ZControl(name, frame, message, app),
      orientation(orientation),
      lineStep(1),
      pageStep(5),
      value(0.0f),
      visibleSpan(1.0f),
      rangeMinimum(0),
      rangeMaximum(100),
      minimumVisibleSpan(0.0f) {}

ZScrollBar::~ZScrollBar() {}

ZString ZScrollBar::GetClassNameString() { return ZString("ZScrollBarClass"); }

boost::shared_ptr<ZXMLElement> ZScrollBar::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZScrollBar::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

void ZScrollBar::SetValue(float newValue) {
  value = newValue;
  ScrollTarget(newValue);
}

// The current value is not adjusted to a smaller maximum; the next wheel event brings it into
// range.
void ZScrollBar::SetRange(int32_t, int32_t maximum) {
  rangeMinimum = 0;
  rangeMaximum = maximum;
}

void ZScrollBar::GetRange(int32_t* minimum, int32_t* maximum) {
  if (minimum) *minimum = rangeMinimum;
  if (maximum) *maximum = rangeMaximum;
}

// The comparison is written so that a NaN span also falls back to the minimum.
void ZScrollBar::SetVisibleSpan(float span) { visibleSpan = span > minimumVisibleSpan ? span : minimumVisibleSpan; }

void ZScrollBar::SetSteps(int32_t line, int32_t page) {
  lineStep = line;
  pageStep = page;
}

void ZScrollBar::GetSteps(int32_t* line, int32_t* page) const {
  if (line) *line = lineStep;
  if (page) *page = pageStep;
}

// The vertical wheel moves a vertical bar towards its end for a negative delta (the wheel turned
// towards the user) and a horizontal bar towards its end for a positive one.
void ZScrollBar::MouseWheel(ZPoint, uint32_t, uint16_t axis, int32_t delta) {
  // From 20, a vertical wheel delta of -2 takes a vertical bar to 20 + 10 = 30 and a horizontal
  // one to 20 - 10 = 10.
  float v = GetValue();
  const bool vertical = orientation == kVertical;
  if ((axis == kVerticalWheel && vertical) || (axis == kHorizontalWheel && !vertical))
    v -= kWheelPixels * float(delta);
  else if (axis == kVerticalWheel && !vertical)
    v += kWheelPixels * float(delta);
  // The upper bound is applied last and wins: with a maximum of 100, 108 becomes 100.
  v = std::min(std::max(v, float(rangeMinimum)), float(rangeMaximum));
  SetValue(v);
}

void ZScrollBar::ScrollTarget(float position) {
  if (ZView* target = GetTargetView()) {
    // The origin is read first so that the coordinate across the bar's axis can be handed back
    // unchanged.
    const ZPoint origin = target->GetBoundsOrigin();
    const bool horizontal = orientation == kHorizontal;
    if (position != float(horizontal ? origin.x : origin.y)) {
      if (horizontal)
        target->SetBoundsOrigin(int32_t(position), origin.y);
      else
        target->SetBoundsOrigin(origin.x, int32_t(position));
      target->RedrawNow();
    }
  }
  Invalidate();
}

}  // namespace tarvo

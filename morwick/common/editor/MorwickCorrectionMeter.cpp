/*
 * Draws a value as a bar that grows from the middle of a frame, with ticks and numbers beside it.
 * Animate polls the value and invalidates the frame when it has changed; Draw then reads the value
 * afresh and scales it by the element's range. lastShown therefore records what a redraw was
 * requested for, not what was painted. The constructor finds the frame in the XML and switches the
 * animation on.
 */
#include "MorwickCorrectionMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const ZColor kFrameColour = {51, 51, 51, 255};
const ZColor kBarColour = {255, 204, 102, 255};
const ZColor kTickLight = {225, 225, 225, 255};
const ZColor kTickDark = {88, 88, 88, 255};
const ZColor kNumberColour = {212, 212, 212, 255};
const int32_t kNumberColumn = 24;  // pixels from the view's left edge, numbers right-aligned in it

// The value truncated toward zero, in decimal.
ZString Whole(float value) {
  char text[64];
  // Truncating first makes 12.7 read "12", where "%.0f" alone would round to 13. Adding 0.0 turns
  // a negative zero into a positive one, so -0.4 reads "0" and not "-0".
  std::snprintf(text, sizeof text, "%.0f", double(std::trunc(value)) + 0.0);
  return ZString(text);
}

// Pixels of bar beyond this would lie far outside any window; it keeps the conversion defined.
const float kLongestBar = 65536.0f;

}  // namespace

MorwickCorrectionMeter::MorwickCorrectionMeter(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZControl(xml, looper), meterFrame(GetBoundsRect()), lastShown(0.0f) {
  // Without a matching child the frame stays at the view's bounds; when several match, the last
  // one counts.
  for (int i = 0; xml && i < xml->CountNamedChildren("rect"); ++i) {
    boost::shared_ptr<ZXMLElement> rect = xml->GetNamedChild("rect", i);
    if (!rect->AttributeEquals("name", "meterframe")) continue;
    const int32_t left = rect->GetIntAttribute("left");
    const int32_t top = rect->GetIntAttribute("top");
    meterFrame = ZRect(left, top, left + rect->GetIntAttribute("width"), top + rect->GetIntAttribute("height"));
  }
  SetAnimated(true);
}

MorwickCorrectionMeter::~MorwickCorrectionMeter() {}

boost::shared_ptr<ZXMLElement> MorwickCorrectionMeter::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void MorwickCorrectionMeter::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

void MorwickCorrectionMeter::Animate() {
  const float value = GetValue();
  // lastShown starts at 0, so a meter whose value is still 0 requests no redraw here.
  if (value == lastShown) return;
  InvalidateRect(meterFrame);
  lastShown = value;
}

void MorwickCorrectionMeter::DrawTick(int32_t y) {
  SetPenColor(kTickLight);
  // The tick lies just left of the frame, a light line with a dark one directly beneath it, so it
  // takes the rows y and y + 1.
  DrawLine(meterFrame.left - 1, y, meterFrame.left - 5, y);
  SetPenColor(kTickDark);
  DrawLine(meterFrame.left - 1, y + 1, meterFrame.left - 5, y + 1);
}

void MorwickCorrectionMeter::Draw(const ZRect&) {
  const float value = GetValue();
  const int32_t height = meterFrame.bottom - meterFrame.top;
  // The centre and bottom marks are measured from the view's top, the top mark from the frame's:
  // they line up with the bar when the frame starts at the view's top.
  const int32_t centre = height / 2;
  SetBrushColor(kFrameColour);
  FillRect(meterFrame);

  boost::shared_ptr<ZElement> element = GetElement();
  const float range = element ? element->Range() : 0.0f;
  if (range > 0.0f) {
    const float scale = float(height) / range;
    const float length = value * scale;
    // With a frame 200 high and a range of 200, the centre is 100: a value of 50 ends the bar at
    // 50, and -50 ends it at 150. NaN is caught and the length limited before the cast, since
    // converting NaN or an out-of-range float to an integer is undefined. Lengths below one pixel
    // truncate to the centre and draw no bar.
    const int32_t end = std::isnan(length) ? centre : centre - int32_t(std::max(-kLongestBar, std::min(length, kLongestBar)));
    SetBrushColor(kBarColour);
    if (end != centre) FillRect(ZRect(meterFrame.left + 1, centre, meterFrame.right - 1, end));
  }

  SetPenWidth(1);
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(true);

  DrawTick(meterFrame.top + 1);
  if (element) {
    const ZString top = Whole(element->Max());
    // DrawTick leaves the pen in the dark tick colour, so the number colour has to be set again
    // after each tick.
    SetPenColor(kNumberColour);
    DrawText(top, ZRect(0, meterFrame.top, kNumberColumn, meterFrame.top + MeasureTextHeight(top) + 1), false,
             kZTextRight, true);
  }

  DrawTick(centre);
  const ZString zero("0");
  // Rounded up, so the box holds the full text height: a height of 10 gives 5 pixels on either
  // side of the centre, and 11 gives 6.
  const int32_t half = (MeasureTextHeight(zero) + 1) / 2;
  SetPenColor(kNumberColour);
  DrawText(zero, ZRect(0, centre - half, kNumberColumn, centre + half), false, kZTextRight, true);

  DrawTick(height - 1);
  if (element) {
    const ZString bottom = Whole(element->Min());
    SetPenColor(kNumberColour);
    DrawText(bottom, ZRect(0, height - (MeasureTextHeight(bottom) + 1), kNumberColumn, height), false, kZTextRight,
             true);
  }
}

}  // namespace tarvo

#include "ZScaleTicks.h"

#include <cmath>

#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZView.h"

namespace tarvo {

namespace {

const ZColor kLabelColor = {51, 51, 51, 255};
const ZColor kTickDark = {0, 0, 0, 117};
const ZColor kTickLight = {255, 255, 255, 28};

}  // namespace

int32_t TickY(int32_t index, int32_t count, int32_t height) {
  if (index == 0 || count < 2) return 1;
  const int32_t step = height / (count - 1);
  return index == count - 1 ? index * step - 1 : index * step;
}

// A value past the range of a 32-bit integer (or no number at all) has no integer label; it is
// written as the nearest end of that range, or 0.
std::string TickLabel(float min, float max, int32_t index, int32_t count) {
  const float step = count > 1 ? (max - min) / float(count - 1) : 0.0f;
  const float value = std::trunc(max - float(index) * step);
  if (std::isnan(value)) return "0";
  if (value >= 2147483648.0f) return std::to_string(INT32_MAX);
  if (value < -2147483648.0f) return std::to_string(INT32_MIN);
  return std::to_string(int32_t(value));
}

void DrawScale(ZView& view, ZElement& range, int32_t count, int32_t length, int sides) {
  const int32_t w = view.GetWidth(), h = view.GetHeight(), t = length;
  const float min = range.Min(), max = range.Max();
  const int32_t labelLeft = (sides & kScaleTicksLeft) ? t + 1 : 1;
  const int32_t labelRight = (sides & kScaleTicksRight) ? w - t - 1 : w - 1;
  view.SetPenWidth(1);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t y = TickY(i, count, h);
    const ZString label(TickLabel(min, max, i, count).c_str());
    const int32_t th = view.MeasureTextHeight(label);
    // The end labels move inwards by half their height, to stay inside the view.
    int32_t top = y - (th + 1) / 2 - 1;
    if (i == 0)
      top += (th + 1) / 2;
    else if (i == count - 1)
      top -= (th + 1) / 2;
    view.SetPenColor(kLabelColor);
    view.DrawText(label, ZRect(labelLeft, top, labelRight, top + th + 1), false, kZTextCentre, true);
    auto ticksAt = [&](int32_t ty, const ZColor& colour) {
      view.SetPenColor(colour);
      if (sides & kScaleTicksLeft) view.DrawLine(0, ty, t, ty);
      if (sides & kScaleTicksRight) view.DrawLine(w - 1, ty, w - t - 1, ty);
    };
    ticksAt(y, kTickDark);
    ticksAt(y + 1, kTickLight);
  }
}

}  // namespace tarvo

// ZScaleTicks: the tick layout that the scale views and the tick grid share, and the drawing of a
// labelled scale.
//
// Ticks are spread evenly over the view's height h: step = h / (n - 1) in whole pixels and tick
// i lies at i·step, except that the first lies at 1 and the last at (n - 1)·step - 1, inside the
// view. A single tick lies at 1. Labels count down from the range's maximum at the top to its
// minimum at the bottom, each value truncated toward zero to an integer.
#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

class ZElement;
class ZView;

int32_t TickY(int32_t index, int32_t count, int32_t height);
// The label of tick `index` of `count` over min..max, in single precision; one tick is labelled
// with the maximum.
std::string TickLabel(float min, float max, int32_t index, int32_t count);

// Which sides of a scale carry tick marks; the labels lie between them.
enum ZScaleSides { kScaleTicksLeft = 1, kScaleTicksRight = 2, kScaleTicksBoth = 3 };

// Draws `count` labelled ticks of `length` pixels over the range element's minimum and maximum
// with the view's pen and font; leaves the pen at the light tick colour, width 1. Raises the
// element's ZException when it is not a float element.
void DrawScale(ZView& view, ZElement& range, int32_t count, int32_t length, int sides);

}  // namespace tarvo

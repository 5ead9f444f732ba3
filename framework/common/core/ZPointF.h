// ZPointF: a point of two single-precision coordinates; an envelope's breakpoint, with x the
// position in the envelope (0 start, 1 end) and y the gain there.
#pragma once

namespace tarvo {

struct ZPointF {
  ZPointF() : x(0.0f), y(0.0f) {}
  ZPointF(float x, float y) : x(x), y(y) {}

  float x;
  float y;
};

}  // namespace tarvo

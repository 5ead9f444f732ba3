// ZPoint: an integer point in pixels. The window and view code treats y as growing downwards.
#pragma once

#include <cstdint>

namespace tarvo {

struct ZPoint {
  ZPoint() : x(0), y(0) {}
  ZPoint(int x, int y) : x(x), y(y) {}
  ZPoint(const ZPoint& other) = default;
  ZPoint& operator=(const ZPoint& other) = default;

  ZPoint& operator+=(const ZPoint& p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  ZPoint operator-() const { return ZPoint(-x, -y); }
  bool operator==(const ZPoint& p) const { return x == p.x && y == p.y; }

  int32_t x;
  int32_t y;
};

}  // namespace tarvo

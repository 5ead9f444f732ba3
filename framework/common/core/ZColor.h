// ZColor: a colour as four 8-bit channels, 0-255, in this order.
#pragma once

#include <cstdint>

namespace tarvo {

struct ZColor {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;

  bool operator==(const ZColor& c) const {
    return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
  }
};

}  // namespace tarvo

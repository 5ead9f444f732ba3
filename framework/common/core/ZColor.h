// ZColor: a colour as four 8-bit channels, 0-255, in this order.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

namespace tarvo {

class ZXMLElement;

struct ZColor {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;

  bool operator==(const ZColor& c) const {
    return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
  }
};

// The colour of an element with integer attributes "red", "green", "blue" and "alpha". Each keeps
// the low 8 bits of its integer, so an absent attribute (read as -1) gives 255 and 256 gives 0.
ZColor ZColorFromXML(const ZXMLElement& xml);
// A new element `tag` whose four attributes ZColorFromXML reads back as `color`.
boost::shared_ptr<ZXMLElement> ZColorToXML(const char* tag, const ZColor& color);

}  // namespace tarvo

// Helpers shared by the tests of the audio data: ranges of frames and the tolerance of the
// envelopes' accumulated tables.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZRange.h"

namespace tarvo {
namespace test {

// Accumulated table values are exact only up to the float additions that built them.
const double kAccumulated = 1e-4;

// A range of frames as the audio data's calls take it.
inline boost::shared_ptr<ZRange> Range(int64_t start, int64_t length) {
  return boost::shared_ptr<ZRange>(new ZRange(start, length));
}

}  // namespace test
}  // namespace tarvo

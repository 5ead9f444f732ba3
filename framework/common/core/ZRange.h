// ZRange: a stretch of samples or frames, held by shared pointer where it is passed around. The
// start and the length are signed 64-bit counts; the end is exclusive.
#pragma once

#include <cstdint>

namespace tarvo {

struct ZRange {
  ZRange() : start(0), length(0) {}
  ZRange(int64_t start, int64_t length) : start(start), length(length) {}

  // The range from `first` to `last` inclusive: length last + 1 - first, or 0 when last + 1 is
  // less than first.
  static ZRange FromEnds(int64_t first, int64_t last) {
    return ZRange(first, last + 1 < first ? 0 : last + 1 - first);
  }

  bool operator==(const ZRange& other) const { return start == other.start && length == other.length; }

  int64_t start;
  int64_t length;
};

}  // namespace tarvo

// Quartz stand-in, test recorder: how often the text stand-in (quartz/ATSUnicode.h) went to the
// file system for a font file, looking for one or opening it, so that tests check that fonts and
// their faces are found once and kept rather than looked up again while drawing.
//
// Counted process-wide from the start of the process (or the last Reset): each probe of a font
// file's existence and each font file opened into a face. The count is bounded only by its type;
// it keeps no names.
//
// Thread rule: any thread.
#pragma once

#include <cstdint>

namespace quartz {

class FontFileRecorder {
 public:
  // Font file look-ups and openings since the process began or the last Reset.
  static uint64_t Count();
  static void Reset();
};

}  // namespace quartz

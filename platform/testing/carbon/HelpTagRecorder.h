// Carbon stand-in, test control: the recorder behind the Help Manager's tags
// (carbon/HelpManager.h): each tag HMDisplayTag was asked to show, with its content, in order,
// and the number of HMHideTag calls, so the headless host and the tests read what a person would
// have seen.
//
// Thread rule: any thread; the recorder takes its own lock.
#pragma once

#include <string>
#include <vector>

#include "carbon/HelpManager.h"

namespace carbon {
// A tag as it was asked to show: the strings are copied out of the record as UTF-8.
struct RecordedHelpTag {
  Rect hotRect;
  HMTagDisplaySide side = 0;
  HMTagDataType firstType = 0;
  std::string first;
  HMTagDataType secondType = 0;
  std::string second;
};
class HelpTagRecorder {
 public:
  static std::vector<RecordedHelpTag> Tags();
  static int HideCount();
  static void Clear();
};
}  // namespace carbon

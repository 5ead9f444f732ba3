// Carbon stand-in: Help Manager tags (the tooltips of views). Nothing is shown; each tag that
// HMDisplayTag is asked to show is recorded with its content, and each HMHideTag is counted, so
// the headless host and the tests read what a person would have seen (carbon/HelpTagRecorder.h).
//
// Thread rule: any thread; the recorder takes its own lock.
#pragma once

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFString.h"

typedef int16_t HMTagDisplaySide;
typedef OSType HMTagDataType;

enum : int32_t { kMacHelpVersion = 3 };

enum : HMTagDisplaySide {
  kHMDefaultSide = 0,
  kHMOutsideBottomCenterAligned = 14,  // below the hot rectangle, centred under it
};

enum : HMTagDataType {
  kHMNoContent = 0x6E6F6E65,        // 'none'
  kHMCFStringContent = 0x63667374,  // 'cfst'
};

enum { kHMMinimumContentIndex = 0, kHMMaximumContentIndex = 1 };

struct HMHelpContent {
  HMTagDataType contentType;
  union {
    CFStringRef tagCFString;  // kHMCFStringContent; not retained by the record
  } u;
};

struct HMHelpContentRec {
  int32_t version;
  Rect absHotRect;  // global coordinates
  HMTagDisplaySide tagSide;
  HMHelpContent content[2];
};

// Records the tag; paramErr for a null record or one of another version.
OSStatus HMDisplayTag(const HMHelpContentRec* inContent);
// Hides the tag shown, if any; counted even when none is shown.
OSStatus HMHideTag();

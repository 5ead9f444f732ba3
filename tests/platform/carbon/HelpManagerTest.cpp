// Help tags: the recorder keeps what each shown tag carried, after the caller's strings are gone.
#include <gtest/gtest.h>

#include "carbon/HelpManager.h"
#include "carbon/HelpTagRecorder.h"
#include "corefoundation/CFString.h"

namespace {

TEST(HelpManager, ATagIsRecordedWithItsContentAndARecordOfAnotherVersionIsRefused) {
  // The recorder is shared by the whole process, so tags and hides from earlier tests are dropped
  // first.
  carbon::HelpTagRecorder::Clear();
  CFStringRef text = CFStringCreateWithCString(nullptr, "Correction time", kCFStringEncodingUTF8);
  HMHelpContentRec content = {};
  content.version = kMacHelpVersion;
  // A Rect lists top, left, bottom, right, which is why left is 10 and bottom is 40 in the checks
  // below.
  content.absHotRect = Rect{20, 10, 40, 110};
  content.tagSide = kHMOutsideBottomCenterAligned;
  content.content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
  content.content[kHMMinimumContentIndex].u.tagCFString = text;
  content.content[kHMMaximumContentIndex].contentType = kHMNoContent;
  EXPECT_EQ(HMDisplayTag(&content), noErr);
  CFRelease(text);
  // The record is otherwise unchanged, so the version alone causes the refusal. Neither this call
  // nor the null one may add a tag, hence a single tag in the list.
  content.version = 2;
  EXPECT_EQ(HMDisplayTag(&content), paramErr);
  EXPECT_EQ(HMDisplayTag(nullptr), paramErr);
  EXPECT_EQ(HMHideTag(), noErr);

  std::vector<carbon::RecordedHelpTag> tags = carbon::HelpTagRecorder::Tags();
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].first, "Correction time");
  // A slot without content is recorded with its type and an empty text.
  EXPECT_EQ(tags[0].secondType, kHMNoContent);
  EXPECT_EQ(tags[0].second, "");
  EXPECT_EQ(tags[0].hotRect.left, 10);
  EXPECT_EQ(tags[0].hotRect.bottom, 40);
  EXPECT_EQ(carbon::HelpTagRecorder::HideCount(), 1);
  carbon::HelpTagRecorder::Clear();
  EXPECT_EQ(carbon::HelpTagRecorder::HideCount(), 0);
}

}  // namespace

// The system version checks: the Gestalt answer decides, once.
#include <gtest/gtest.h>

#include "ZSystemVersion.h"
#include "carbon/Gestalt.h"
#include "carbon/GestaltAnswers.h"

using tarvo::ZSystemVersion;

namespace {

class ZSystemVersionTest : public ::testing::Test {
 protected:
  // Answers set through GestaltAnswers are static state that outlives a test, so they are cleared
  // even when an assertion ends the test early.
  void TearDown() override { carbon::GestaltAnswers::Reset(); }
};

TEST_F(ZSystemVersionTest, VersionsFrom0x1040OnCountAs104) {
  // The rows sit on both sides of the limit: 0x103F is one below 0x1040 and counts as before. In
  // the last row the error outweighs the version, so 0x1049 with -5551 is not 10.4 or later.
  struct Row {
    SInt32 version;
    OSErr error;
    bool is104OrLater;
  } rows[] = {
      {0x1040, noErr, true}, {0x1049, noErr, true}, {0x1050, noErr, true},
      {0x103F, noErr, false}, {0x1039, noErr, false}, {0x1049, -5551, false},
  };
  for (const Row& row : rows) {
    carbon::GestaltAnswers::Reset();
    carbon::GestaltAnswers::Set(gestaltSystemVersion, row.version, row.error);
    // Made anew for each row, since an object keeps its first answer.
    ZSystemVersion version;
    EXPECT_EQ(version.IsSystem104OrLater(), row.is104OrLater) << std::hex << row.version << " " << row.error;
    EXPECT_EQ(version.IsSystemBefore104(), !row.is104OrLater) << std::hex << row.version << " " << row.error;
  }
}

TEST_F(ZSystemVersionTest, AFailedQuestionCountsAsBefore104FromThenOnWithoutAskingAgain) {
  carbon::GestaltAnswers::Reset();
  carbon::GestaltAnswers::Set(gestaltSystemVersion, 0, -5551);
  ZSystemVersion version;
  EXPECT_TRUE(version.IsSystemBefore104());
  // If the object asked again, 0x1049 would turn both checks below round.
  carbon::GestaltAnswers::Set(gestaltSystemVersion, 0x1049);
  EXPECT_TRUE(version.IsSystemBefore104());
  EXPECT_FALSE(version.IsSystem104OrLater());
  EXPECT_EQ(carbon::GestaltAnswers::Calls(gestaltSystemVersion), 1);
}

TEST_F(ZSystemVersionTest, ThePlatformAnswersAVersionFrom104On) {
  // With no answers set, the calls below reach the platform's own.
  carbon::GestaltAnswers::Reset();
  SInt32 version = 0;
  EXPECT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
  EXPECT_GE(version, 0x1040);
  EXPECT_EQ(Gestalt(0x78787878, &version), gestaltUndefSelectorErr);  // 'xxxx'
}

}  // namespace

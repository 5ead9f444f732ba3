#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LooperSupport.h"
#include "ZException.h"
#include "ZProgressDialog.h"
#include "carbon/ProgressDialog.h"

using carbon::ProgressRecord;
using carbon::ProgressScript;
using tarvo::ZProgressDialog;
using tarvo::ZString;

namespace {

class ZProgressDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ProgressScript::Clear(); }
  void TearDown() override { ProgressScript::Clear(); }
  // Needs at least one recorded run, since back() on an empty list is undefined. It returns a
  // copy, so call it again after each step.
  ProgressRecord Last() { return ProgressScript::Runs().back(); }
};

TEST_F(ZProgressDialogTest, TheNibOpensHiddenWithTheMessageAndAnEmptyBarAndClosesWithTheObject) {
  {
    ZProgressDialog dialog(ZString("QTProgress"), ZString(), ZString("Saving Data"), nullptr);
    ASSERT_EQ(ProgressScript::Runs().size(), 1u);
    EXPECT_EQ(Last().nib, "QTProgress");
    EXPECT_EQ(Last().bundleIdentifier, "") << "the main bundle";
    EXPECT_EQ(Last().text, "Saving Data");
    EXPECT_EQ(Last().maximum, ZProgressDialog::kMaximum);
    EXPECT_EQ(Last().values, std::vector<SInt32>{0});
    EXPECT_FALSE(Last().visible);
    dialog.Show();
    EXPECT_TRUE(Last().visible);
    dialog.Hide();
    EXPECT_FALSE(Last().visible);
    EXPECT_FALSE(Last().disposed);
  }
  // The record outlives the dialog, so disposal can still be read here.
  EXPECT_TRUE(Last().disposed);
}

TEST_F(ZProgressDialogTest, ProgressHandlesTheWaitingEventsThenSetsTheBarPinnedToItsEnds) {
  ZProgressDialog dialog(ZString("QTProgress"), ZString("com.tarvo.cantorel.test"), ZString("Saving Data"), nullptr);
  for (float fraction : {0.5f, 1.024f, -0.25f, 1.0f}) dialog.SetProgress(fraction);
  EXPECT_EQ(Last().bundleIdentifier, "com.tarvo.cantorel.test");
  // The leading 0 comes from opening. Then 0.5 of 32767 is 16383.5, stored as 16383; 1.024 is held
  // at 32767 and -0.25 at 0.
  EXPECT_EQ(Last().values, (std::vector<SInt32>{0, 16383, 32767, 0, 32767}));
  EXPECT_EQ(Last().eventHandlings, 4);
  EXPECT_FALSE(dialog.IsCancelled()) << "no Cancel was scripted";
}

TEST_F(ZProgressDialogTest, AScriptedCancelArrivesWithTheEventsOfItsDialogOnly) {
  // Scripts are taken in order of construction: the first dialog gets the cancel at its second
  // event handling, the second gets none.
  ProgressScript::CancelAt(2);
  ProgressScript::NeverCancel();
  ZProgressDialog first(ZString("QTProgress"), ZString(), ZString("Saving Data"), nullptr);
  ZProgressDialog second(ZString("QTProgress"), ZString(), ZString("Saving Data"), nullptr);
  EXPECT_EQ(ProgressScript::Pending(), 0u);
  first.SetProgress(0.1f);
  second.SetProgress(0.1f);
  second.SetProgress(0.2f);
  // Three calls have been made in total but only one on this dialog, so events are counted per
  // dialog.
  EXPECT_FALSE(first.IsCancelled());
  first.SetProgress(0.2f);
  EXPECT_TRUE(first.IsCancelled());
  EXPECT_FALSE(second.IsCancelled());
}

TEST_F(ZProgressDialogTest, ADialogWithoutANibNameIsRefused) {
  try {
    ZProgressDialog dialog(ZString(), ZString(), ZString("Saving Data"), nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const tarvo::ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
  }
  // No run recorded means the refusal comes before any nib is opened.
  EXPECT_TRUE(ProgressScript::Runs().empty());
}

// An application that notes every value its quit-on-last-window-close flag is given.
class QuitFlagApp : public tarvo::test::TestApp {
 public:
  void SetQuitOnLastWindowClose(bool quit) override {
    given.push_back(quit);
    ZApp::SetQuitOnLastWindowClose(quit);
  }
  std::vector<bool> given;
};

// Mended: the flag was left true after every step, so an application that had cleared it (a
// plug-in's, or one closing its last window on purpose) would quit when a window closed later;
// it is now clear only while the events are handled and then gets back the value it had.
TEST_F(ZProgressDialogTest, ProgressHoldsTheQuitFlagClearWhileEventsRunAndThenRestoresIt) {
  for (bool before : {true, false}) {
    SCOPED_TRACE(before);
    QuitFlagApp app;
    app.SetQuitOnLastWindowClose(before);
    // Drops the entry logged by the setup call above.
    app.given.clear();
    ZProgressDialog dialog(ZString("QTProgress"), ZString(), ZString("Saving Data"), &app);
    dialog.SetProgress(0.5f);
    // With before false this expects {false, false}, which a fixed reset to true would fail.
    EXPECT_EQ(app.given, (std::vector<bool>{false, before}));
    EXPECT_EQ(app.GetQuitOnLastWindowClose(), before);
  }
}

}  // namespace

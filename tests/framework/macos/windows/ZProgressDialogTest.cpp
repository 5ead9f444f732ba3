/*
 * Opens progress dialogs from a scripted nib and checks the bar, Cancel, the menus and the
 * application's quit flag while a task reports progress. Most of it hangs on SetProgress, which
 * first dispatches the waiting events, where a Cancel may arrive, and then sets the bar. What a
 * dialog did is read from the ProgressDialogs records, which outlive the dialog itself; they are
 * shared by all tests, so the fixture clears them before and after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LooperSupport.h"
#include "ProgressDialogSupport.h"
#include "ZException.h"
#include "ZProgressDialog.h"
#include "carbon/DialogScript.h"
#include "carbon/Menus.h"
#include "carbon/NibDialogScript.h"

using tarvo::ZProgressDialog;
using tarvo::ZString;
using tarvo::test::ProgressDialogs;
using tarvo::test::ProgressRecord;

namespace {

class ZProgressDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { tarvo::test::ClearProgressDialogs(); }
  void TearDown() override { tarvo::test::ClearProgressDialogs(); }
  // Returns a copy of the newest record, so it has to be called again after each step to see a
  // change. At least one dialog must have been opened, as back() on an empty list is undefined.
  ProgressRecord Last() { return ProgressDialogs().back(); }
};

TEST_F(ZProgressDialogTest, TheNibOpensHiddenWithTheMessageAndAnEmptyBarAndClosesWithTheObject) {
  {
    ZProgressDialog dialog(ZString("QTProgress"), ZString(), ZString("Saving Data"), nullptr);
    ASSERT_EQ(ProgressDialogs().size(), 1u);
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
  // The dialog was destroyed at the end of the block above, while its record can still be read.
  EXPECT_TRUE(Last().disposed);
}

TEST_F(ZProgressDialogTest, ProgressHandlesTheWaitingEventsThenSetsTheBarPinnedToItsEnds) {
  ZProgressDialog dialog(ZString("QTProgress"), ZString("com.tarvo.cantorel.unknown"), ZString("Saving Data"), nullptr);
  // Each step dispatches until nothing waits: one pause of the person per step.
  for (int i = 0; i < 4; ++i) carbon::DialogScript::Wait();
  // Half of 32767 is 16383.5, stored as 16383. The values 1.024 and -0.25 lie outside 0..1 and are
  // pinned to 32767 and 0. The leading 0 in the list comes from opening the dialog.
  for (float fraction : {0.5f, 1.024f, -0.25f, 1.0f}) dialog.SetProgress(fraction);
  EXPECT_EQ(Last().bundleIdentifier, "") << "no bundle has that identifier: the main bundle";
  EXPECT_EQ(Last().values, (std::vector<SInt32>{0, 16383, 32767, 0, 32767}));
  EXPECT_EQ(carbon::DialogScript::Pending(), 0u);
  // Progress is set as a fraction but read back in percent: 1.0 gives 100.
  EXPECT_FLOAT_EQ(dialog.GetProgress(), 100.0f);
  EXPECT_FALSE(dialog.IsCancelled()) << "no Cancel was scripted";
}

TEST_F(ZProgressDialogTest, CancelReachesTheFrontDialogAtItsStepAndLeavesItOpen) {
  ZProgressDialog first(ZString("QTProgress"), ZString(), ZString("Saving Data"), nullptr);
  ZProgressDialog second(ZString("QTProgress"), ZString(), ZString("Saving Data"), nullptr);
  first.Show();
  // Shown last, so this dialog is the one in front when the press comes.
  second.Show();
  // The press is scripted for the second step, so the first SetProgress must leave both dialogs
  // alone.
  tarvo::test::CancelProgressAt(2);
  first.SetProgress(0.1f);
  EXPECT_FALSE(second.IsCancelled());
  // Whichever dialog dispatches the events, the press lands in the window in front.
  first.SetProgress(0.2f);
  EXPECT_TRUE(second.IsCancelled());
  EXPECT_FALSE(second.GetResult());
  EXPECT_FALSE(first.IsCancelled());
  // Cancel only records the wish; the window stays visible until the code running the task hides
  // it or destroys the dialog.
  EXPECT_TRUE(ProgressDialogs()[1].visible);
  EXPECT_EQ(ProgressDialogs()[1].hidden, 0);
  // Other commands are left to others.
  carbon::DialogScript::Press(kHICommandOK);
  second.SetProgress(0.3f);
  // The OK press does not turn the cancelled result back into true.
  EXPECT_FALSE(second.GetResult());
}

TEST_F(ZProgressDialogTest, MenuEventsDisableTheWholeMenuAndOtherEventsAreNotHandled) {
  ZProgressDialog dialog(ZString("QTProgress"), ZString(), ZString("Saving Data"), nullptr);
  struct Row {
    UInt32 eventClass, kind;
    OSStatus status;
    bool disabled;
  } rows[] = {
      {kEventClassMenu, kEventMenuOpening, noErr, true},
      {kEventClassMenu, kEventMenuEnableItems, noErr, true},
      {kEventClassMenu, 2, eventNotHandledErr, false},
      {kEventClassWindow, kEventMenuOpening, eventNotHandledErr, false},
  };
  for (const Row& row : rows) {
    // A new menu for every row, since a handled event leaves the menu disabled.
    MenuRef menu = NewMenu(1, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("Item"), 0, 0, nullptr);
    EventRef event = nullptr;
    CreateEvent(nullptr, row.eventClass, row.kind, 0, kEventAttributeNone, &event);
    // The handler finds the menu to disable in the event's direct object.
    SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof menu, &menu);
    EXPECT_EQ(dialog.HandleEvent(nullptr, event), row.status);
    // Item 0 stands for the menu as a whole in the Menu Manager, so this does not ask about the
    // single item added above.
    EXPECT_EQ(IsMenuItemEnabled(menu, 0), !row.disabled);
    ReleaseEvent(event);
    DisposeMenu(menu);
  }
}

TEST_F(ZProgressDialogTest, ADialogWithoutANibNameOrWithAMissingNibIsRefused) {
  // The first pass gives no nib name although the nib is available; the second gives a good name
  // while the nib is reported missing. Both must raise and leave no dialog record.
  for (bool missing : {false, true}) {
    carbon::NibDialogScript::SetNibMissing(missing);
    try {
      ZProgressDialog dialog(missing ? ZString("QTProgress") : ZString(), ZString(), ZString("Saving Data"), nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const tarvo::ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
    }
    EXPECT_TRUE(ProgressDialogs().empty());
  }
  // The setting belongs to the shared script, not to a dialog, so it is put back for the tests
  // that follow.
  carbon::NibDialogScript::SetNibMissing(false);
}

// An application that notes every value its quit-on-last-window-close flag is given.
class QuitFlagApp : public tarvo::test::TestApp {
 public:
  // Notes the value and then really sets it, so the test can check both the order of the calls and
  // the final state.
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
    // Forgets the call made just above, leaving only what SetProgress does.
    app.given.clear();
    ZProgressDialog dialog(ZString("QTProgress"), ZString(), ZString("Saving Data"), &app);
    dialog.SetProgress(0.5f);
    // First false for the time the events are handled, then the earlier value. With before = false
    // that makes two false entries: the restoring call is made even when nothing changes.
    EXPECT_EQ(app.given, (std::vector<bool>{false, before}));
    EXPECT_EQ(app.GetQuitOnLastWindowClose(), before);
  }
}

}  // namespace

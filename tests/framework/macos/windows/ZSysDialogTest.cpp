/*
 * Runs nib dialogs modally with scripted commands in place of a person and checks the result, the
 * steps left over and the lifetime of the window. A test queues steps in DialogScript; RunModal
 * takes them until OK or Cancel ends the run or no step is left. The script and the registered
 * nibs are shared state, so the fixture sets them up and clears them around every test.
 */
#include <string>

#include <gtest/gtest.h>

#include "ZMessage.h"
#include "ZSysDialog.h"
#include "carbon/DialogScript.h"
#include "carbon/EventTargetProbe.h"
#include "carbon/NibWindows.h"
#include "carbon/Nibs.h"
#include "carbon/WindowRecorder.h"

using namespace tarvo;

namespace {

class ZSysDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carbon::DialogScript::Clear();
    carbon::NibDescription nib;
    // The only nib registered, so a dialog asking for another name finds none.
    nib.name = "Confirm";
    carbon::RegisterNib(nib);
  }
  void TearDown() override {
    carbon::DialogScript::Clear();
    carbon::ClearNibs();
  }
};

TEST_F(ZSysDialogTest, OKEndsTheRunWithTrueCancelWithFalseAndOtherCommandsKeepItRunning) {
  struct Row {
    std::vector<UInt32> pressed;
    bool result;
    size_t left;  // steps the run did not take
  };
  const UInt32 other = 0x68656c70;  // 'help'
  const Row rows[] = {
      {{kHICommandOK}, true, 0},
      {{kHICommandCancel}, false, 0},
      {{other, other, kHICommandOK, kHICommandCancel}, true, 1},
      {{other, kHICommandCancel, kHICommandOK}, false, 1},
  };
  // One dialog serves all rows, so each run must leave it ready for the next: hidden, and with no
  // handler still on its window.
  ZSysDialog dialog(ZString("Confirm"), ZString(), nullptr);
  ASSERT_TRUE(dialog.GetWindow());
  for (const Row& row : rows) {
    // The last two rows leave one step unused, which would otherwise answer the next run.
    carbon::DialogScript::Clear();
    for (UInt32 command : row.pressed) carbon::DialogScript::Press(command);
    EXPECT_EQ(dialog.RunModal(), row.result);
    EXPECT_EQ(dialog.GetResult(), row.result);
    EXPECT_EQ(carbon::DialogScript::Pending(), row.left);
    EXPECT_FALSE(IsWindowVisible(dialog.GetWindow()));
    EXPECT_EQ(carbon::CountHandlers(GetWindowEventTarget(dialog.GetWindow())), 0);
  }
  EXPECT_FALSE(dialog.GetFlag());
}

TEST_F(ZSysDialogTest, ARunNobodyAnswersEndsWithThePreviousResultInsteadOfBlocking) {
  ZSysDialog dialog(ZString("Confirm"), ZString(), nullptr);
  carbon::DialogScript::Press(kHICommandOK);
  ASSERT_TRUE(dialog.RunModal());
  // A pause without a command: the script runs out unanswered, and the true of the first run stays
  // the result.
  carbon::DialogScript::Wait();
  EXPECT_TRUE(dialog.RunModal());
}

TEST_F(ZSysDialogTest, ADialogWhoseNibIsMissingHasNoWindowAndTheWindowGoesWithTheDialog) {
  // A missing nib raises no exception here; the dialog exists with a null window, which callers
  // have to check.
  EXPECT_FALSE(ZSysDialog(ZString("Elsewhere"), ZString(), nullptr).GetWindow());
  // An identifier no bundle is registered under falls back on the main bundle.
  EXPECT_TRUE(ZSysDialog(ZString("Confirm"), ZString("com.tarvo.nobody"), nullptr).GetWindow() != nullptr);
  WindowRef window = nullptr;
  {
    ZSysDialog dialog(ZString("Confirm"), ZString(), nullptr);
    window = dialog.GetWindow();
    EXPECT_TRUE(carbon::IsValidWindow(window));
  }
  EXPECT_FALSE(carbon::IsValidWindow(window));
}

// The spare hook is empty; neither making, running nor answering a dialog calls it.
class SpareHookDialog : public ZSysDialog {
 public:
  SpareHookDialog() : ZSysDialog(ZString("Confirm"), ZString(), nullptr) {}
  void SpareDialogHook() override { ++calls; }
  int calls = 0;
};

TEST_F(ZSysDialogTest, NothingCallsTheSpareDialogHook) {
  SpareHookDialog dialog;
  carbon::DialogScript::Press(0x68656c70);  // 'help', not handled
  carbon::DialogScript::Press(kHICommandOK);
  EXPECT_TRUE(dialog.RunModal());
  dialog.HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZTIMER)));
  EXPECT_EQ(dialog.calls, 0);
  // The qualified name calls the base version past the override; the result from OK must still be
  // true afterwards.
  dialog.ZSysDialog::SpareDialogHook();
  EXPECT_TRUE(dialog.GetResult());
}

TEST_F(ZSysDialogTest, TheCommandHandlerWithoutADialogPassesTheEventOn) {
  // With no dialog as user data the handler must return before it touches the event, which is null
  // here as well.
  EXPECT_EQ(ZSysDialog::CommandEventHandler(nullptr, nullptr, nullptr), eventNotHandledErr);
}

}  // namespace

/*
 * Exercises saving the edited notes as a custom scale, first through the document and then on the
 * dialog alone. The document tests queue scripted answers, send the done command, and then read
 * the recorded dialog runs, the name lists and the bay's degrees. Queue and records are reached
 * through static calls, so answers must be pushed before the command and cleared where earlier
 * runs would spoil a count. The closing tests drive the dialog directly, by command events and
 * modal runs, and look at its result, name and window.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MorwickDocumentSupport.h"
#include "MorwickNameScaleDialog.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "ZApp.h"
#include "carbon/AlertRecorder.h"
#include "carbon/NibWindows.h"
#include "carbon/Nibs.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef carbon::NibDialogScript Script;
typedef carbon::NibDialogAnswer Answer;

// The order fixes the indices the tests compare with: "Major" is 1, and the first custom scale
// lands at 4, right after these four.
const std::vector<std::string> kBuiltIn = {"Chromatic", "Major", "Minor", "Blues"};

// Key C, scale "Major", its notes in place; the application's identifier names a bundle.
class MorwickCustomScaleTest : public MorwickDocumentTest {
 protected:
  // The identifier has to be set before a test sends the done command, because the dialog's nib is
  // looked up under that bundle; settling then leaves no start-up change pending.
  void SetUp() override {
    MorwickDocumentTest::SetUp();
    ZApp::SetIdentifier(ZString(bundle.Identifier()));
    Settle();
  }
  // The identifier belongs to the class and not to one application object, so it would outlive
  // this fixture and name a bundle that is gone.
  void TearDown() override {
    ZApp::SetIdentifier(ZString());
    MorwickDocumentTest::TearDown();
  }

  // The whole dialog exchange, repeated runs included, happens inside this call, so a test can
  // check the outcome on the next line.
  void Done() { Send(MorwickDocument::kCustomScaleDone); }

  std::vector<std::string> Offered() {
    std::vector<std::string> offered;
    for (const carbon::NibDialogRun& run : Script::Runs()) offered.push_back(run.offered);
    return offered;
  }

  // Takes the list by value, so the shared built-in names stay as they are.
  static std::vector<std::string> With(std::vector<std::string> names, const std::string& added) {
    names.push_back(added);
    return names;
  }

  // Must stay above the bundle, which is built from it: members are constructed in the order of
  // declaration and destroyed in reverse.
  TempFolder folder;
  TestBundle bundle{folder, "com.tarvo.test.customscale"};
};

TEST_F(MorwickCustomScaleTest, ConfirmingTheOfferedNameAddsTheNotesAsACustomScaleAndSelectsIt) {
  Script::Push(Answer::Confirm());
  Done();

  ASSERT_EQ(Script::Runs().size(), 1u);
  const carbon::NibDialogRun run = Script::Runs()[0];
  EXPECT_EQ(run.nibName, "SaveCustomScale");
  EXPECT_EQ(run.bundleIdentifier, bundle.Identifier());
  EXPECT_EQ(run.offered, "Major (copy)");
  EXPECT_TRUE(run.confirmed);

  EXPECT_EQ(Items("scale"), With(kBuiltIn, "Major (copy)"));
  EXPECT_EQ(Items("CustomScaleNames"), std::vector<std::string>{"Major (copy)"});
  // Four built-in scales take 0 to 3, so the new one is selected at 4. The selection is still a
  // deferred change here; the bay acts on it only after the settling below.
  EXPECT_EQ(Element("scale")->GetDiscrete(), 4);
  EXPECT_TRUE(Element("scale")->HasDeferredChange());
  EXPECT_EQ(Bay()->GetScaleDegrees(4), (std::vector<int32_t>{0, 2, 4, 5, 7, 9, 11}));
  Settle();
  EXPECT_EQ(Notes(), Flags({0, 2, 4, 5, 7, 9, 11})) << "the new scale gives the same notes";
  EXPECT_EQ(Element("currentScaleModified")->GetDiscrete(), 0);
}

// Only entries of exactly 1.0 are degrees; the tonic's entry counts like any other.
TEST_F(MorwickCustomScaleTest, TheSavedDegreesAreTheEntriesThatAreExactlyOne) {
  // The second row shows that the comparison is exact on both sides: 0.5 and 0.999 are left out,
  // and so is 2.0, which leaves entries 0 and 3.
  const struct {
    const char* what;
    std::vector<float> notes;
    std::vector<int32_t> degrees;
  } rows[] = {
      {"the tonic alone", Flags({0}), {0}},
      {"entries near one", {1.0f, 0.5f, 0.999f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 2.0f}, {0, 3}},
      {"every note", std::vector<float>(12, 1.0f), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  // The rows share one document, so their scales pile up at indices 4, 5 and 6; the one just added
  // is found as the last value.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetNotes(row.notes);
    Script::Push(Answer::Confirm(row.what));
    Done();
    const int added = Element("scale")->CountDiscreteValues() - 1;
    EXPECT_EQ(Element("scale")->GetDiscreteString(added)->ToStdString(), row.what);
    EXPECT_EQ(Bay()->GetScaleDegrees(added), row.degrees);
  }
}

// A name typed in Latin-1 used to be dropped for the name offered, "Major (copy)", without a word.
// Now a name that is not UTF-8 keeps its bytes: they are the name's C string, which the settings
// store (a UTF-8 name keeps its characters, stored as Mac OS Roman).
TEST_F(MorwickCustomScaleTest, ANameTypedInAnyEncodingIsKeptWithItsBytes) {
  // The space after each escape matters: a hexadecimal escape takes in every hex digit that
  // follows it. The byte E9 followed by a space is not valid UTF-8, which makes the first row the
  // undecodable one.
  const struct {
    const char* what;
    std::string typed;
    std::string kept;  // the name's C string
  } rows[] = {
      {"Latin-1", "caf\xE9 one", "caf\xE9 one"},
      {"UTF-8", "caf\xC3\xA9 one", "caf\x8E one"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Script::Push(Answer::Confirm(row.typed));
    Done();
    // Has to be fatal, since taking the last element of an empty vector is undefined.
    ASSERT_FALSE(Script::Runs().empty());
    EXPECT_EQ(Script::Runs().back().entered, row.typed);
    EXPECT_EQ(Items("CustomScaleNames").back(), row.kept);
    EXPECT_EQ(Items("scale").back(), row.kept);
    EXPECT_EQ(Element("scale")->GetDiscrete(), Element("scale")->CountDiscreteValues() - 1);
  }
}

// Three answers make only two runs: the empty name ends the first, the unknown command leaves the
// second open, and "Mine" ends it. The second run offers an empty field, not the suggested name
// again.
TEST_F(MorwickCustomScaleTest, AnEmptyNameRunsTheDialogAgainWithTheFieldAsTheUserLeftIt) {
  Script::Push(Answer::Confirm(""));
  Script::Push(Answer::Press(0x68656C70));  // 'help': not the dialog's; the same run goes on
  Script::Push(Answer::Confirm("Mine"));
  Done();

  EXPECT_EQ(Offered(), (std::vector<std::string>{"Major (copy)", ""}));
  EXPECT_EQ(Items("scale"), With(kBuiltIn, "Mine"));
  EXPECT_EQ(Element("scale")->GetDiscrete(), 4);
  EXPECT_EQ(Script::Pending(), 0u);
}

// Unlike "MORWICKCUSTOMSCALECANCEL", a cancelled dialog leaves the edited notes as they are.
TEST_F(MorwickCustomScaleTest, ACancelAtAnyRunChangesNothing) {
  const struct {
    const char* what;
    std::vector<Answer> answers;
    size_t runs;
  } rows[] = {
      {"cancel at once", {Answer::Cancel()}, 1},
      {"cancel after an empty name", {Answer::Confirm(""), Answer::Cancel()}, 2},
      {"nobody answers", {}, 1},
  };
  // The major scale with its second degree moved from 2 to 1, so that notes put back to the
  // scale's own would show.
  const std::vector<float> edited = Flags({0, 1, 4, 5, 7, 9, 11});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Also drops the runs recorded by the row before, so the count below is this row's alone.
    Script::Clear();
    SetNotes(edited);
    // Takes the pending changes first; a deferred change found on "scale" afterwards could then
    // only come from the done command.
    Settle();
    for (const Answer& answer : row.answers) Script::Push(answer);
    Done();
    EXPECT_EQ(Script::Runs().size(), row.runs);
    EXPECT_EQ(Items("scale"), kBuiltIn);
    EXPECT_EQ(Element("scale")->GetDiscrete(), 1);
    EXPECT_FALSE(Element("scale")->HasDeferredChange());
    EXPECT_EQ(Notes(), edited);
  }
}

TEST_F(MorwickCustomScaleTest, TheSixteenthCustomScaleWarnsAndIsSavedAndTheSeventeenthIsSavedWithoutWarning) {
  // Adding to the bay directly shows no alert, which the assertion below confirms; the warning
  // belongs to saving through the dialog.
  for (int i = 0; i < 14; ++i) Bay()->AddCustomScale(ZString(("earlier " + std::to_string(i)).c_str()), {0, 2});
  ASSERT_TRUE(carbon::AlertRecorder::Alerts().empty());

  Script::Push(Answer::Confirm("fifteenth"));
  Done();
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());

  Script::Push(Answer::Confirm("sixteenth"));
  Done();
  ASSERT_EQ(carbon::AlertRecorder::Alerts().size(), 1u);
  EXPECT_EQ(carbon::AlertRecorder::Alerts()[0].message,
            "You have added the maximum number of custom scales that may be saved in a preset (or session).");
  EXPECT_EQ(Items("scale").back(), "sixteenth");
  // The first custom scale has index 4, so the sixteenth has 4 + 15 = 19.
  EXPECT_EQ(Element("scale")->GetDiscrete(), 4 + 15);

  Script::Push(Answer::Confirm("seventeenth"));
  Done();
  // The count covers the whole test, so it staying at one means the seventeenth added no alert of
  // its own.
  EXPECT_EQ(carbon::AlertRecorder::Alerts().size(), 1u);
  EXPECT_EQ(Items("scale").back(), "seventeenth");
  EXPECT_EQ(Element("scale")->GetDiscrete(), 4 + 16);
}

// Without a pitch-correction bay to take the scale, or a window to ask in, nobody is asked.
TEST_F(MorwickCustomScaleTest, WithoutTheBayOrTheDialogsNibNothingIsAskedOrAdded) {
  const struct {
    const char* what;
    std::string doctype;
    bool nibMissing;
  } rows[] = {
      {"a \"PsolaBay\" of another class beside a pitch-correction bay of another name",
       MorwickDoctypeXML(kAcceptMIDIXML, "<bay name=\"output network\" class=\"ZSignalBayClass\">\n<bays>\n"
                                         "<bay name=\"PsolaBay\" class=\"ZSignalBayClass\">\n</bay>\n"
                                         "<bay name=\"Tuner\" class=\"ZPsolaBayClass\" numchannels=\"2\">\n</bay>\n"
                                         "</bays>\n</bay>\n"),
       false},
      {"the nib missing", ShippedDoctypeXML(), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Make(row.doctype);
    Settle();
    Script::Clear();
    Script::SetNibMissing(row.nibMissing);
    Script::Push(Answer::Confirm("Mine"));
    Done();
    EXPECT_TRUE(Script::Runs().empty());
    // The answer still waiting in the queue shows that no run took it, which an unchanged scale
    // list alone would not prove.
    EXPECT_EQ(Script::Pending(), 1u);
    EXPECT_EQ(Items("scale"), kBuiltIn);
  }
}

// --- the dialog ---

// A command event as a button of the dialog sends it.
OSStatus Send(MorwickNameScaleDialog& dialog, OSType id) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event);
  HICommand command{};
  command.commandID = id;
  // The event keeps its own copy of the command, so a local variable is enough.
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  const OSStatus status = dialog.HandleCommand(nullptr, event);
  ReleaseEvent(event);
  return status;
}

// The same OK command is refused outside a run, and a command the dialog does not know leaves a
// run open until the next answer.
TEST(MorwickNameScaleDialogTest, OnlyOkAndCancelEndARunningDialog) {
  Script::Clear();
  MorwickNameScaleDialog dialog(ZString("SaveCustomScale"), ZString("com.tarvo.test"), nullptr, ZString("Blues"));
  EXPECT_EQ(dialog.GetName().ToStdString(), "Blues (copy)");
  EXPECT_EQ(Send(dialog, MorwickNameScaleDialog::kCommandOK), eventNotHandledErr) << "not running";

  Script::Push(Answer::Press(0x61626364));  // 'abcd'
  Script::Push(Answer::Confirm("Blue Notes"));
  EXPECT_TRUE(dialog.RunModal());
  EXPECT_EQ(dialog.GetName().ToStdString(), "Blue Notes");

  Script::Push(Answer::Cancel());
  EXPECT_FALSE(dialog.RunModal());
  EXPECT_FALSE(dialog.GetResult());
  EXPECT_EQ(dialog.GetName().ToStdString(), "Blue Notes") << "a cancel keeps the name last confirmed";
  Script::Clear();
}

TEST(MorwickNameScaleDialogTest, TheWindowShowsTheNameInItsFocusedFieldAndHidesAfterTheRun) {
  Script::Clear();
  // Makes this dialog's window the only one on record, so that index 0 below is certain to be it.
  carbon::ClearNibWindows();
  MorwickNameScaleDialog dialog(ZString("SaveCustomScale"), ZString(), nullptr, ZString("Minor"));
  ASSERT_TRUE(dialog.HasWindow());
  const ControlID id{MorwickNameScaleDialog::kFieldSignature, MorwickNameScaleDialog::kFieldID};
  ControlRef field = nullptr;
  ASSERT_EQ(GetControlByID(dialog.GetWindow(), &id, &field), noErr);
  EXPECT_EQ(carbon::ControlText(field), "Minor (copy)");
  EXPECT_EQ(GetKeyboardFocusControl(dialog.GetWindow()), nullptr);
  dialog.Show();
  EXPECT_EQ(GetKeyboardFocusControl(dialog.GetWindow()), field) << "typing goes to the name field";
  dialog.Hide();
  // Nobody answers: the run ends as Cancel would, even after an OK.
  Script::Push(Answer::Confirm());
  EXPECT_TRUE(dialog.RunModal());
  EXPECT_FALSE(dialog.RunModal());
  ASSERT_EQ(carbon::NibWindows().size(), 1u);
  // One showing by hand and one for each of the two modal runs make three.
  EXPECT_EQ(carbon::NibWindows()[0].shown, 3);
  EXPECT_FALSE(carbon::NibWindows()[0].visible);
  Script::Clear();
}

}  // namespace

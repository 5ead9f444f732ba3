// Scales, intonation tables and custom scales of the pitch-correction bay, as the engine gets them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureSupport.h"
#include "PsolaBaySupport.h"
#include "carbon/AlertRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef std::vector<float> Floats;

const Floats kBuiltInTones[] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {2, 4, 5, 7, 9, 11}, {2, 3, 5, 7, 8, 10}, {3, 5, 6, 7, 10}};

void ExpectTones(const Floats& got, const Floats& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
}

void SetNotes(ZElement& element, const Floats& flags) {
  std::copy(flags.begin(), flags.end(), element.GetZBuffer()->GetData());
  element.SetZBuffer(nullptr, false);
}

TEST_F(PsolaBayTest, EachScaleIsHandedOverAsDegreesMovedByTheIntonationTable) {
  struct Case {
    const char* what;
    int32_t scale;
    int32_t intonation;
    Floats tones;
    Floats notesInScale;  // after the call
  } cases[] = {
      {"Major, Equal", 1, 0, {2, 4, 5, 7, 9, 11}, NoteFlags({0, 2, 4, 5, 7, 9, 11})},
      {"Major, Classic Just", 1, 1, {2.04f, 3.86f, 4.98f, 7.02f, 8.84f, 10.88f}, NoteFlags({0, 2, 4, 5, 7, 9, 11})},
      {"Major, Bali/Java", 1, 5, {1.42f, 2.77f, 3.70f, 4.89f, 8.39f, 9.58f}, NoteFlags({0, 2, 4, 5, 7, 9, 11})},
      {"Blues, Carlos Alpha", 3, 7, {2.34f, 3.90f, 4.68f, 5.36f, 7.80f}, NoteFlags({0, 3, 5, 6, 7, 10})},
      {"Minor, intonation 12 is Equal", 2, 12, {2, 3, 5, 7, 8, 10}, NoteFlags({0, 2, 3, 5, 7, 8, 10})},
      // A negative intonation used to read before the first table.
      {"Minor, intonation -3 is Equal", 2, -3, {2, 3, 5, 7, 8, 10}, NoteFlags({0, 2, 3, 5, 7, 8, 10})},
      {"scale 9 of 4 is Chromatic", 9, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, Floats(12, 1.0f)},
      {"hand-set notes 0, 3, 7, Harmonic", -1, 2, {0.0f, 2.98f, 7.02f}, NoteFlags({0, 3, 7})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hand-set notes are read from "notesInScale"; a listed scale rewrites whatever it holds.
    float* notes = Element("notesInScale")->GetZBuffer()->GetData();
    if (c.scale < 0)
      std::copy(c.notesInScale.begin(), c.notesInScale.end(), notes);
    else
      std::fill_n(notes, 12, 0.5f);
    bay->ApplyScale(c.scale, c.intonation);
    Blocks(1);
    ExpectTones(bay->engine->Scale(), c.tones);
    EXPECT_EQ(Flags("notesInScale"), c.notesInScale);
  }
}

TEST_F(PsolaBayTest, ChoosingAScaleOrSettingNotesByHandSwitchesWhichOfThemIsInUse) {
  Set("scale", 2);
  Blocks(1);
  EXPECT_EQ(Element("currentScaleModified")->GetDiscrete(), 0);
  EXPECT_EQ(bay->engine->Scale(), (Floats{2, 3, 5, 7, 8, 10}));

  SetNotes(*Element("notesInScale"), NoteFlags({0, 1, 6}));
  Deliver();
  Blocks(1);
  EXPECT_EQ(Element("currentScaleModified")->GetDiscrete(), 1);
  EXPECT_EQ(Flags("currentCustomScale"), NoteFlags({0, 1, 6}));
  EXPECT_EQ(bay->engine->Scale(), (Floats{0, 1, 6}));

  // The saved selection does not override hand-set notes.
  Set("currentScaleIndex", 3.0f);
  Blocks(1);
  EXPECT_EQ(Element("scale")->GetDiscrete(), 3);
  EXPECT_EQ(bay->engine->Scale(), (Floats{0, 1, 6}));

  Set("scale", 1);
  Blocks(1);
  EXPECT_EQ(Element("currentScaleModified")->GetDiscrete(), 0);
  EXPECT_EQ(bay->engine->Scale(), (Floats{2, 4, 5, 7, 9, 11}));
  EXPECT_EQ(Flags("currentCustomScale"), NoteFlags({0, 1, 6})) << "the hand-set notes are kept";

  // A restored "currentCustomScale" brings the hand-set notes back into use.
  Element("currentCustomScale")->SetZBuffer(nullptr, false);
  Deliver();
  Blocks(1);
  EXPECT_EQ(Flags("notesInScale"), NoteFlags({0, 1, 6}));
  EXPECT_EQ(bay->engine->Scale(), (Floats{0, 1, 6}));
}

// An index naming no entry of the list used to select it anyway (a negative one read outside the
// scale table), and then was ignored: the scale in use stayed, which after a restore was the empty
// hand-set one while the state saved next stored "Chromatic". It now selects "Chromatic", as an
// entry past the scale table does. The bay starts at "Minor" here, so that keeping it shows.
TEST_F(PsolaBayTest, TheSavedScaleIndexSelectsItsTruncatedEntryOrChromaticWhenItNamesNone) {
  struct Case {
    float index;
    int32_t selected;
  } cases[] = {{2.9f, 2}, {0.0f, 0}, {-0.5f, 0}, {3.99f, 3}, {1.0f, 1},
               {4.0f, 0}, {7.0f, 0}, {-1.0f, 0}, {-3.0f, 0}, {1e30f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Make(2);
    Set("scale", 2);
    Set("currentScaleIndex", c.index);
    EXPECT_EQ(Element("scale")->GetDiscrete(), c.selected);
    EXPECT_FALSE(Element("scale")->HasDeferredChange()) << "selected silently";
    Blocks(1);
    EXPECT_EQ(bay->engine->Scale(), kBuiltInTones[c.selected]);
  }
}

TEST_F(PsolaBayTest, TheSixteenthCustomScaleWarnsOnceAndOnlySixteenAreSaved) {
  for (int i = 0; i < 17; ++i) {
    bay->AddCustomScale(ZString("Custom " + std::to_string(i)), {0, i % 12, 9});
    EXPECT_EQ(carbon::AlertRecorder::Alerts().size(), i < 15 ? 0u : 1u) << "after adding scale " << i + 1;
  }
  const std::vector<carbon::RecordedAlert> alerts = carbon::AlertRecorder::Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message,
            "You have added the maximum number of custom scales that may be saved in a preset (or session).");
  EXPECT_EQ(alerts[0].explanation,
            "You may continue to add custom scales in this session, but additional ones will not be saved in preset "
            "files.");
  EXPECT_FALSE(alerts[0].fatal);
  EXPECT_EQ(Element("CustomScaleNames")->CountDiscreteValues(), 17);
  EXPECT_EQ(Element("scale")->CountDiscreteValues(), 21);
  EXPECT_EQ(bay->CountScales(), 21);

  Set("scale", 20);
  bay->Extract();  // brings the saved form up to date
  EXPECT_EQ(Element("currentScaleIndex")->GetZFloat(), 20.0f);
  const Floats rows = Flags("customScaleTones");
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Floats(rows.begin() + 12 * i, rows.begin() + 12 * i + 12), NoteFlags({0, i % 12, 9}));
  }
}

TEST_F(PsolaBayTest, RestoredCustomScaleRowsAndNamesRebuildTheTableAndTheList) {
  Element("CustomScaleNames")->AddDiscreteValue("Triad");
  Element("CustomScaleNames")->AddDiscreteValue("Fifths");
  float* rows = Element("customScaleTones")->GetZBuffer()->GetData();
  std::fill_n(rows, 192, 0.0f);
  rows[0] = rows[4] = rows[7] = 1.0f;
  rows[12 + 7] = 1.0f;
  Element("customScaleTones")->SetZBuffer(nullptr, false);
  Element("CustomScaleNames")->NotifyChanged(nullptr, true);
  Deliver();

  EXPECT_EQ(bay->CountScales(), 6);
  EXPECT_EQ(bay->GetScaleDegrees(4), (std::vector<int32_t>{0, 4, 7}));
  EXPECT_EQ(bay->GetScaleDegrees(5), (std::vector<int32_t>{7}));
  std::vector<std::string> names;
  for (int i = 0; i < Element("scale")->CountDiscreteValues(); ++i)
    names.push_back(Element("scale")->GetDiscreteString(i)->ToStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"Chromatic", "Major", "Minor", "Blues", "Triad", "Fifths"}));
  EXPECT_EQ(Element("scale")->GetDiscrete(), 0) << "emptying the list lowered the selection";

  Set("scale", 4);
  Blocks(1);
  EXPECT_EQ(bay->engine->Scale(), (Floats{0, 4, 7}));
}

// The pitch classes the engine corrects toward: its tones, and the key note, which it always takes.
std::vector<int> Targets(const Floats& tones) {
  std::vector<int> classes{0};
  for (float tone : tones) classes.push_back(int(std::lround(tone)) % 12);
  std::sort(classes.begin(), classes.end());
  classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
  return classes;
}

// A state that names a kept scale without its row of tones (a preset, a chunk or a compare slot)
// used to select Chromatic, as the table only followed the rows; the state saved next then held
// the row as the tonic alone, and reopened so, not as it had sounded. The table now follows the
// names as well: the scale is its row as the state leaves it, heard, saved and reopened alike.
TEST_F(PsolaBayTest, AKeptScaleWithoutItsTonesIsHeardSavedAndReopenedAlike) {
  ParsedXML state(ReadFixture("kept-scale-without-tones.xml"));
  bay->Load(state.Root());
  Deliver();
  Blocks(1);
  const auto selected = [&] { return Element("scale")->GetDiscreteString(Element("scale")->GetDiscrete())->ToStdString(); };
  EXPECT_EQ(selected(), "Mine");
  const std::vector<int> heard = Targets(bay->engine->Scale());
  const Floats notes = Flags("notesInScale");
  EXPECT_EQ(heard, (std::vector<int>{0})) << "its row holds no tone";
  EXPECT_EQ(notes, NoteFlags({0}));

  const boost::shared_ptr<ZXMLElement> saved = bay->Extract();
  Make(2);
  bay->Load(saved);
  Deliver();
  Blocks(1);
  EXPECT_EQ(selected(), "Mine");
  EXPECT_EQ(Targets(bay->engine->Scale()), heard);
  EXPECT_EQ(Flags("notesInScale"), notes);
}

TEST_F(PsolaBayTest, CustomScaleDegreesOutsideTheOctaveAreDropped) {
  bay->AddCustomScale(ZString("Odd"), {0, 13, -2, 5});
  EXPECT_EQ(bay->GetScaleDegrees(4), (std::vector<int32_t>{0, 5}));
}

}  // namespace

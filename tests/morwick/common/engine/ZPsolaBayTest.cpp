// The pitch-correction bay's elements and what their changes tell the engine.
#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PsolaBaySupport.h"
#include "TestSignals.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZXMLElement.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Drives a pitch-correction bay through the fixture and reads a recording engine to see what the
// bay handed over. Most tests write an element, deliver the change notice to the bay, then render
// a block, because the engine takes new values between blocks and not at delivery. Reads of the
// engine therefore come after the block, and a test that calls Make or prepares the bay again must
// look the engine up anew. Further tests cover saving, cloning, one-channel rendering, format
// changes and the lifetime of element observers.
typedef std::vector<float> Floats;
typedef std::vector<Floats> Channels;

// "key" counts semitones up from A, so entry 3 gives 440 * 2^(3/12), about 523.25 Hz.
const float kC = 440.0f * std::pow(2.0f, 3.0f / 12.0f);  // the default key's note, Hz

// Compares handler addresses, so a bay passed in is first converted to its ZHandler base, the form
// in which observers are listed.
bool Observes(ZElement& element, ZHandler* handler) {
  for (int i = 0; i < element.CountObservers(); ++i)
    if (element.GetObserver(i) == handler) return true;
  return false;
}

// Copies the strings in index order, so one comparison with an expected vector checks the count,
// the order and the spelling. A list without entries gives an empty vector.
std::vector<std::string> Values(ZElement& element) {
  std::vector<std::string> values;
  for (int i = 0; i < element.CountDiscreteValues(); ++i) values.push_back(element.GetDiscreteString(i)->ToStdString());
  return values;
}

// A row's position is also the child index of its element, so the order of the table is itself
// under test. A new element needs its row at the matching place, and its observer flag must agree
// with the count of 21 in the last test.
TEST_F(PsolaBayTest, TheTwentyTwoElementsHaveTheirNamesLabelsValuesDefaultsAndFlags) {
  struct Row {
    const char* name;
    ZElementType type;
    std::vector<std::string> values;  // discrete only
    float low, high;                  // float range; buffers: length in `low`
    // Pointers left out of the braces are null, and each null falls back to the element's name and
    // not to a longer label. "PitchShift" has no medium label, so there "PitchShift" is expected
    // and not "Pitch Shift".
    const char* labels[3];            // full, medium, short; null: none (the name answers)
    // Discrete rows keep their list index here as a float and are compared after a cast, so 3 for
    // "key" means "C". Buffer rows do not use it; two buffers' contents are checked after the
    // loop.
    float value;                      // after the first preparation: the value and its default
    bool archivable, exposed, observed;
  };
  const std::vector<std::string> onOff = {"Bypass", "On"};
  const std::vector<Row> rows = {
      {"PitchShift", ZFLOAT, {}, -1200, 1200, {"Pitch Shift", nullptr, "PiSh"}, 0, true, false, true},
      {"FormantShift", ZFLOAT, {}, -1200, 1200, {"Formant Shift", nullptr, "FiSh"}, 0, true, false, true},
      {"pitchCorrectionOnOff", ZDISCRETE, onOff, 0, 0, {"Correct Pitch", "CorrPitch", "CrPi"}, 0, true, true, true},
      {"currentScaleModified", ZDISCRETE, {"No", "Yes"}, 0, 0, {}, 0, true, false, false},
      {"transposeOnOff", ZDISCRETE, onOff, 0, 0, {"Transpose", nullptr, "Tran"}, 0, true, true, true},
      {"key", ZDISCRETE, {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"}, 0, 0,
       {"Key", nullptr, nullptr}, 3, true, true, true},
      {"scale", ZDISCRETE, {"Chromatic", "Major", "Minor", "Blues"}, 0, 0, {}, 1, false, false, true},
      {"BuiltInScaleNames", ZDISCRETE, {"Chromatic", "Major", "Minor", "Blues"}, 0, 0, {"Scale", nullptr, "Scal"}, 0,
       false, false, true},
      {"CustomScaleNames", ZDISCRETE, {}, 0, 0, {}, 0, true, false, true},
      {"intonation", ZDISCRETE,
       {"Equal", "Classic Just", "Harmonic", "Indian Raga", "Arabic", "Bali/Java", "Tibetan", "Carlos Alpha",
        "Pythagorean", "Mean"},
       0, 0, {"Tuning", nullptr, "Tune"}, 0, true, false, true},
      {"sourceType", ZDISCRETE,
       {"Normal (D2 - E6)", "Male (D2 - B4)", "Female (E3 - E6)", "Lower Register (E0 - E4)",
        "Upper Register (E4 - D#7)"},
       0, 0, {"Pitch Range", "PitchRan", "PiRa"}, 0, true, true, true},
      {"detune", ZFLOAT, {}, -50, 50, {"Detune", nullptr, "Detn"}, 0, true, false, true},
      {"pitchCorrectionTime", ZFLOAT, {}, 0, 400, {"Pitch Correcton Time", "PitCorrTime", "CrTm"}, 50, true, true,
       true},
      {"pitchReference", ZDISCRETE, {"Left", "Right", "Stereo"}, 0, 0, {"Reference Source", "RefSource", "RfSc"}, 2,
       true, false, true},
      {"correctionMeter", ZFLOAT, {}, -200, 200, {}, 0, false, false, true},
      {"inputPitch", ZFLOAT, {}, 100, 500, {}, 100, false, false, true},
      {"outputPitch", ZFLOAT, {}, 100, 500, {}, 100, false, false, true},
      {"ignoredNotes", ZBUFFER, {}, 12, 0, {}, 0, true, false, true},
      {"notesInScale", ZBUFFER, {}, 12, 0, {}, 0, false, false, true},
      {"currentCustomScale", ZBUFFER, {}, 12, 0, {}, 0, true, false, true},
      {"customScaleTones", ZBUFFER, {}, 192, 0, {}, 0, true, false, true},
      {"currentScaleIndex", ZFLOAT, {}, -1, 1, {}, 1, true, false, true},
  };

  boost::shared_ptr<ZElement> group = bay->GetElement();
  // Stops the test on a different count, since the loop below pairs rows and children by index.
  ASSERT_EQ(group->CountChildElements(), int(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    boost::shared_ptr<ZElement> element;
    ASSERT_TRUE(group->GetChildElement(element, int(i)));
    EXPECT_STREQ(element->GetName(), row.name) << "group order";
    // Fatal on a mismatch because the type picks which accessors are called further down.
    ASSERT_EQ(element->GetType(), row.type);
    EXPECT_EQ(element->GetUnits(), kUnitGeneric);
    const int keys[3] = {ZElement::kFullLabel, ZElement::kMediumLabel, ZElement::kShortLabel};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(element->GetLabel(keys[k]).ToStdString(), row.labels[k] ? row.labels[k] : row.name) << k;
    EXPECT_EQ(element->archivable, row.archivable);
    EXPECT_EQ(element->exposed, row.exposed);
    // "currentScaleModified" is the one row expected to have no observer: the bay need not hear of
    // changes to it.
    EXPECT_EQ(Observes(*element, bay), row.observed);
    if (row.type == ZDISCRETE) {
      EXPECT_EQ(Values(*element), row.values);
      EXPECT_EQ(element->GetDiscrete(), int(row.value));
      EXPECT_EQ(element->GetDiscreteDefault(), int(row.value));
    } else if (row.type == ZFLOAT) {
      EXPECT_EQ(element->Min(), row.low);
      EXPECT_EQ(element->Max(), row.high);
      EXPECT_EQ(element->GetZFloat(), row.value);
      EXPECT_EQ(element->GetZFloatDefault(), row.value);
    } else {
      // Twelve is one slot for each pitch class. The 192 of "customScaleTones" is sixteen rows of
      // twelve, one row for each custom scale that can be saved.
      EXPECT_EQ(element->GetZBuffer()->GetLength(), uint32_t(row.low));
    }
  }
  // The names of custom scales are saved as a list. The list of "scale" is not, as it is the
  // built-in names followed by the custom ones and can be rebuilt from them.
  EXPECT_TRUE(Element("CustomScaleNames")->archiveList);
  EXPECT_FALSE(Element("scale")->archiveList);
  EXPECT_EQ(Element("ignoredNotes")->ZBufferMin(), 0.0f);
  EXPECT_EQ(Element("customScaleTones")->ZBufferMax(), 1.0f);
  EXPECT_EQ(Element("notesInScale")->ZBufferMin(), -1.0f);
  // The flags include the key note at index 0, while the engine's tones for the same Major scale
  // start at 2. The two forms differ by that note for the built-in scales.
  EXPECT_EQ(Flags("notesInScale"), NoteFlags({0, 2, 4, 5, 7, 9, 11}));
  EXPECT_EQ(Flags("ignoredNotes"), Floats(12, 0.0f));
}

TEST_F(PsolaBayTest, APreparedBayGivesItsEngineTheDefaultConfigurationAndTheIgnoredNotesFirst) {
  // The fixture has prepared the bay but rendered nothing yet, so this has to be read before the
  // first block.
  EXPECT_EQ(bay->engine->runs, 0) << "nothing reaches an engine before the audio thread takes it";
  Blocks(1);
  RecordingEngine& engine = *bay->engine;
  EXPECT_FALSE(engine.correction);
  EXPECT_FALSE(engine.transpose);
  EXPECT_NEAR(engine.referencePitch, 523.25f, 0.01f);
  EXPECT_EQ(engine.Scale(), (Floats{2, 4, 5, 7, 9, 11}));
  // These limits belong to entry 0 of "sourceType", "Normal (D2 - E6)": D2 is about 73 Hz and E6
  // about 1318 Hz.
  EXPECT_EQ(engine.rangeLow, 73.0f);
  EXPECT_EQ(engine.rangeHigh, 1318.0f);
  EXPECT_EQ(engine.correctionTime, 50.0f);
  // Index 2 of "pitchReference" is "Stereo".
  EXPECT_EQ(engine.referenceChannel, 2);
  EXPECT_EQ(engine.pitchShift, 0.0f);
  EXPECT_EQ(engine.formantShift, 0.0f);
  // A new engine used to get no ignored notes until "ignoredNotes" changed.
  ASSERT_NE(engine.ignoredNotes, nullptr);
  EXPECT_EQ(engine.ignoredNotes->GetLength(), 12u);

  // The null buffer keeps the present one and only marks it as changed. The flag can still be
  // written afterwards, as long as that happens before the delivery.
  Element("ignoredNotes")->SetZBuffer(nullptr, false);
  ZBuffer* flags = Element("ignoredNotes")->GetZBuffer();
  flags->GetData()[4] = 1.0f;
  Deliver();
  EXPECT_EQ(engine.ignoredNotes->GetData()[4], 0.0f) << "the engine's copy changes only between blocks";
  Blocks(1);
  EXPECT_EQ(engine.ignoredNotes->GetData()[4], 1.0f);
}

TEST_F(PsolaBayTest, TheReadOutsStartAtTheirDefaultsAndReadZeroWhileBypassed) {
  EXPECT_EQ(Element("correctionMeter")->GetZFloat(), 0.0f);
  EXPECT_EQ(Element("inputPitch")->GetZFloat(), 100.0f);
  EXPECT_EQ(Element("outputPitch")->GetZFloat(), 100.0f);
  Blocks(1);
  // Zero lies below the element's range of 100 to 500, so a bypassed read-out cannot be mistaken
  // for a pitch at the low end, and the write must not be limited to the range.
  EXPECT_EQ(Element("inputPitch")->GetZFloat(), 0.0f);
  EXPECT_EQ(Element("outputPitch")->GetZFloat(), 0.0f);
  EXPECT_TRUE(Element("inputPitch")->HasDeferredChange()) << "written not silently";
  // Brings back the starting values without a block; another block would write the zeros of the
  // bypass again.
  bay->Reset();
  EXPECT_EQ(Element("correctionMeter")->GetZFloat(), 0.0f);
  EXPECT_EQ(Element("inputPitch")->GetZFloat(), 100.0f);
  EXPECT_EQ(Element("outputPitch")->GetZFloat(), 100.0f);
}

// Values beyond an element's range used to reach the engine as they were; they are now limited.
TEST_F(PsolaBayTest, EachElementChangeReachesTheEngineWithinItsElementsRange) {
  // Returns a vector so that one pitch, a pair of range limits and a list of tones all go through
  // the same comparison.
  typedef std::function<Floats(const RecordingEngine&)> Read;
  const Read reference = [](const RecordingEngine& e) { return Floats{e.referencePitch}; };
  const Read shift = [](const RecordingEngine& e) { return Floats{e.pitchShift}; };
  const Read time = [](const RecordingEngine& e) { return Floats{e.correctionTime}; };
  const Read range = [](const RecordingEngine& e) { return Floats{e.rangeLow, e.rangeHigh}; };
  struct Case {
    const char* element;
    float value;
    Read read;
    // In the engine's units. Detune adds to the key: key 3 less 50 cents is 2.5 semitones, and 80
    // cents is held at 50, giving 3.5. Shifts are in octaves, so -600 cents becomes -0.5.
    // "sourceType" 7 is past the five entries and gets the limits of entry 0.
    Floats expected;
  } cases[] = {
      {"key", 0, reference, {440.0f}},
      {"key", 11, reference, {440.0f * std::pow(2.0f, 11.0f / 12.0f)}},
      {"detune", -50, reference, {440.0f * std::pow(2.0f, 2.5f / 12.0f)}},
      {"detune", 80, reference, {440.0f * std::pow(2.0f, 3.5f / 12.0f)}},  // limited to 50 cents
      {"PitchShift", 1200, shift, {1.0f}},
      {"PitchShift", -600, shift, {-0.5f}},
      {"PitchShift", 5000, shift, {1.0f}},  // limited to 1200 cents
      {"FormantShift", -1200, [](const RecordingEngine& e) { return Floats{e.formantShift}; }, {-1.0f}},
      {"FormantShift", -2400, [](const RecordingEngine& e) { return Floats{e.formantShift}; }, {-1.0f}},
      {"pitchCorrectionTime", 120, time, {120.0f}},
      {"pitchCorrectionTime", 900, time, {400.0f}},
      {"pitchCorrectionTime", -5, time, {0.0f}},
      {"sourceType", 1, range, {73.0f, 494.0f}},
      {"sourceType", 2, range, {165.0f, 1318.0f}},
      {"sourceType", 3, range, {20.0f, 330.0f}},
      {"sourceType", 4, range, {330.0f, 2489.0f}},
      {"sourceType", 7, range, {73.0f, 1318.0f}},
      {"pitchReference", 0, [](const RecordingEngine& e) { return Floats{float(e.referenceChannel)}; }, {0.0f}},
      {"pitchCorrectionOnOff", 1, [](const RecordingEngine& e) { return Floats{float(e.correction)}; }, {1.0f}},
      {"transposeOnOff", 1, [](const RecordingEngine& e) { return Floats{float(e.transpose)}; }, {1.0f}},
      {"intonation", 1, [](const RecordingEngine& e) { return e.Scale(); }, {2.04f, 3.86f, 4.98f, 7.02f, 8.84f, 10.88f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + std::to_string(c.value));
    // A new bay for each case keeps the other settings at their defaults; the detune cases, for
    // instance, rely on key 3. The engine is looked up after this call because the earlier one
    // went with its bay.
    Make(2);
    Set(c.element, c.value);
    Blocks(1);
    const Floats got = c.read(*bay->engine);
    // Fatal on a different length, since the loop indexes both vectors by the size of the first.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]);
  }
}

TEST_F(PsolaBayTest, KeyAAndDetuneFiftyCentsTuneTheReferenceAQuarterToneUp) {
  // Both changes are pending before the single delivery, so one block has to combine them: no
  // semitones from the key and half a semitone from the detune, about 452.9 Hz.
  Element("key")->SetDiscrete(0, false);
  Element("detune")->SetZFloat(50.0f, false);
  Deliver();
  Blocks(1);
  EXPECT_FLOAT_EQ(bay->engine->referencePitch, 440.0f * std::pow(2.0f, 0.5f / 12.0f));
}

// Preparing again used to put the sixteen configured elements back to their defaults, so a host
// that changed its buffer size lost the user's settings.
TEST_F(PsolaBayTest, PreparingAgainForANewMaximumBufferKeepsTheUsersSettingsForTheNewEngine) {
  Set("key", 0);
  Set("scale", 2);
  Set("PitchShift", 700);
  Set("pitchCorrectionOnOff", 1);
  // Counted after the settings are made, so that the difference below comes from the new buffer
  // size alone.
  const int made = bay->enginesMade;
  boost::shared_ptr<ZMessage> maxbuf(new ZMessage(ZMAXBUFFERCHANGED));
  maxbuf->AddItem("maxbuf", uint32_t(1024));
  // Sent to the network and not to the bay, so the message also has to find its way down to the
  // bay.
  graph->network->HandleZMessage(maxbuf);
  Deliver();
  EXPECT_EQ(bay->enginesMade, made + 1);
  EXPECT_EQ(bay->GetMaxBuffer(), 1024);
  EXPECT_EQ(Element("key")->GetDiscrete(), 0);
  EXPECT_EQ(Element("scale")->GetDiscrete(), 2);
  EXPECT_EQ(Element("pitchCorrectionOnOff")->GetDiscrete(), 1);

  Blocks(1);
  // Bound only after the block, when the new engine has been given the settings. A reference taken
  // before the message would name the old engine.
  const RecordingEngine& engine = *bay->engine;
  EXPECT_FLOAT_EQ(engine.referencePitch, 440.0f);
  EXPECT_EQ(engine.Scale(), (Floats{2, 3, 5, 7, 8, 10}));
  EXPECT_FLOAT_EQ(engine.pitchShift, 700.0f / 1200.0f);
  EXPECT_TRUE(engine.correction);

  // Defaults come back only when asked for.
  bay->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZSETDEFAULTS)));
  // The defaults are ordinary element changes, so they too need a delivery and a block before the
  // engine shows them.
  Deliver();
  Blocks(1);
  EXPECT_EQ(Element("key")->GetDiscrete(), 3);
  EXPECT_EQ(Element("scale")->GetDiscrete(), 1);
  EXPECT_NEAR(bay->engine->referencePitch, kC, 0.01f);
  EXPECT_FALSE(bay->engine->correction);
}

TEST_F(PsolaBayTest, ChangesBeforeTheFirstPreparationGiveWayToTheDefaults) {
  ParsedXML xml(PsolaBayXML(2));
  // Made straight from the class registry and not by the fixture, which gives a bay that has not
  // been prepared.
  boost::shared_ptr<RecordingPsolaBay> fresh =
      boost::dynamic_pointer_cast<RecordingPsolaBay>(app.GetClassRegistry()->Create("ZPsolaBayClass", xml.Root()));
  boost::shared_ptr<ZElement> correct;
  fresh->GetElement()->FindElement(ZString("pitchCorrectionOnOff"), correct);
  correct->SetDiscrete(1, false);
  // Flushing turns the pending change into a message and dispatching hands it to the bay, so the
  // bay has really been told of "On" before it is prepared.
  fresh->GetElement()->FlushDeferredChanges();
  app.DispatchAll();
  EXPECT_EQ(fresh->enginesMade, 0) << "no engine before the bay is prepared";
  fresh->SetMaxBuffer(512);
  ASSERT_TRUE(fresh->Prepare());
  // The first preparation sets the defaults, so "On" is lost. A later preparation keeps the
  // settings, as the test above checks.
  EXPECT_EQ(correct->GetDiscrete(), 0);
}

TEST_F(PsolaBayTest, AnElementChangeThatIsNotTheBaysIsIgnored) {
  Blocks(1);
  // Same name and type as the bay's own element, so only its identity tells them apart. Were its 0
  // taken as the key, the reference would be 440 Hz and not about 523.
  ZElement stranger("key", ZDISCRETE, &app, 0);  // the bay's own "key" reads 3, this one 0
  bay->HandleZMessage(ElementChanged(ToElementId(&stranger)));
  // A change notice that carries no element at all must be ignored as well.
  bay->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZELEMENTCHANGED)));
  Blocks(1);
  EXPECT_NEAR(bay->engine->referencePitch, kC, 0.01f);
}

TEST_F(PsolaBayTest, ItWritesItsHeaderAndItsStateRoundTripsIntoAnotherBay) {
  boost::shared_ptr<ZXMLElement> header = bay->ExtractHeader();
  EXPECT_STREQ(header->GetName(), "bay");
  EXPECT_STREQ(header->GetAttribute("name"), "PsolaBay");
  EXPECT_STREQ(header->GetAttribute("class"), "ZPsolaBayClass");
  EXPECT_STREQ(header->GetAttribute("numchannels"), "2");

  struct Case {
    const char* what;
    bool handSet;  // the notes in use were set by hand rather than chosen from the list
  } cases[] = {{"a custom scale chosen from the list", false}, {"notes set by hand", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(2);
    bay->AddCustomScale(ZString("Whole"), {0, 2, 4, 6, 8, 10});
    bay->AddCustomScale(ZString("Diminished"), {0, 3, 6, 9});
    // Custom scales follow the four built-in ones, so "Whole" is entry 4 and "Diminished" entry 5.
    Set("scale", 5);
    Set("key", 7);
    Set("intonation", 3);
    Set("PitchShift", 300);
    Set("pitchCorrectionTime", 12);
    if (c.handSet) {
      Element("notesInScale")->SetZBuffer(nullptr, false);
      float* notes = Element("notesInScale")->GetZBuffer()->GetData();
      std::fill(notes, notes + 12, 0.0f);
      // Differs from the selected scale's 0, 3, 6, 9, so the restored notes show which of the two
      // sources was in use.
      notes[0] = notes[1] = notes[7] = 1.0f;
      Deliver();
    }
    Blocks(1);
    const Floats tones = bay->engine->Scale();
    boost::shared_ptr<ZXMLElement> saved = graph->network->Extract();

    // A second graph with a bay of its own, so whatever it holds after loading came from the saved
    // state.
    PsolaGraph other(app, 2, 44100.0f);
    other.network->Load(saved);
    app.DispatchAll();
    RecordingPsolaBay* restored = static_cast<RecordingPsolaBay*>(other.bay);
    // The fixture's Element looks in the first bay, so the restored one needs its own lookup.
    auto element = [restored](const char* name) {
      boost::shared_ptr<ZElement> found;
      restored->GetElement()->FindElement(ZString(name), found);
      return found;
    };
    EXPECT_EQ(Values(*element("CustomScaleNames")), (std::vector<std::string>{"Whole", "Diminished"}));
    EXPECT_EQ(Values(*element("scale")).size(), 6u);
    // The selection stays at 5 in both cases: setting notes by hand changes which notes are in
    // use, not the entry chosen in the list.
    EXPECT_EQ(element("scale")->GetDiscrete(), 5);
    EXPECT_EQ(restored->GetScaleDegrees(5), (std::vector<int32_t>{0, 3, 6, 9})) << "degree 0 comes back";
    EXPECT_EQ(element("key")->GetDiscrete(), 7);
    const float* notes = element("notesInScale")->GetZBuffer()->GetData();
    EXPECT_EQ(Floats(notes, notes + 12), c.handSet ? NoteFlags({0, 1, 7}) : NoteFlags({0, 3, 6, 9}));

    other.Render({Floats(512, 0.0f), Floats(512, 0.0f)});
    EXPECT_EQ(restored->engine->Scale(), tones);
    EXPECT_FLOAT_EQ(restored->engine->referencePitch, bay->engine->referencePitch);
    // 300 of 1200 cents is a quarter of an octave.
    EXPECT_FLOAT_EQ(restored->engine->pitchShift, 0.25f);
    EXPECT_FLOAT_EQ(restored->engine->correctionTime, 12.0f);
  }
}

TEST_F(PsolaBayTest, ACloneKeepsTheScaleTableButStartsWithFreshElementsAndNoEngine) {
  bay->AddCustomScale(ZString("Mine"), {0, 5, 7});
  Set("key", 0);
  boost::shared_ptr<ZBay> copy = bay->Clone();
  ZPsolaBay* clone = static_cast<ZPsolaBay*>(copy->AsSignalBay());
  // Four built-in scales and the one added above.
  EXPECT_EQ(clone->CountScales(), 5);
  EXPECT_EQ(clone->GetScaleDegrees(4), (std::vector<int32_t>{0, 5, 7}));
  boost::shared_ptr<ZElement> element;
  ASSERT_TRUE(clone->GetElement()->FindElement(ZString("key"), element));
  EXPECT_NE(element.get(), Element("key").get());
  // The source's key is 0 too, so the correction time below, 50 in the source and 0 in the clone,
  // is what shows that values are not carried over.
  EXPECT_EQ(element->GetDiscrete(), 0);
  ASSERT_TRUE(clone->GetElement()->FindElement(ZString("pitchCorrectionTime"), element));
  EXPECT_EQ(element->GetZFloat(), 0.0f) << "creation value, not the source's 50";
  EXPECT_EQ(clone->GetEngineLatency(), 0);
  EXPECT_EQ(clone->CountImports(), 2);
}

// A one-channel bay used to hand the two-channel engine pointers for its one channel only; the
// engine now gets that channel through its one-channel form, with both input pointers valid, and
// writes its second output to a block of the bay's own.
TEST_F(PsolaBayTest, OneChannelGoesThroughTheEnginesOneChannelFormWithAScratchSecondOutput) {
  Make(1);
  ASSERT_EQ(bay->CountImports(), 1);
  Set("pitchCorrectionOnOff", 1);
  Blocks(2);
  const RecordingEngine& engine = *bay->engine;
  ASSERT_EQ(engine.runs, 2);
  // Equal to the number of runs, so no block took the two-channel form.
  EXPECT_EQ(engine.monoRuns, 2);
  EXPECT_EQ(engine.lastFrames, 512);
  EXPECT_EQ(engine.lastInputs[0], engine.lastInputs[1]);
  ASSERT_NE(engine.lastOutputs[1], nullptr);
  // Two separate blocks: with a shared one, the second output would overwrite the channel that is
  // heard.
  EXPECT_NE(engine.lastOutputs[1], engine.lastOutputs[0]);
}

// The one-channel form saves the second channel's synthesis; what comes out must be what the
// two-channel bay gives for that channel on both inputs, through the bypass, the transition and
// the correction.
TEST_F(PsolaBayTest, OneChannelSoundsAsTheTwoChannelBayWithThatChannelOnBothInputs) {
  // The silent stretch between two different pitches makes both bays lose the voice and pick it up
  // again.
  const Floats voice = Concatenate({HarmonicTone(ToneSpec{227.0, 44100.0, 44100}), Silence(4096),
                                    HarmonicTone(ToneSpec{331.0, 44100.0, 30000})});
  Channels outputs[2];
  for (int channels = 1; channels <= 2; ++channels) {
    Make(channels);
    Set("pitchCorrectionTime", 0.0f);
    // A whole number of host buffers, so the comparison in the callback holds exactly once, at
    // buffer 20. The buffers before it are rendered in bypass.
    const size_t switchOn = 20 * PsolaGraph::kHostFrames;
    outputs[channels - 1] = graph->Render(Channels(size_t(channels), voice), [&](size_t buffer) {
      if (buffer * PsolaGraph::kHostFrames == switchOn) Set("pitchCorrectionOnOff", 1);
    });
  }
  // The samples must match exactly, with no tolerance. Wrapping the comparison in EXPECT_TRUE
  // keeps whole signals out of the failure message.
  EXPECT_TRUE(outputs[0][0] == outputs[1][0]);
  EXPECT_TRUE(outputs[1][0] == outputs[1][1]);
  // Two silent outputs would also be equal, so this makes sure that something was rendered.
  EXPECT_GT(*std::max_element(outputs[0][0].begin(), outputs[0][0].end()), 0.3f);
}

TEST_F(PsolaBayTest, ARateThatGivesNoBlockFailsThePreparationAndTheBayOutputsSilence) {
  // With a rate of 0 the block size comes out as 0, and without a block there is nothing to
  // prepare an engine for.
  graph->SendRate(0.0f);
  EXPECT_EQ(bay->GetBlockSize(), 0);
  EXPECT_FALSE(bay->Prepare());
  const std::vector<Floats> out = graph->Render({Floats(2048, 0.5f), Floats(2048, 0.5f)});
  // The input is a constant 0.5, so zeros show that an unprepared bay mutes its channels and does
  // not pass them through.
  EXPECT_EQ(out[0], Floats(2048, 0.0f));
  EXPECT_EQ(out[1], Floats(2048, 0.0f));
}

}  // namespace

namespace {

// A start in the plug-in's order used to make four engines and throw three away: the format
// reached the bay at construction, twice on attaching and again from the host, each time making
// an engine. Now a format the engine was made for keeps it; only a real change makes a new one.
TEST_F(PsolaBayTest, AStartMakesOneEngineAndOnlyARealFormatChangeMakesAnother) {
  EXPECT_EQ(bay->enginesMade, 1) << "the start";
  // The order matters, because each row starts from the format the previous one left: "that rate
  // again" repeats 48000 and is a repeat only after the row above it.
  const struct {
    const char* what;
    int32_t message;
    float value;
    // Engines added by this row alone, not a running total.
    int made;
  } rows[] = {
      {"the same rate again", ZSAMPLERATECHANGED, 44100.0f, 0},
      {"the same maximum buffer again", ZMAXBUFFERCHANGED, 512.0f, 0},
      {"a new rate", ZSAMPLERATECHANGED, 48000.0f, 1},
      {"that rate again", ZSAMPLERATECHANGED, 48000.0f, 0},
      {"a new maximum buffer", ZMAXBUFFERCHANGED, 1024.0f, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int made = bay->enginesMade;
    boost::shared_ptr<ZMessage> format(new ZMessage(row.message));
    // The item's name and type depend on the message: "rate" is a float and "maxbuf" an unsigned
    // integer, hence the cast in the other branch.
    if (row.message == ZSAMPLERATECHANGED)
      format->AddItem("rate", row.value);
    else
      format->AddItem("maxbuf", uint32_t(row.value));
    graph->network->HandleZMessage(format);
    Deliver();
    EXPECT_EQ(bay->enginesMade, made + row.made);
  }
}

// The read-outs were written after every block, and every write marked a change, so an idle
// instance sent a change notice to their observers at every tick. A read-out that keeps its
// value marks nothing now.
TEST_F(PsolaBayTest, AnIdleBayRendersTenSecondsWithoutAChangeNotice) {
  DeliveryLog log;
  RecordingHandler observer("observer", &app, &log);
  const char* const readOuts[] = {"inputPitch", "outputPitch", "correctionMeter"};
  for (const char* name : readOuts) Element(name)->AddObserver(&observer);
  // The first blocks move the pitch read-outs from 100 to 0, which is a real change. Delivering
  // and clearing here keeps those notices out of the count.
  Blocks(4);
  Deliver();
  log.clear();

  const size_t buffers = size_t(10 * 44100 / PsolaGraph::kHostFrames);
  std::vector<std::vector<float>> silence(2, std::vector<float>(PsolaGraph::kHostFrames, 0.0f));
  for (size_t b = 0; b < buffers; ++b) {
    graph->Render(silence);
    // Delivering after each buffer brings out a notice at once, as an idle host's ticks would.
    Deliver();
  }
  // The text after the check is evaluated only when it fails, so log[0] is not read from an empty
  // log.
  EXPECT_TRUE(log.empty()) << log.size() << " notices, the first " << log[0].what;
  // The elements outlive this function's locals, so the observer has to be taken off before it is
  // destroyed.
  for (const char* name : readOuts) Element(name)->RemoveObserver(&observer);
}

}  // namespace

// The bay observes its elements through bindings, and the elements live on in the element tree of
// whoever holds them. A bay that goes first must leave none of them pointing at it: a change
// afterwards posts to nobody (ASan reports a post to the freed bay). A clone observes its own
// elements, each once, and never the source's.
TEST_F(PsolaBayTest, ABayThatGoesBeforeItsElementsLeavesNoObserverBehind) {
  boost::shared_ptr<ZBay> copy = bay->Clone();
  ZPsolaBay* clone = static_cast<ZPsolaBay*>(copy->AsSignalBay());
  // Holding the tree keeps the clone's elements alive once the clone itself is gone.
  boost::shared_ptr<ZElement> tree = clone->GetElement();
  std::vector<boost::shared_ptr<ZElement>> elements;
  for (int i = 0; i < tree->CountChildElements(); ++i) {
    boost::shared_ptr<ZElement> element;
    ASSERT_TRUE(tree->GetChildElement(element, i));
    elements.push_back(element);
  }
  ASSERT_EQ(elements.size(), 22u);
  int observed = 0;
  for (const boost::shared_ptr<ZElement>& element : elements) {
    SCOPED_TRACE(element->GetName());
    const bool unobserved = std::string(element->GetName()) == "currentScaleModified";
    // Fatal on a mismatch, as the next check reads observer 0. A count of exactly one also catches
    // an element that was bound twice.
    ASSERT_EQ(element->CountObservers(), unobserved ? 0 : 1);
    if (!unobserved) {
      EXPECT_EQ(element->GetObserver(0), static_cast<ZHandler*>(clone));
    }
    observed += element->CountObservers();
  }
  EXPECT_EQ(observed, 21);
  EXPECT_EQ(Element("key")->CountObservers(), 1) << "the source's elements keep the source alone";

  // Destroys the clone, so the raw pointer "clone" must not be used from here on.
  copy.reset();
  for (const boost::shared_ptr<ZElement>& element : elements) {
    SCOPED_TRACE(element->GetName());
    EXPECT_EQ(element->CountObservers(), 0);
    // Leaves a pending change on the float elements. The flush and dispatch after the loop would
    // carry it to any observer still registered.
    if (element->GetType() == ZFLOAT) element->SetZFloat(1.0f, false);
  }
  tree->FlushDeferredChanges();
  app.DispatchAll();
  EXPECT_EQ(Element("key")->CountObservers(), 1);
}

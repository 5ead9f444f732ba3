/*
 * Tests the product document from its shipped resource to its destruction. Most tests set elements
 * or hand the document messages, settle so that deferred changes are delivered, and compare what
 * the document and its bay made of them. The transposition steps drive the two shifts, while MIDI
 * notes edit the scale's flags at once and reach the bay only when settled. The remaining tests
 * cover cancelling edits, documents that lack the bay or its elements, class names, and elements
 * that outlive their document.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "CountingAllocator.h"
#include "MorwickDocumentSupport.h"
#include "TestBundle.h"
#include "ZDocumentManager.h"
#include "ZMessageRegistry.h"
#include "ZPlugin.h"
#include "carbon/AlertRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// --- the shipped resource ---

class MorwickDocumentResourceTest : public AlertFixture {
 protected:
  // The registry has to exist before the messages are registered in it; teardown undoes the steps
  // in reverse order.
  void SetUp() override {
    AlertFixture::SetUp();
    ZMessageRegistry::Create();
    RegisterCustomScaleMessages();
  }
  void TearDown() override {
    ZApp::SetIdentifier(ZString());
    ZMessageRegistry::Destroy();
    AlertFixture::TearDown();
  }
};

// The processing application as the wrapper starts it: the resource read and verified, the start-up
// command making the product document, then the document's exposed elements published.
TEST_F(MorwickDocumentResourceTest, TheProcessingResourceMakesTheProductDocumentWithTheBayAndPublishesBothStepsLast) {
  // The order follows a real start: the resource goes into the bundle, classes are registered,
  // identifier and resource name are set, and only then is the start command posted. Nothing is
  // made until the dispatch, so the document is fetched after it.
  TempFolder folder;
  TestBundle bundle(folder, "com.tarvo.test.morwickdocument");
  bundle.AddResource("morwick_rtas.xml", TempFolder::Read(SignedResourcePath("morwick_rtas.xml")));
  ZPlugin app;
  RegisterDocumentClasses(&app);
  ZApp::SetIdentifier(ZString(bundle.Identifier()));
  app.SetResourceName(ZString("morwick_rtas.xml"));
  app.PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZLOOPERSTART)), &app);
  EXPECT_EQ(Raised([&] { app.DispatchAll(); }), "no exception");

  boost::shared_ptr<MorwickDocument> document = boost::dynamic_pointer_cast<MorwickDocument>(app.GetDocument());
  ASSERT_TRUE(document);
  boost::shared_ptr<ZSignalBay> network = document->GetOutputNetwork();
  ASSERT_TRUE(network);
  EXPECT_EQ(network->CountImports(), 2) << "the looper's input channels 0 and 1 are routed into them";
  EXPECT_EQ(network->CountExports(), 2);
  boost::shared_ptr<ZBay> bay = network->FindBay("PsolaBay");
  // A plain pointer into the bay; the shared pointer above keeps it alive for the checks.
  ZPsolaBay* psola = dynamic_cast<ZPsolaBay*>(bay.get());
  ASSERT_TRUE(psola);
  EXPECT_EQ(psola->GetChannelCount(), 2u);
  boost::shared_ptr<ZElement> acceptMIDI;
  ASSERT_TRUE(document->FindElement(ZString("AcceptMIDI"), acceptMIDI));
  EXPECT_EQ(acceptMIDI->GetDiscrete(), 0) << "notes leave the scale alone until asked to edit it";

  app.AddElementsRecursive(document);
  const int count = app.GetParameterCount();
  // Fatal on purpose, as the lookups below count back from the end and would otherwise use a
  // negative index.
  ASSERT_GE(count, 2);
  EXPECT_STREQ(app.GetParameter(count - 2)->GetName(), "pitchTranspose");
  EXPECT_STREQ(app.GetParameter(count - 1)->GetName(), "formantTranspose");
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
}

// --- transposition ---

TEST_F(MorwickDocumentTest, BothStepsAreExposedArchivableListsThatStartNeutral) {
  // Neutral is the middle item of each list: index 12 of 0 to 24 for pitch, index 5 of 0 to 10 for
  // formants, leaving equal room up and down.
  const struct {
    const char* name;
    int count, initial;
    const char* item;
    const char* labels[3];
  } rows[] = {
      {"pitchTranspose", 25, 12, "None", {"Pitch Transposition", "Ptch Tns", "PtTs"}},
      {"formantTranspose", 11, 5, "Natural", {"Formant Transposition", "Frmt Tns", "Ftps"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    boost::shared_ptr<ZElement> element = Element(row.name);
    EXPECT_EQ(element->GetType(), ZDISCRETE);
    EXPECT_EQ(element->CountDiscreteValues(), row.count);
    EXPECT_EQ(element->GetDiscrete(), row.initial);
    EXPECT_EQ(element->GetDiscreteString(row.initial)->ToStdString(), row.item);
    EXPECT_TRUE(element->IsExposed());
    EXPECT_TRUE(element->archivable);
    for (int key = 0; key < 3; ++key) EXPECT_EQ(element->GetLabel(key).ToStdString(), row.labels[key]);
  }
  EXPECT_EQ(Items("pitchTranspose").front(), "Up Octave");
  EXPECT_EQ(Items("pitchTranspose").back(), "Down Octave");
  EXPECT_EQ(Items("formantTranspose").front(), "Smallest");
  EXPECT_EQ(Items("formantTranspose").back(), "Biggest");

  boost::shared_ptr<ZElement> last;
  ASSERT_TRUE(document->GetChildElement(last, document->CountChildElements() - 1));
  EXPECT_EQ(last, Element("formantTranspose")) << "both come after every child the document had";
}

// Both shifts start from values that are not neutral, so the zeros can only come from the steps:
// (12 - 12) x 100 for pitch and (5 - 5) x 100 + 0 / 2 for formants.
TEST_F(MorwickDocumentTest, TheFirstFlushSetsBothShiftsToZero) {
  Element("PitchShift")->SetZFloat(300.0f, true);
  Element("FormantShift")->SetZFloat(-250.0f, true);
  Settle();
  EXPECT_EQ(Element("PitchShift")->GetZFloat(), 0.0f);
  EXPECT_EQ(Element("FormantShift")->GetZFloat(), 0.0f);
}

// PitchShift = (12 - p) x 100 and FormantShift = (5 - f) x 100 + PitchShift / 2, in cents.
TEST_F(MorwickDocumentTest, TheStepsSetBothShiftsInCents) {
  // For steps 13 and 6 the pitch shift is (12 - 13) x 100 = -100, and the formant shift is (5 - 6)
  // x 100 - 50 = -150. The results are whole numbers that a float holds exactly, so the tests can
  // compare without a tolerance.
  const struct {
    int pitch, formant;
    float pitchCents, formantCents;
  } rows[] = {
      {0, 5, 1200.0f, 600.0f},     // "Up Octave", "Natural"
      {24, 0, -1200.0f, -100.0f},  // "Down Octave", "Smallest"
      {12, 10, 0.0f, -500.0f},     // "None", "Biggest"
      {13, 6, -100.0f, -150.0f},   // "Down Minor 2nd", "Bigger1": a half step
      {1, 0, 1100.0f, 1050.0f},    // "Up 7th", "Smallest"
  };
  // Gets the first flush out of the way, which sets both shifts by itself.
  Settle();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.pitch) + " " + std::to_string(row.formant));
    Element("pitchTranspose")->SetDiscrete(row.pitch, false);
    Element("formantTranspose")->SetDiscrete(row.formant, false);
    Settle();
    EXPECT_EQ(Element("PitchShift")->GetZFloat(), row.pitchCents);
    EXPECT_EQ(Element("FormantShift")->GetZFloat(), row.formantCents);
  }
}

// Step 5 gives 700 cents, so formant step 4 gives 100 + 350 = 450. Had the formant shift been
// worked out from the stray -33, it would be 83.5; both shifts are derived from the steps, not
// from each other's current value.
TEST_F(MorwickDocumentTest, ChangingTheFormantStepSetsThePitchShiftAgainFromItsStep) {
  Element("pitchTranspose")->SetDiscrete(5, false);  // "Up 5th"
  Settle();
  Element("PitchShift")->SetZFloat(-33.0f, false);
  Settle();
  EXPECT_EQ(Element("PitchShift")->GetZFloat(), -33.0f) << "a shift set elsewhere stays until a step changes";

  Element("formantTranspose")->SetDiscrete(4, false);  // "Smaller1"
  Settle();
  EXPECT_EQ(Element("PitchShift")->GetZFloat(), 700.0f);
  EXPECT_EQ(Element("FormantShift")->GetZFloat(), 450.0f);
}

// Before, both steps defaulted to their first items, so a host's reset to the default transposed
// the voice an octave up with the smallest formants; now the default is the neutral step. Stored
// states hold values only and read back as they were written.
TEST_F(MorwickDocumentTest, ResettingBothStepsToTheirDefaultsDoesNotTranspose) {
  Settle();
  for (const char* name : {"pitchTranspose", "formantTranspose"}) {
    boost::shared_ptr<ZElement> element = Element(name);
    // Moves the step off its default and lets that take effect, so that the reset below is a real
    // change.
    element->SetDiscrete(0, false);
    Settle();
    element->SetDiscrete(element->GetDiscreteDefault(), false);
  }
  Settle();
  EXPECT_EQ(Element("PitchShift")->GetZFloat(), 0.0f);
  EXPECT_EQ(Element("FormantShift")->GetZFloat(), 0.0f);

  Element("pitchTranspose")->SetDiscrete(0, false);
  Element("formantTranspose")->SetDiscrete(10, false);
  Settle();
  boost::shared_ptr<ZXMLElement> container(new ZXMLElement());
  document->WritePreset(container);
  // Copies the text by its length, so the preset no longer depends on the container or on the
  // document about to be replaced.
  const std::string preset(container->GetText(), size_t(container->GetLength()));

  // A fresh document starts neutral, so the values checked after loading must come from the
  // preset: 1200 for pitch, and (5 - 10) x 100 + 600 = 100 for formants.
  Make(ShippedDoctypeXML());
  Settle();
  document->LoadPreset(boost::shared_ptr<ZXMLDocument>(new ZXMLDocument(preset.data(), int(preset.size()))));
  Settle();
  EXPECT_EQ(Element("pitchTranspose")->GetDiscrete(), 0);
  EXPECT_EQ(Element("formantTranspose")->GetDiscrete(), 10);
  EXPECT_EQ(Element("PitchShift")->GetZFloat(), 1200.0f);
  EXPECT_EQ(Element("FormantShift")->GetZFloat(), 100.0f);
}

// --- MIDI scale entry ---

class MorwickMIDITest : public MorwickDocumentTest {
 protected:
  // Accepting notes is off in a new document, so it is switched on here; index 1 is the setting
  // that lets notes through.
  void SetUp() override {
    MorwickDocumentTest::SetUp();
    Settle();
    Element("AcceptMIDI")->SetDiscrete(1, false);
    Settle();
  }
  // Hands the message over directly and not through the application's queue, so the flags can be
  // read right after it without settling.
  void NoteOn(uint8_t note) { document->HandleZMessage(NoteMessage(ZMIDINOTEON, note)); }
};

// The degree is the note's distance above the key's tonic, whatever the octave; key index 0 is A.
TEST_F(MorwickMIDITest, ANoteOnTogglesItsDegreeAboveTheKeyAndTheSameNoteAgainRestoresIt) {
  // With A at index 0, the tonic's pitch class is (9 + key) mod 12. Key 11 gives 8, G#; note 0
  // lies 8 below it, and -8 + 12 makes degree 4. For note 127 in A, 127 mod 12 is 7, and 7 - 9 +
  // 12 makes 10.
  const struct {
    int key;
    uint8_t note;
    int degree;
  } rows[] = {
      {3, 64, 4},    // C, E: the major third
      {0, 60, 3},    // A, C
      {11, 0, 4},    // G#, C: below the tonic's pitch class
      {0, 127, 10},  // A, G
      {3, 61, 1},    // C, C#
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.key) + " " + std::to_string(row.note));
    Element("key")->SetDiscrete(row.key, false);
    Settle();
    // Read again for each row, after the key change has settled, since the flags count from the
    // tonic and may differ between keys.
    const std::vector<float> before = Notes();
    std::vector<float> toggled = before;
    toggled[size_t(row.degree)] = before[size_t(row.degree)] == 1.0f ? 0.0f : 1.0f;

    NoteOn(row.note);
    EXPECT_EQ(Notes(), toggled);
    EXPECT_TRUE(Element("notesInScale")->HasDeferredChange());
    NoteOn(row.note);
    EXPECT_EQ(Notes(), before);
  }
}

// Toggling 0.5 gives 1.0 and not 0.0: the note is treated as absent and is added.
TEST_F(MorwickMIDITest, AnEntryThatIsNotExactlyOneCountsAsOutOfTheScale) {
  std::vector<float> flags = Flags({0, 2, 4, 5, 7, 9, 11});
  flags[1] = 0.5f;
  SetNotes(flags);
  NoteOn(61);  // C# in C
  EXPECT_EQ(Notes()[1], 1.0f);
}

// The bay takes a note's edit as a hand-set scale at the next flush.
TEST_F(MorwickMIDITest, TheBayTakesTheEditedNotesAsAHandSetScale) {
  NoteOn(63);  // D# in C
  Settle();
  EXPECT_EQ(Notes(), Flags({0, 2, 3, 4, 5, 7, 9, 11}));
  EXPECT_EQ(Element("currentScaleModified")->GetDiscrete(), 1);
  // The bay keeps the edited flags here as well, so all twelve entries should match the notes
  // above.
  const ZBuffer* custom = Element("currentCustomScale")->GetZBuffer();
  EXPECT_EQ(std::vector<float>(custom->GetData(), custom->GetData() + 12), Flags({0, 2, 3, 4, 5, 7, 9, 11}));
}

// Before, a key index outside the list made a degree outside the twelve notes, written past the
// buffer; now such a key is ignored.
TEST_F(MorwickMIDITest, NotesThatNameNoDegreeOrArriveWhileNotAcceptedChangeNothing) {
  // Besides messages that are refused outright, the table holds the tonic, which a note never
  // toggles: 60, 48 and 69 all come out at degree 0 in their keys.
  const struct {
    const char* what;
    int acceptMIDI;
    int key;
    boost::shared_ptr<ZMessage> message;
  } rows[] = {
      {"MIDI off", 0, 3, NoteMessage(ZMIDINOTEON, 64)},
      {"MIDI at an index past On", 2, 3, NoteMessage(ZMIDINOTEON, 64)},
      {"the tonic", 1, 3, NoteMessage(ZMIDINOTEON, 60)},
      {"the tonic an octave down", 1, 3, NoteMessage(ZMIDINOTEON, 48)},
      {"the tonic of A", 1, 0, NoteMessage(ZMIDINOTEON, 69)},
      {"a note-off", 1, 3, NoteMessage(ZMIDINOTEOFF, 64)},
      {"a note-off with MIDI off", 0, 3, NoteMessage(ZMIDINOTEOFF, 64)},
      {"no note", 1, 3, boost::shared_ptr<ZMessage>(new ZMessage(ZMIDINOTEON))},
      {"a key below the list", 1, -1, NoteMessage(ZMIDINOTEON, 64)},
      {"a key past the list", 1, 12, NoteMessage(ZMIDINOTEON, 64)},
      {"a key far past the list", 1, 200, NoteMessage(ZMIDINOTEON, 5)},
  };
  const std::vector<float> before = Notes();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Element("AcceptMIDI")->SetDiscrete(row.acceptMIDI, true);
    Element("key")->SetDiscrete(row.key, true);
    // Setting the key or an earlier step may have left a mark; with it cleared, a mark found below
    // could only come from the message.
    Element("notesInScale")->ClearDeferredChange();
    document->HandleZMessage(row.message);
    EXPECT_EQ(Notes(), before);
    EXPECT_FALSE(Element("notesInScale")->HasDeferredChange());
  }
}

// The wrapper delivers notes on the host's audio thread, which must not allocate.
TEST_F(MorwickMIDITest, NotesAllocateNothingOnTheThreadThatDeliversThem) {
  // The messages are made before the counting starts, because building them allocates.
  const boost::shared_ptr<ZMessage> notes[] = {NoteMessage(ZMIDINOTEON, 64), NoteMessage(ZMIDINOTEOFF, 64),
                                               NoteMessage(ZMIDINOTEON, 64)};
  const std::vector<float> before = Notes();
  {
    // Lives only in this block, so the vector built for the comparison after it is not counted.
    AudioThreadScope scope;
    for (const boost::shared_ptr<ZMessage>& note : notes) document->HandleZMessage(note);
    EXPECT_EQ(scope.Allocations(), 0);
  }
  // The two note-ons cancel each other and the note-off between them does nothing, so the flags
  // end as they began.
  EXPECT_EQ(Notes(), before);
}

// --- cancel ---

TEST_F(MorwickMIDITest, CancelSelectsTheScaleAgainAndSoDropsTheEdits) {
  // One edit adds a note (C#) and the other removes one (E), so cancelling has to undo both kinds.
  NoteOn(61);
  NoteOn(64);
  Settle();
  ASSERT_EQ(Element("currentScaleModified")->GetDiscrete(), 1);

  Send(MorwickDocument::kCustomScaleCancel);
  // The index was 1 already; it is the deferred mark that makes the bay load the scale's own notes
  // again when settled.
  EXPECT_EQ(Element("scale")->GetDiscrete(), 1);
  EXPECT_TRUE(Element("scale")->HasDeferredChange());
  Settle();
  EXPECT_EQ(Notes(), Flags({0, 2, 4, 5, 7, 9, 11}));
  EXPECT_EQ(Element("currentScaleModified")->GetDiscrete(), 0);
}

// The scale is marked without checking for edits first, which does no harm: loading it again gives
// the same notes.
TEST_F(MorwickDocumentTest, CancelWithUneditedNotesKeepsThemAndStillMarksTheScale) {
  Settle();
  const std::vector<float> before = Notes();
  Send(MorwickDocument::kCustomScaleCancel);
  EXPECT_TRUE(Element("scale")->HasDeferredChange());
  Settle();
  EXPECT_EQ(Notes(), before);
}

// --- the document without what it looks for ---

TEST_F(MorwickDocumentTest, WithoutTheBaysElementsNothingIsSetAndNothingRaised) {
  const struct {
    const char* what;
    std::string doctype;
  } rows[] = {
      {"no network", MorwickDoctypeXML(kAcceptMIDIXML, "")},
      {"no AcceptMIDI, no bay", MorwickDoctypeXML("", "")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Make(row.doctype);
    Settle();
    boost::shared_ptr<ZElement> acceptMIDI;
    // Accepting is switched on where the element exists, so that the note gets past that check and
    // reaches the search for the missing scale elements.
    if (document->FindElement(ZString("AcceptMIDI"), acceptMIDI)) acceptMIDI->SetDiscrete(1, false);
    Element("pitchTranspose")->SetDiscrete(0, false);
    // Every route that looks for the bay or its elements runs in here: the changed step, a note,
    // cancel and done.
    EXPECT_EQ(Raised([&] {
                Settle();
                document->HandleZMessage(NoteMessage(ZMIDINOTEON, 64));
                Send(MorwickDocument::kCustomScaleCancel);
                Send(MorwickDocument::kCustomScaleDone);
              }),
              "no exception");
    EXPECT_EQ(carbon::NibDialogScript::Runs().size(), 0u);
  }
}

// --- kind and life ---

TEST_F(MorwickDocumentTest, IsKindOfAnswersForItsOwnClassAndTheDocumentClassesItNames) {
  // Names are the registered class names, so the C++ name "MorwickDocument" is not one of them.
  // The null name below is answered with false as well.
  const struct {
    const char* name;
    bool kind;
  } rows[] = {
      {"MorwickDocumentClass", true}, {"ZAudioDocumentClass", true}, {"ZDocumentClass", true},
      {"ZHandlerClass", true},        {"ZObject", true},             {"ZElementClass", false},
      {"MorwickDocument", false},     {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(document->IsKindOf(row.name), row.kind) << row.name;
  EXPECT_FALSE(document->IsKindOf(nullptr));
}

// Before, the document stayed an observer of the elements it watches; one that outlived it (a
// published parameter the plug-in application holds) then told a document that was gone.
TEST_F(MorwickDocumentTest, ElementsThatOutliveTheDocumentNoLongerTellIt) {
  Settle();
  std::vector<boost::shared_ptr<ZElement>> kept = {Element("AcceptMIDI"), Element("key"), Element("pitchTranspose"),
                                                   Element("formantTranspose")};
  // Kept only as an address to compare with; after the reset it must not be dereferenced.
  ZDocument* gone = document.get();
  document.reset();
  for (const boost::shared_ptr<ZElement>& element : kept) {
    SCOPED_TRACE(element->GetName());
    for (int i = 0; i < element->CountObservers(); ++i) EXPECT_NE(element->GetObserver(i), gone);
    // Tells whoever still observes the element, and the dispatch after the loop delivers anything
    // this queued; a leftover registration would reach the destroyed document here.
    element->NotifyChanged(nullptr, false);
  }
  app.DispatchAll();
}

}  // namespace

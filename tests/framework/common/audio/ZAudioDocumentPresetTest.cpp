#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDocumentSupport.h"
#include "FixtureSupport.h"
#include "ZBuffer.h"
#include "ZFile.h"
#include "ZPsolaBay.h"
#include "ZSignalBay.h"
#include "ZXMLDocument.h"
#include "carbon/AlertRecorder.h"
#include "carbon/FileFaults.h"
#include "carbon/NavScript.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;
typedef boost::shared_ptr<ZAudioDocument> DocumentPtr;

boost::shared_ptr<ZXMLDocument> Parse(const std::string& text) {
  return boost::shared_ptr<ZXMLDocument>(new ZXMLDocument(text.data(), int(text.size())));
}

// A preset of document "D" that stores `gain`, with the `version` attribute text given (none for
// a null pointer).
std::string GainPreset(const char* version, float gain) {
  std::string preset = "<preset name=\"D\" class=\"ZAudioDocumentClass\"";
  if (version) preset += std::string(" version=\"") + version + "\"";
  return preset + ">\n<document name=\"D\" class=\"ZAudioDocumentClass\">\n<networks>\n</networks>\n<elements>\n" +
         FloatXML("gain", gain) + "</elements>\n</document>\n</preset>\n";
}

// The elements a preset of the document holds: every leaf reached through archivable elements.
void CollectStored(const ElementPtr& group, std::vector<ElementPtr>& out) {
  for (int i = 0; i < group->CountChildElements(); ++i) {
    ElementPtr child;
    if (!group->GetChildElement(child, i) || !child->archivable) continue;
    if (child->CountChildElements() == 0)
      out.push_back(child);
    else
      CollectStored(child, out);
  }
}

// Gives every stored value another value, silently.
void ChangeEveryValue(const std::vector<ElementPtr>& stored) {
  for (const ElementPtr& e : stored) {
    switch (e->GetType()) {
      case ZFLOAT:
        e->SetZFloat(e->GetZFloat() + 7.0f, true);
        break;
      case ZDISCRETE:
        if (e->CountDiscreteValues() > 1) e->SetDiscrete((e->GetDiscrete() + 1) % e->CountDiscreteValues(), true);
        break;
      case ZBUFFER:
        for (uint32_t i = 0; i < e->GetZBuffer()->GetLength(); ++i)
          e->GetZBuffer()->GetData()[i] = 1.0f - e->GetZBuffer()->GetData()[i];
        break;
      case ZPOS:
        e->SetZPos(e->GetZPos() + 1);
        break;
      default:
        break;
    }
  }
}

class ZAudioDocumentPresetTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    carbon::NavScript::Clear();
  }
  void TearDown() override {
    carbon::NavScript::Clear();
    carbon::FileFaults::Clear();
    AlertFixture::TearDown();
  }

  DocumentPtr Make(const std::string& xml) { return MakeDocument<ZAudioDocument>(app, xml); }

  // A document with its own elements and a pitch-correction bay in its output network.
  DocumentPtr MakeMixer() {
    return Make(DocumentXML("D", FloatXML("gain") + DiscreteXML("style", 3) + FloatXML("meter", 0.0f, false),
                            NetworkXML("output", PsolaNetworkXML("out"))));
  }

  // The alerts shown, as "message / explanation".
  static std::vector<std::string> Alerts() {
    std::vector<std::string> shown;
    for (const carbon::RecordedAlert& a : carbon::AlertRecorder::Alerts()) shown.push_back(a.message + " / " + a.explanation);
    return shown;
  }

  AudioDocumentApp app;
};

// --- the preset text ---

TEST_F(ZAudioDocumentPresetTest, ADocumentWithoutNetworksWritesExactlyTheEmptyPreset) {
  DocumentPtr document = Make(DocumentXML("D"));
  EXPECT_EQ(PresetText(*document),
            "<preset name=\"D\" class=\"ZAudioDocumentClass\" version=\"1.0\">\n"
            "<document name=\"D\" class=\"ZAudioDocumentClass\">\n"
            "<networks>\n"
            "</networks>\n"
            "<elements>\n"
            "</elements>\n"
            "</document>\n"
            "</preset>\n");
}

// --- loading ---

TEST_F(ZAudioDocumentPresetTest, WriteChangeLoadRestoresEveryValueAndTellsEachObserverOnceInsideTheBrackets) {
  DocumentPtr document = MakeMixer();
  ElementPtr psola = document->GetOutputNetwork()->FindBay("PsolaBay")->GetElement();
  Find(*document, "gain")->SetZFloat(-12.5f, false);
  Find(*document, "style")->SetDiscrete(2, false);
  Find(*psola, "PitchShift")->SetZFloat(300.0f, false);
  Find(*psola, "key")->SetDiscrete(7, false);
  Find(*psola, "intonation")->SetDiscrete(3, false);
  Find(*psola, "pitchCorrectionTime")->SetZFloat(120.0f, false);
  Find(*psola, "ignoredNotes")->GetZBuffer()->GetData()[4] = 1.0f;
  document->FlushDeferredChanges();
  app.DispatchAll();
  const std::string written = PresetText(*document);

  std::vector<ElementPtr> stored, leaves;
  CollectStored(document, stored);
  CollectLeaves(document, leaves);
  ASSERT_GT(stored.size(), 10u);  // the two of the document and those of the bay
  LoadRecorder recorder(&app);
  for (const ElementPtr& leaf : leaves) recorder.Observe(leaf);
  app.DispatchAll();
  recorder.events.clear();

  ChangeEveryValue(stored);
  ASSERT_NE(PresetText(*document), written);
  document->LoadPreset(Parse(written));

  // Delivered before LoadPreset returned.
  ASSERT_EQ(recorder.Count(ZPRESETLOADBEGIN), 1);
  ASSERT_EQ(recorder.Count(ZPRESETLOADEND), 1);
  std::map<ZElementId, int> inside = recorder.ChangesInsideTheLoad();
  for (const ElementPtr& leaf : leaves) {
    const bool isStored = std::find(stored.begin(), stored.end(), leaf) != stored.end();
    EXPECT_EQ(inside[ToElementId(leaf.get())], isStored ? 1 : 0) << leaf->GetName();
  }
  EXPECT_EQ(PresetText(*document), written);
  EXPECT_EQ(Find(*psola, "PitchShift")->GetZFloat(), 300.0f);
  EXPECT_EQ(Find(*psola, "key")->GetDiscrete(), 7);
  EXPECT_TRUE(Alerts().empty());
}

// Both networks hold a pitch-correction bay: the same names in different groups. Their states
// used to go to the first bay's elements, both of them; each bay now gets its own.
TEST_F(ZAudioDocumentPresetTest, BaysOfTheSameKindInBothNetworksEachGetTheirOwnValues) {
  DocumentPtr document = Make(DocumentXML(
      "D", "", NetworkXML("input", PsolaNetworkXML("in", 1)) + NetworkXML("output", PsolaNetworkXML("out"))));
  ElementPtr in = document->GetInputNetwork()->FindBay("PsolaBay")->GetElement();
  ElementPtr out = document->GetOutputNetwork()->FindBay("PsolaBay")->GetElement();
  Find(*in, "PitchShift")->SetZFloat(100.0f, true);
  Find(*out, "PitchShift")->SetZFloat(-200.0f, true);
  Find(*in, "key")->SetDiscrete(2, true);
  Find(*out, "key")->SetDiscrete(9, true);
  const std::string written = PresetText(*document);
  for (const ElementPtr& group : {in, out}) {
    Find(*group, "PitchShift")->SetZFloat(0.0f, true);
    Find(*group, "key")->SetDiscrete(0, true);
  }
  document->LoadPreset(Parse(written));
  EXPECT_EQ(Find(*in, "PitchShift")->GetZFloat(), 100.0f);
  EXPECT_EQ(Find(*out, "PitchShift")->GetZFloat(), -200.0f);
  EXPECT_EQ(Find(*in, "key")->GetDiscrete(), 2);
  EXPECT_EQ(Find(*out, "key")->GetDiscrete(), 9);
}

// An element named twice used to keep the first value: the entries were matched to same-named
// children one by one and the second found none. The last value now stays, both for an element
// of the document and for one inside a bay's group, and same-named groups still get their own.
TEST_F(ZAudioDocumentPresetTest, AnElementNamedTwiceKeepsTheLastValue) {
  DocumentPtr document = Make(DocumentXML(
      "D", FloatXML("gain"), NetworkXML("input", PsolaNetworkXML("in", 1)) + NetworkXML("output", PsolaNetworkXML("out"))));
  ElementPtr in = document->GetInputNetwork()->FindBay("PsolaBay")->GetElement();
  ElementPtr out = document->GetOutputNetwork()->FindBay("PsolaBay")->GetElement();
  Find(*in, "PitchShift")->SetZFloat(10.0f, true);
  Find(*out, "PitchShift")->SetZFloat(20.0f, true);
  std::string text = PresetText(*document);

  // A second entry after each entry of "gain", and after each that holds the input bay's
  // "PitchShift" (it is written in the network's bay and in the document's elements).
  auto addAfter = [&text](const std::string& name, const std::string& value, const std::string& entry) {
    const std::string end = "</element>\n";
    int added = 0;
    const std::string open = "<element name=\"" + name + "\"";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
      size_t close = text.find(end, at) + end.size();
      if (text.substr(at, close - at).find(value) != std::string::npos) {
        text.insert(close, entry);
        close += entry.size();
        ++added;
      }
      at = close;
    }
    EXPECT_GT(added, 0) << name;
  };
  addAfter("gain", "floatvalue=", FloatXML("gain", 2.0f));
  addAfter("PitchShift", "floatvalue=\"10", FloatXML("PitchShift", 30.0f));

  for (const ElementPtr& group : {in, out}) Find(*group, "PitchShift")->SetZFloat(0.0f, true);
  document->LoadPreset(Parse(text));
  EXPECT_EQ(Find(*document, "gain")->GetZFloat(), 2.0f);
  EXPECT_EQ(Find(*in, "PitchShift")->GetZFloat(), 30.0f);
  EXPECT_EQ(Find(*out, "PitchShift")->GetZFloat(), 20.0f);
}

TEST_F(ZAudioDocumentPresetTest, AnotherVersionAlertsOnceAndIsStillLoaded) {
  struct Case {
    const char* version;
    bool alert;
  };
  const Case cases[] = {{"1.0", false}, {"2.0", true}, {"1.00", true}, {"1.0 ", true}, {"", true}, {nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "no version");
    carbon::AlertRecorder::Clear();
    DocumentPtr document = Make(DocumentXML("D", FloatXML("gain")));
    document->LoadPreset(Parse(GainPreset(c.version, 33.0f)));
    EXPECT_EQ(Find(*document, "gain")->GetZFloat(), 33.0f);
    EXPECT_EQ(Alerts(), c.alert ? std::vector<std::string>{"Could not load preset / Incorrect Preset version."}
                                : std::vector<std::string>{});
  }
}

// The version is read from a `preset` child of the source only: a bare list of states, and a
// `preset` element handed over itself (as compare slots and factory presets are), load without it.
TEST_F(ZAudioDocumentPresetTest, WithoutATopLevelPresetThereIsNoVersionTest) {
  DocumentPtr document = Make(DocumentXML("Other", FloatXML("gain")));
  document->LoadPreset(Parse("<elements>\n" + FloatXML("gain", 5.0f) + "</elements>\n"));
  EXPECT_EQ(Find(*document, "gain")->GetZFloat(), 5.0f);
  boost::shared_ptr<ZXMLDocument> file = Parse(GainPreset("9.9", 6.0f));
  document->LoadPreset(file->GetNamedChild("preset", 0));
  EXPECT_EQ(Find(*document, "gain")->GetZFloat(), 6.0f);
  EXPECT_STREQ(document->GetName(), "Other");
  EXPECT_TRUE(Alerts().empty());
}

// Bad sources change nothing. A truncated file used to be applied up to where it stopped, a
// state that could not be restored stopped the load half way; now neither changes a value, and
// a load that has begun still ends ("ZPRESETLOADEND") before the failure is raised.
TEST_F(ZAudioDocumentPresetTest, BadSourcesRaiseAndChangeNothing) {
  struct Case {
    const char* what;
    std::string text;  // empty: no source at all
    std::string raised;
    int brackets;  // "ZPRESETLOADBEGIN" and "ZPRESETLOADEND" each delivered this often
  };
  const Case cases[] = {
      {"empty source", "", "-1 NULL preset file", 0},
      {"truncated file", ReadFixture("preset_truncated.xml"), "-1 The preset is incomplete.", 0},
      {"closing tag lost", GainPreset("1.0", 42.0f).substr(0, GainPreset("1.0", 42.0f).size() - 4),
       "-1 The preset is incomplete.", 0},
      {"buffer of another length", ReadFixture("preset_corrupt_buffer.xml"),
       "-1 Incompatible buffer restore. Buffers are of different size.", 1},
      {"value that fails while values change",
       "<elements>\n" + FloatXML("gain", 42.0f) + "<element name=\"key\" type=\"ZDISCRETE\" int32value=\"8\">\n</element>\n" +
           "<element name=\"fragile\" type=\"ZFLOAT\" floatvalue=\"13\">\n</element>\n</elements>\n",
       "-1 The element cannot take 13.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentPtr document =
        Make(DocumentXML("D",
                         FloatXML("gain", 1.0f) + DiscreteXML("style", 3) +
                             "<element name=\"fragile\" class=\"FailingElementClass\" type=\"ZFLOAT\">\n</element>\n",
                         NetworkXML("output", PsolaNetworkXML("out"))));
    ElementPtr key = Find(*document, "key");
    key->SetDiscrete(3, true);
    Find(*document, "style")->SetDiscrete(1, true);
    const std::string before = PresetText(*document);
    LoadRecorder recorder(&app);
    recorder.Observe(Find(*document, "gain"));
    app.DispatchAll();
    recorder.events.clear();

    EXPECT_EQ(Raised([&] { document->LoadPreset(c.text.empty() ? nullptr : Parse(c.text)); }), c.raised);
    EXPECT_EQ(PresetText(*document), before);
    EXPECT_EQ(Find(*document, "gain")->GetZFloat(), 1.0f);
    EXPECT_EQ(key->GetDiscrete(), 3);
    EXPECT_EQ(recorder.Count(ZPRESETLOADBEGIN), c.brackets);
    EXPECT_EQ(recorder.Count(ZPRESETLOADEND), c.brackets);
    EXPECT_EQ(app.CountQueued(), 0);
  }
}

// Stored indexes past a list used to be selected as they stood, and infinities and NaN taken as
// values; an index now stays inside its list (a negative one keeps the current value) and a
// value that is not finite is ignored.
TEST_F(ZAudioDocumentPresetTest, StoredValuesStayInsideTheirListsAndMustBeFinite) {
  DocumentPtr document = MakeMixer();
  ElementPtr psola = document->GetOutputNetwork()->FindBay("PsolaBay")->GetElement();
  Find(*psola, "sourceType")->SetDiscrete(2, true);
  Find(*psola, "PitchShift")->SetZFloat(50.0f, true);
  Find(*psola, "pitchCorrectionTime")->SetZFloat(80.0f, true);
  document->LoadPreset(Parse(ReadFixture("preset_out_of_range.xml")));
  EXPECT_EQ(Find(*psola, "key")->GetDiscrete(), Find(*psola, "key")->CountDiscreteValues() - 1);
  EXPECT_EQ(Find(*psola, "sourceType")->GetDiscrete(), 2);
  EXPECT_EQ(Find(*psola, "PitchShift")->GetZFloat(), 50.0f);
  EXPECT_EQ(Find(*psola, "pitchCorrectionTime")->GetZFloat(), 80.0f);
}

// A custom scale's name is the user's own text; whatever it holds, a preset with it loads back
// the same and nothing else changes.
TEST_F(ZAudioDocumentPresetTest, AScaleNameWithMarkupCharactersSurvivesThePresetWhole) {
  DocumentPtr document = MakeMixer();
  auto* bay = static_cast<ZPsolaBay*>(document->GetOutputNetwork()->FindBay("PsolaBay")->AsSignalBay());
  ElementPtr names = Find(*bay->GetElement(), "CustomScaleNames");
  const char* typed = "Bob's \"blue\" <scale> & more\"><element name=\"gain\" floatvalue=\"99";
  bay->AddCustomScale(ZString(typed), {0, 3, 5, 7, 10});
  document->FlushDeferredChanges();
  app.DispatchAll();
  const std::string written = PresetText(*document);
  names->RemoveDiscreteValues(true);
  document->LoadPreset(Parse(written));
  ASSERT_EQ(names->CountDiscreteValues(), 1);
  EXPECT_EQ(names->GetDiscreteString(0)->ToStdString(), typed);
  EXPECT_EQ(Find(*document, "gain")->GetZFloat(), 0.0f);
  EXPECT_EQ(PresetText(*document), written);
}

// --- the preset file dialogs of a plain audio document ---

class ZAudioDocumentDialogTest : public ZAudioDocumentPresetTest {
 protected:
  void SetUp() override {
    ZAudioDocumentPresetTest::SetUp();
    document = MakeDocument<NotingAudioDocument>(app, DocumentXML("D", FloatXML("gain", 1.0f)));
    gain = Find(*document, "gain");
  }
  void Send(int32_t what) { document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(what))); }
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder;
  boost::shared_ptr<NotingAudioDocument> document;
  ElementPtr gain;
};

TEST_F(ZAudioDocumentDialogTest, SavingWritesExactlyThePresetTextAndLoadingItBackRestoresIt) {
  gain->SetZFloat(-3.5f, true);
  carbon::NavScript::Push(carbon::NavAnswer::Save(folder.Path(), "take.xml"));
  Send(ZPRESETSAVE);
  EXPECT_EQ(TempFolder::Read(folder / "take.xml"), PresetText(*document));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"take.xml"}));

  gain->SetZFloat(0.0f, true);
  carbon::NavScript::Push(carbon::NavAnswer::Choose({folder / "take.xml"}));
  Send(ZPRESETLOAD);
  EXPECT_EQ(gain->GetZFloat(), -3.5f);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(app.log, (std::vector<std::string>{"before", "after", "before", "after"}));

  const std::vector<carbon::NavRecord> runs = carbon::NavScript::Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].save);
  EXPECT_EQ(runs[0].title, "Save Preset");
  EXPECT_EQ(runs[0].formats, (std::vector<std::string>{"Preset"}));
  EXPECT_EQ(runs[0].proposedName, "Save File.xml");
  EXPECT_FALSE(runs[1].save);
}

// A failing save used to pass its exception out of the handler without the closing hook, after
// writing into the chosen file directly; later the save dialog emptied an existing file before the
// preset was written, so a full disk left it empty. Now the file is replaced only by a whole
// preset: a failure leaves an earlier file byte for byte and makes no new one, nothing is left
// beside it, the reason is shown and the hook still runs.
TEST_F(ZAudioDocumentDialogTest, AFailedSaveLeavesTheFileAsItWasShowsWhyAndEndsTheDialog) {
  const std::string earlier = "<preset name=\"earlier\">\n</preset>\n";
  struct Case {
    const char* what;
    std::vector<carbon::FileCall> calls;
    std::string alert;
    bool newName, overAFile;  // whether the save fails for a new name, over an earlier file
  };
  const Case cases[] = {
      {"a full disk", {carbon::FileCall::kWriteFork}, "Error writing data to file", true, true},
      {"a close that fails", {carbon::FileCall::kCloseFork}, "Unable to close file", true, true},
      {"a folder that takes no new file", {carbon::FileCall::kOpenFork}, "The file could not be opened for writing.",
       true, true},
      {"a name that cannot be taken", {carbon::FileCall::kRename}, "Problem changing file name", true, false},
      {"neither an exchange nor a delete", {carbon::FileCall::kExchangeObjects, carbon::FileCall::kDeleteObject},
       "The earlier file could not be replaced.", false, true},
  };
  for (const bool exists : {false, true}) {
    for (const Case& c : cases) {
      if (!(exists ? c.overAFile : c.newName)) continue;
      SCOPED_TRACE(std::string(c.what) + (exists ? ", over an earlier file" : ", a new name"));
      if (exists) folder.Write("take.xml", earlier);
      carbon::AlertRecorder::Clear();
      app.log.clear();
      for (carbon::FileCall call : c.calls) carbon::FileFaults::Arm(call, ioErr);
      carbon::NavScript::Push(carbon::NavAnswer::Save(folder.Path(), "take.xml"));
      Send(ZPRESETSAVE);
      carbon::FileFaults::Clear();
      EXPECT_EQ(Alerts(), std::vector<std::string>{"Could not save preset / " + c.alert});
      if (exists) {
        EXPECT_EQ(TempFolder::Read(folder / "take.xml"), earlier);
        EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"take.xml"}));
      } else {
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
      }
      EXPECT_EQ(app.log, (std::vector<std::string>{"before", "after"}));
    }
  }
  // Over an earlier file the preset takes its place whole, also where the file system cannot
  // exchange two files.
  for (const bool exchanges : {true, false}) {
    SCOPED_TRACE(exchanges ? "exchanged" : "deleted and renamed");
    folder.Write("take.xml", earlier);
    if (!exchanges) carbon::FileFaults::Arm(carbon::FileCall::kExchangeObjects, wrgVolTypErr);
    carbon::NavScript::Push(carbon::NavAnswer::Save(folder.Path(), "take.xml"));
    Send(ZPRESETSAVE);
    carbon::FileFaults::Clear();
    EXPECT_EQ(TempFolder::Read(folder / "take.xml"), PresetText(*document));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"take.xml"}));
  }
}

TEST_F(ZAudioDocumentDialogTest, LoadingAFileShowsOnlyWhatItsContentCallsFor) {
  struct Case {
    const char* what;
    std::string content;
    float gain;
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"a preset of this version", GainPreset("1.0", 7.0f), 7.0f, {}},
      {"a preset of another version", GainPreset("0.9", 8.0f), 8.0f, {"Could not load preset / Incorrect Preset version."}},
      {"states without a preset", "<elements>\n" + FloatXML("gain", 9.0f) + "</elements>\n", 9.0f, {}},
      {"a truncated preset", ReadFixture("preset_truncated.xml"), 1.0f, {"Invalid File / Invalid Preset File."}},
      {"an empty file", "", 1.0f, {}},
      {"a comment holding '>'", "<!-- a > b -->\n" + GainPreset("1.0", 6.0f), 6.0f, {}},
      {"a comment left open", GainPreset("1.0", 6.0f) + "<!-- a > b\n", 1.0f, {"Invalid File / Invalid Preset File."}},
      // Refused by its size before it is read.
      {"a file over the size limit",
       GainPreset("1.0", 5.0f) + std::string(size_t(tarvo::ZXMLDocument::kMaxOutsideText), ' '), 1.0f,
       {"Invalid File / Invalid Preset File."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    carbon::AlertRecorder::Clear();
    app.log.clear();
    gain->SetZFloat(1.0f, true);
    carbon::NavScript::Push(carbon::NavAnswer::Choose({folder.Write("load.xml", c.content)}));
    Send(ZPRESETLOAD);
    EXPECT_EQ(gain->GetZFloat(), c.gain);
    EXPECT_EQ(Alerts(), c.alerts);
    EXPECT_EQ(app.log, (std::vector<std::string>{"before", "after"}));
  }
}

TEST_F(ZAudioDocumentDialogTest, CancellingEitherDialogChangesNothingAndShowsNothing) {
  for (int32_t what : {ZPRESETSAVE, ZPRESETLOAD}) {
    carbon::NavScript::Push(carbon::NavAnswer::Cancel());
    Send(what);
  }
  EXPECT_EQ(gain->GetZFloat(), 1.0f);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  EXPECT_EQ(app.log, (std::vector<std::string>{"before", "after", "before", "after"}));
}

}  // namespace

#include <algorithm>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDocumentSupport.h"
#include "ChildProcess.h"
#include "FifoReader.h"
#include "FixtureSupport.h"
#include "SignalDispositions.h"
#include "ZBuffer.h"
#include "ZFile.h"
#include "ZPsolaBay.h"
#include "ZSignalBay.h"
#include "ZXMLDocument.h"
#include "carbon/AlertRecorder.h"
#include "carbon/FileFaults.h"
#include "carbon/NavScript.h"
#include "posix/PathWalk.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;
typedef boost::shared_ptr<ZAudioDocument> DocumentPtr;

typedef std::map<std::string, std::string> Described;

// Every entry of a folder, links not followed: a file's bytes, a link's target, or what it is.
Described Describe(const std::string& folder) {
  Described entries;
  for (const std::string& name : TempFolder::Entries(folder)) {
    const std::string path = folder + "/" + name;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
      entries[name] = "gone";
    else if (S_ISLNK(status.st_mode))
      entries[name] = "link to " + std::filesystem::read_symlink(path).string();
    else if (S_ISFIFO(status.st_mode))
      entries[name] = "FIFO";
    else if (S_ISCHR(status.st_mode))
      entries[name] = "device";
    else if (S_ISDIR(status.st_mode))
      entries[name] = "folder";
    else
      entries[name] = TempFolder::Read(path);
  }
  return entries;
}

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
  // Saves the preset as "take.xml" in the folder with the process's mask for new files `mask`;
  // answers its mode afterwards (0 when it is not there), and that no alert came.
  mode_t SavedUnder(mode_t mask) {
    const mode_t savedMask = umask(mask);
    carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
    Send(ZPRESETSAVE);
    umask(savedMask);
    EXPECT_TRUE(Alerts().empty());
    struct stat status;
    return stat((folder / "take.xml").c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder;
  tarvo::test::WalkedFolder walked{folder.Path()};  // as the save dialog answers the folder
  boost::shared_ptr<NotingAudioDocument> document;
  ElementPtr gain;
};

TEST_F(ZAudioDocumentDialogTest, SavingWritesExactlyThePresetTextAndLoadingItBackRestoresIt) {
  gain->SetZFloat(-3.5f, true);
  carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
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
// preset was written, so a full disk left it empty; later still any failed exchange deleted the
// earlier file before the new one was renamed, so a rename that failed left neither. Now the file
// is replaced only by a whole preset: a failure leaves an earlier file byte for byte and makes no
// new one, nothing is left beside it, the reason is shown and the hook still runs.
TEST_F(ZAudioDocumentDialogTest, AFailedSaveLeavesTheFileAsItWasShowsWhyAndEndsTheDialog) {
  const std::string earlier = "<preset name=\"earlier\">\n</preset>\n";
  struct Fault {
    carbon::FileCall call;
    OSErr status;
    int skip, count;
  };
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    std::string alert;
    bool newName, overAFile;  // whether the save fails for a new name, over an earlier file
  };
  using carbon::FileCall;
  // The folder as the save's walk names it: through the link the dialog answered.
  const std::string named = posix::FolderPath(posix::WalkFolder(walked.Path()));
  const Case cases[] = {
      {"a write that fails", {{FileCall::kWriteFork, ioErr, 0, 1}}, "Error writing data to file", true, true},
      // A full disk used to be told as the bare "Error writing data to file".
      {"a full disk", {{FileCall::kWriteFork, dskFulErr, 0, 1}}, "Error writing data to file: the disk is full.",
       true, true},
      {"a full disk found by the flush", {{FileCall::kReplacementFlush, dskFulErr, 0, 1}},
       "The file could not be written to the disk: the disk is full.", true, true},
      {"a close that fails", {{FileCall::kCloseFork, ioErr, 0, 1}}, "Unable to close file", true, true},
      {"a flush to the disk that fails", {{FileCall::kReplacementFlush, ioErr, 0, 1}},
       "The file could not be written to the disk.", true, true},
      {"a new file that cannot be opened", {{FileCall::kOpenFork, ioErr, 0, 1}},
       "The file could not be opened for writing.", true, true},
      // A folder that takes no new file used to be told as "The file could not be opened for
      // writing.", where the host programs named the folder.
      {"a folder that takes no new file", {{FileCall::kReplacementCreate, permErr, 0, 1}},
       "The folder '" + named + "' takes no new file (permission denied).", true, false},
      {"a folder that takes no new file beside an earlier one", {{FileCall::kReplacementCreate, wPrErr, 0, 1}},
       "The folder '" + named +
           "' takes no new file (the volume is read-only), and a file is replaced through a new one made beside it.",
       false, true},
      {"attributes that cannot be given", {{FileCall::kReplacementAttributes, ioErr, 0, 1}},
       "The earlier file's ACL or attributes could not be given to the new one (Input/output error).", true, true},
      {"a name that cannot be taken", {{FileCall::kReplacementRename, ioErr, 0, 1}}, "Problem changing file name",
       true, false},
      {"a rename over the earlier file that fails", {{FileCall::kReplacementRename, ioErr, 0, 1}},
       "File move operation failed", false, true},
      {"a rename over the earlier file that the system refuses", {{FileCall::kReplacementRename, permErr, 0, 1}},
       "File move operation failed: permission denied.", false, true},
  };
  for (const bool exists : {false, true}) {
    for (const Case& c : cases) {
      if (!(exists ? c.overAFile : c.newName)) continue;
      SCOPED_TRACE(std::string(c.what) + (exists ? ", over an earlier file" : ", a new name"));
      if (exists) folder.Write("take.xml", earlier);
      carbon::AlertRecorder::Clear();
      app.log.clear();
      for (const Fault& fault : c.faults) carbon::FileFaults::Arm(fault.call, fault.status, fault.skip, fault.count);
      carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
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
  // Over an earlier file the preset takes its place whole.
  folder.Write("take.xml", earlier);
  carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
  Send(ZPRESETSAVE);
  EXPECT_EQ(TempFolder::Read(folder / "take.xml"), PresetText(*document));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"take.xml"}));
}

// A preset saved over a file of mode 600 used to become 644, readable by anyone: the new file beside
// it had the process's default mode and took the earlier file's place. Now the earlier file's mode
// stays, and its owner and group where the process may set them (root may); a new name gets the
// mode a new file of the process gets.
TEST_F(ZAudioDocumentDialogTest, ASaveKeepsTheEarlierFilesModeAndOwnerAndANewNameGetsTheProcesssMode) {
  struct Case {
    const char* what;
    mode_t earlier;  // 0: no earlier file
    mode_t mask;     // the process's mask for new files
    mode_t after;
  };
  const Case cases[] = {
      {"mode 600", 0600, 022, 0600},       {"mode 640", 0640, 022, 0640},     {"mode 604", 0604, 077, 0604},
      {"mode 664", 0664, 077, 0664},       {"mode 755", 0755, 022, 0755},     {"a new name", 0, 022, 0644},
      {"a new name, a strict mask", 0, 077, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder / "take.xml");
    if (c.earlier) {
      ASSERT_EQ(chmod(folder.Write("take.xml", "<preset>\n</preset>\n").c_str(), c.earlier), 0);
    }
    EXPECT_EQ(SavedUnder(c.mask), c.after);
    EXPECT_EQ(TempFolder::Read(folder / "take.xml"), PresetText(*document));
  }
  if (geteuid() != 0) return;
  const std::string earlier = folder.Write("take.xml", "<preset>\n</preset>\n");
  ASSERT_EQ(chown(earlier.c_str(), 4321, 8765), 0);
  carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
  Send(ZPRESETSAVE);
  struct stat status;
  ASSERT_EQ(stat(earlier.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
}

// A preset of mode 600 with a second name in a sticky folder that others may write to used to be
// saved at 644 under umask 022: such a file keeps nothing of the earlier one, and took what a new
// name takes. Now it is never wider than the file it replaces: it stays 600, and the second name
// keeps the earlier bytes.
TEST_F(ZAudioDocumentDialogTest, APrivatePresetWithASecondNameInAStickyFolderStaysPrivate) {
  ASSERT_EQ(chmod(folder.Path().c_str(), 01777), 0);
  const std::string earlier = "<preset>\n</preset>\n";
  ASSERT_EQ(chmod(folder.Write("take.xml", earlier).c_str(), 0600), 0);
  ASSERT_EQ(link((folder / "take.xml").c_str(), (folder / "second.xml").c_str()), 0);
  EXPECT_EQ(SavedUnder(022), 0600u);
  EXPECT_EQ(TempFolder::Read(folder / "take.xml"), PresetText(*document));
  EXPECT_EQ(TempFolder::Read(folder / "second.xml"), earlier);
}

// A name of 241 to 255 bytes used to be refused: the new file beside it, ".NAME.saving", was longer
// than a name may be. The hidden names beside it now take a stem cut to fit, at a character's start.
TEST_F(ZAudioDocumentDialogTest, ANameAsLongAsANameMayBeIsSavedNewAndOverAnEarlierFile) {
  std::string accented = "a";
  for (int i = 0; i < 123; ++i) accented += "\xC3\xBC";  // u with two dots, two bytes each
  for (const std::string& name : {std::string(251, 'n') + ".xml", accented + ".xml"}) {
    SCOPED_TRACE(name.size());
    for (const char* what : {"a new name", "over an earlier file"}) {
      SCOPED_TRACE(what);
      carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), name));
      Send(ZPRESETSAVE);
      EXPECT_EQ(Alerts(), std::vector<std::string>{});
      EXPECT_EQ(TempFolder::Read(folder / name), PresetText(*document));
      EXPECT_EQ(FolderEntries(), std::vector<std::string>{name});
    }
    std::filesystem::remove(folder / name);
  }
}

// The host's own timer signals, counted by its handler, which returns; during a save the handler
// also notes whether its action was still the host's.
std::atomic<int> gTicks{0};
std::atomic<bool> gActionChanged{false};
struct sigaction gHostAction;

bool SameAction(const struct sigaction& a, const struct sigaction& b) {
  if (a.sa_handler != b.sa_handler || a.sa_flags != b.sa_flags) return false;
  for (int signal = 1; signal < NSIG; ++signal)
    if (sigismember(&a.sa_mask, signal) != sigismember(&b.sa_mask, signal)) return false;
  return true;
}

void HostTick(int signal) {
  ++gTicks;
  struct sigaction now;
  if (sigaction(signal, nullptr, &now) != 0 || !SameAction(now, gHostAction)) gActionChanged = true;
}

// A program that handles a timer or profiling signal used to lose saves to it: the save took the
// signal over the program's handler, removed its new file when one came and then called the
// program's handler, which returned (with the signal's SA_ONSTACK, SA_NODEFER and SA_RESETHAND
// dropped): at 1 kHz every save failed. Now a signal the program handles is the program's: under a
// 1 kHz timer, and with a signal before each step of the save besides, every save succeeds and the
// handler, its flags and its mask are the program's throughout.
TEST_F(ZAudioDocumentDialogTest, EverySaveSucceedsUnderTheHostsOwnTimerSignalAndItsActionStaysTheHosts) {
  using carbon::FileCall;
  const FileCall steps[] = {FileCall::kReplacementCreate, FileCall::kOpenFork,
                            FileCall::kWriteFork,         FileCall::kCloseFork,
                            FileCall::kReplacementFlush,  FileCall::kReplacementAttributes,
                            FileCall::kReplacementRename};
  struct Case {
    const char* what;
    int signal, timer, flags;
  };
  const Case cases[] = {
      {"SIGALRM of a real-time timer, restarting, on its own stack", SIGALRM, ITIMER_REAL, SA_RESTART | SA_ONSTACK},
      {"SIGPROF of a profiling timer, not deferred", SIGPROF, ITIMER_PROF, SA_RESTART | SA_NODEFER},
      {"SIGALRM without restarting", SIGALRM, ITIMER_REAL, 0},
  };
  const int kSaves = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("take.xml", "<preset name=\"earlier\">\n</preset>\n");
    std::memset(&gHostAction, 0, sizeof gHostAction);
    gHostAction.sa_handler = HostTick;
    gHostAction.sa_flags = c.flags;
    sigemptyset(&gHostAction.sa_mask);
    sigaddset(&gHostAction.sa_mask, SIGUSR2);
    struct sigaction saved;
    ASSERT_EQ(sigaction(c.signal, &gHostAction, &saved), 0);
    ASSERT_EQ(sigaction(c.signal, nullptr, &gHostAction), 0);  // as the system keeps it
    gTicks = 0;
    gActionChanged = false;
    const struct itimerval every{{0, 1000}, {0, 1000}}, off{};
    setitimer(c.timer, &every, nullptr);
    for (int save = 0; save < kSaves; ++save) {
      carbon::FileFaults::Interrupt(steps[size_t(save) % (sizeof steps / sizeof steps[0])], c.signal);
      gain->SetZFloat(float(save), true);
      carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
      Send(ZPRESETSAVE);
    }
    setitimer(c.timer, &off, nullptr);
    carbon::FileFaults::Clear();
    struct sigaction after;
    sigaction(c.signal, &saved, &after);
    EXPECT_EQ(Alerts(), std::vector<std::string>{}) << "every save succeeded";
    EXPECT_EQ(TempFolder::Read(folder / "take.xml"), PresetText(*document));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"take.xml"}));
    EXPECT_GE(gTicks.load(), kSaves) << "a signal came during each save";
    EXPECT_FALSE(gActionChanged.load());
    EXPECT_TRUE(SameAction(after, gHostAction));
  }
}

// Two saves of one name at once used to share the new file ".take.xml.saving": each removed the
// other's as an unfinished save, and one exchanged in the other's half-written file, so that a
// reader found the preset empty, and a kill at that moment left it so. Now each save has a file of
// its own: in 200 rounds of two processes saving, every read finds a whole preset, the earlier one
// or either new one, and so it is after a saver is killed at any point of its save.
TEST_F(ZAudioDocumentDialogTest, TwoProcessesSavingOneNameLeaveAWholePresetForEveryReadAndAfterAKill) {
  const std::string earlier = PresetText(*document);
  folder.Write("take.xml", earlier);
  std::map<std::string, std::string> whole{{earlier, "the earlier preset"}};
  const auto presetOf = [&](float value) {
    gain->SetZFloat(value, true);
    const std::string text = PresetText(*document);
    whole[text] = "a saver's preset";
    return text;
  };
  // A saver alternates between two presets, so that each of its saves changes the file.
  const auto startSaver = [&](float value, int rounds) {
    presetOf(value + 1.0f);
    presetOf(value);
    return StartForkedTest([&, value, rounds] {
      for (int round = 0; round < rounds; ++round) {
        gain->SetZFloat(value + float(round % 2), true);
        carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
        Send(ZPRESETSAVE);
        if (!Alerts().empty()) throw std::runtime_error(Alerts()[0]);
      }
    });
  };
  // Whether the saver has ended; its status, as waitpid gives it, once it has.
  const auto ended = [](pid_t saver, int& status) {
    if (status < 0) {
      const pid_t answer = waitpid(saver, &status, WNOHANG);
      if (answer == 0) status = -1;
      if (answer < 0) status = 255 << 8;
    }
    return status >= 0;
  };
  // Reads until `running` says to stop; every read must be one of the whole presets.
  size_t reads = 0, unwhole = 0;
  std::string last = TempFolder::Read(folder / "take.xml");
  int changes = 0;
  const auto readWhile = [&](const std::function<bool()>& running) {
    do {
      const std::string now = TempFolder::Read(folder / "take.xml");
      ++reads;
      if (!whole.count(now)) ++unwhole;
      if (now != last) ++changes;
      last = now;
    } while (running());
  };
  const pid_t first = startSaver(-2.0f, 200), second = startSaver(3.0f, 200);
  int firstStatus = -1, secondStatus = -1;
  readWhile([&] { return !ended(first, firstStatus) | !ended(second, secondStatus); });
  EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
  EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << secondStatus;
  EXPECT_EQ(unwhole, 0u) << "of " << reads << " reads";
  EXPECT_EQ(whole.count(TempFolder::Read(folder / "take.xml")), 1u);

  // A saver killed once it has replaced the preset a given number of times, so that the kill falls
  // at another point of a save each time.
  for (int kill = 1; kill <= 5; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const pid_t saver = startSaver(10.0f * float(kill), 1000);
    int status = -1;
    changes = 0;
    readWhile([&] { return changes < kill && !ended(saver, status); });
    ::kill(saver, SIGKILL);
    if (status < 0) WaitForForkedTest(saver);
    EXPECT_EQ(whole.count(TempFolder::Read(folder / "take.xml")), 1u);
    EXPECT_EQ(unwhole, 0u);
  }
  // What the killed savers left beside the preset goes at the next save of its name.
  carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
  Send(ZPRESETSAVE);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"take.xml"}));
}

// Saving over a symbolic link used to replace the link with a file and leave the file it named as
// it was; saving over a FIFO or a device replaced it with a file. Now a link is followed to the
// file it names, which is replaced or made, and a FIFO or a device is written in place: each stays
// what it was, and nothing is left beside any of them. What is no file, FIFO or device is refused.
// A file with another name (a hard link) used to be refused ("The file has other names"); now the
// chosen name gets the preset and the other name keeps its earlier bytes.
TEST_F(ZAudioDocumentDialogTest, ASaveFollowsLinksAndWritesAFifoOrADeviceInPlace) {
  const std::string earlier = "<preset name=\"earlier\">\n</preset>\n";
  const std::string preset = PresetText(*document);
  const std::string here = folder / "here", there = folder / "there";
  auto write = [](const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
  auto link = [](const std::string& to, const std::string& at) { ASSERT_EQ(symlink(to.c_str(), at.c_str()), 0) << at; };
  auto fifo = [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0) << at; };
  struct Case {
    const char* what;
    std::function<bool()> make;  // false: this system cannot make it (a device without the right to)
    const char* fifo;                          // the FIFO that receives the preset, or none
    Described inHere, inThere;                 // the two folders afterwards
    std::string alert;
  };
  const Case cases[] = {
      {"a link to a file beside it",
       [&] { link("real.xml", here + "/take.xml"); write(here + "/real.xml", earlier); return true; }, nullptr,
       {{"take.xml", "link to real.xml"}, {"real.xml", preset}}, {}, ""},
      {"a link to a file in another folder",
       [&] { link(there + "/real.xml", here + "/take.xml"); write(there + "/real.xml", earlier); return true; },
       nullptr, {{"take.xml", "link to " + there + "/real.xml"}}, {{"real.xml", preset}}, ""},
      {"a link to a link",
       [&] {
         link("middle.xml", here + "/take.xml");
         link(there + "/real.xml", here + "/middle.xml");
         write(there + "/real.xml", earlier);
         return true;
       },
       nullptr, {{"take.xml", "link to middle.xml"}, {"middle.xml", "link to " + there + "/real.xml"}},
       {{"real.xml", preset}}, ""},
      {"a file with another name",
       [&] {
         write(there + "/real.xml", earlier);
         return ::link((there + "/real.xml").c_str(), (here + "/take.xml").c_str()) == 0;
       },
       nullptr, {{"take.xml", preset}}, {{"real.xml", earlier}}, ""},
      {"a link to no file yet", [&] { link(there + "/new.xml", here + "/take.xml"); return true; }, nullptr,
       {{"take.xml", "link to " + there + "/new.xml"}}, {{"new.xml", preset}}, ""},
      {"a link to a FIFO",
       [&] { link(there + "/pipe", here + "/take.xml"); fifo(there + "/pipe"); return true; }, "pipe",
       {{"take.xml", "link to " + there + "/pipe"}}, {{"pipe", "FIFO"}}, ""},
      {"a FIFO", [&] { fifo(there + "/take.xml"); return true; }, "take.xml", {}, {{"take.xml", "FIFO"}}, ""},
      // A null device of the test's own, never the machine's.
      {"a device",
       [&] { return mknod((there + "/take.xml").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, nullptr,
       {}, {{"take.xml", "device"}}, ""},
      {"a folder", [&] { return mkdir((there + "/take.xml").c_str(), 0755) == 0; }, nullptr, {},
       {{"take.xml", "folder"}}, "A folder has that name."},
      {"links that lead round in a loop",
       [&] { link("a.xml", here + "/take.xml"); link("take.xml", here + "/a.xml"); return true; }, nullptr,
       {{"take.xml", "link to a.xml"}, {"a.xml", "link to take.xml"}}, {}, "The file's symbolic links lead round in a loop."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : {here, there}) {
      std::filesystem::remove_all(f);
      std::filesystem::create_directory(f);
    }
    // The rows whose target is not a link are saved in the other folder itself.
    const bool direct = c.inHere.empty();
    if (!c.make()) continue;
    std::unique_ptr<FifoReader> reader(c.fifo ? new FifoReader(there + "/" + c.fifo) : nullptr);
    carbon::AlertRecorder::Clear();
    const tarvo::test::WalkedFolder saveIn(direct ? there : here);
    carbon::NavScript::Push(carbon::NavAnswer::Save(saveIn.Path(), "take.xml"));
    Send(ZPRESETSAVE);
    if (reader) {
      EXPECT_EQ(reader->Finish(), preset);
    }
    EXPECT_EQ(Alerts(), c.alert.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{"Could not save preset / " + c.alert});
    EXPECT_EQ(Describe(here), c.inHere);
    EXPECT_EQ(Describe(there), c.inThere);
  }
}

// A signal part way through a save used to be taken by the framework, which a plug-in's bundle
// holds: it removed the new file, but its handler outlived the bundle where the host changed the
// signal meanwhile. Now the save takes no signal: whichever signal ends the process, at whichever
// step, SIGKILL too, the preset is the earlier one byte for byte or the new one whole (or there is
// none yet), at most the save's own new file is left beside it, and the next save of that name
// removes that.
TEST_F(ZAudioDocumentDialogTest, ASignalAtAnyStepOfASaveLeavesAWholePresetAndTheNextSaveRemovesWhatItLeft) {
  const std::string earlier = "<preset name=\"earlier\">\n</preset>\n";
  const std::string preset = PresetText(*document);
  using carbon::FileCall;
  struct Case {
    const char* step;  // the file call before which the signal comes
    FileCall call;
    int signal;
    bool newPreset;  // whether the new preset is in place afterwards (else the earlier one, or none)
  };
  const Case cases[] = {
      {"making the new file", FileCall::kReplacementCreate, SIGTERM, false},
      {"opening it", FileCall::kOpenFork, SIGHUP, false},
      {"writing it", FileCall::kWriteFork, SIGKILL, false},
      {"closing it", FileCall::kCloseFork, SIGTERM, false},
      {"flushing it to the disk", FileCall::kReplacementFlush, SIGINT, false},
      {"giving it the earlier file's attributes", FileCall::kReplacementAttributes, SIGKILL, false},
      {"renaming it over the earlier file", FileCall::kReplacementRename, SIGHUP, false},
  };
  for (const bool overAFile : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.step) + (overAFile ? ", over a preset" : ", a new name"));
      std::filesystem::remove(folder / "take.xml");
      if (overAFile) folder.Write("take.xml", earlier);
      const int status = StatusOfForkedTest([&] {
        carbon::FileFaults::Interrupt(c.call, c.signal);
        carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
        Send(ZPRESETSAVE);
      });
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      const std::vector<std::string> left = FolderEntries();
      size_t hidden = 0;
      for (const std::string& name : left) {
        if (name == "take.xml") continue;
        EXPECT_EQ(name.rfind(".take.xml.saving-", 0), 0u) << name;
        ++hidden;
      }
      EXPECT_LE(hidden, 1u);
      if (overAFile || c.newPreset) {
        EXPECT_EQ(TempFolder::Read(folder / "take.xml"), c.newPreset ? preset : earlier);
      } else {
        EXPECT_FALSE(TempFolder::Exists(folder / "take.xml"));
      }
      carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
      Send(ZPRESETSAVE);
      EXPECT_EQ(TempFolder::Read(folder / "take.xml"), preset);
      EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"take.xml"}));
    }
  }
}

// The dispositions a save saw at each of its steps, noted by the host's handler of SIGWINCH.
const int kMostNoted = 8;
SignalDispositions gNoted[kMostNoted];
std::atomic<int> gNotedCount{0};
void NoteDispositions(int) {
  const int at = gNotedCount++;
  if (at < kMostNoted) TakeDispositions(&gNoted[at]);
}
void HostHandler(int) {}

// A save used to take every signal still at its default while a file was being saved, and to give
// it back afterwards: the framework, in a plug-in's bundle, touched its host's signals, and a host
// that changed one meanwhile kept the framework's handler after the bundle was gone. Now a save
// touches none: in a host that handles, ignores or leaves at its default each signal that ends a
// process, every disposition is the host's before the save, at each of its steps, and after it.
TEST_F(ZAudioDocumentDialogTest, ASaveLeavesEverySignalAsTheHostSetItAtEveryStep) {
  using carbon::FileCall;
  const FileCall steps[] = {FileCall::kReplacementCreate, FileCall::kOpenFork,         FileCall::kWriteFork,
                            FileCall::kCloseFork,         FileCall::kReplacementFlush, FileCall::kReplacementAttributes,
                            FileCall::kReplacementRename};
  folder.Write("take.xml", "<preset name=\"earlier\">\n</preset>\n");
  const int status = StatusOfForkedTest([&] {
    SetHostDispositions(HostHandler);
    struct sigaction note {};
    note.sa_handler = NoteDispositions;
    note.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &note, nullptr);
    SignalDispositions before, after;
    TakeDispositions(&before);
    for (const FileCall step : steps) carbon::FileFaults::Interrupt(step, SIGWINCH);
    carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "take.xml"));
    Send(ZPRESETSAVE);
    TakeDispositions(&after);
    std::string fault = Alerts().empty() ? std::string() : "the save failed: " + Alerts()[0];
    if (gNotedCount.load() != int(sizeof steps / sizeof steps[0])) fault += " steps noted: " + std::to_string(gNotedCount.load());
    for (int at = 0; at < std::min(gNotedCount.load(), kMostNoted) && fault.empty(); ++at)
      fault = FirstDifference(before, gNoted[at]);
    if (fault.empty()) fault = FirstDifference(before, after);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      throw std::runtime_error(fault);
    }
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(TempFolder::Read(folder / "take.xml"), PresetText(*document));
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

// The audio manager: its element, the documents it attaches to the signal looper and how, engines
// from the preferences, the fill, and its driver-model and device queries.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "AudioManagerSupport.h"
#include "ZInputBay.h"
#include "ZOutputBay.h"
#include "ZPreferenceManager.h"
#include "ZPrefsDocument.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Shared ownership matters here: the fixture's list and the messages sent to the manager refer to
// the same document object.
typedef boost::shared_ptr<ZAudioDocument> DocumentPtr;
typedef boost::shared_ptr<ZMessage> MessagePtr;

const char* const kNull = nullptr;  // an empty pointer where a name is expected

// Both overloads turn a null pointer into "(none)", so a missing name can be compared and printed
// like any other instead of being dereferenced.
std::string Text(const boost::shared_ptr<ZString>& text) { return text ? text->ToStdString() : "(none)"; }
std::string Text(const char* text) { return text ? text : "(none)"; }

// A network made of one PortBay.
std::string PortNetwork(const std::string& type, int imports, int channels, int exports) {
  // The three counts become attributes of the one bay. Input networks in these tests vary imports
  // and channels, output networks vary exports, and the counts that do not matter to a case are
  // often 0.
  return NetworkXML(type, "<bay name=\"" + type + " bay\" class=\"PortBayClass\" imports=\"" + std::to_string(imports) +
                              "\" channels=\"" + std::to_string(channels) + "\" exports=\"" + std::to_string(exports) +
                              "\">\n</bay>\n");
}

// Which export of `source` feeds each import of `bay`, as "0<-0 1<-1"; an unfed import is left out.
std::string Feeds(ZBay* bay, ZBay* source) {
  // The outer loop runs over the imports, so the text is ordered by import and then by port. An
  // import fed by two ports would appear twice, as "0<-0 0<-1", which lets a comparison of the
  // whole string catch surplus routes as well as absent ones. No route at all gives an empty
  // string. Both pointers are dereferenced unchecked.
  std::string feeds;
  for (int import = 0; import < bay->CountImports(); ++import)
    for (int port = 0; port < source->CountExports(); ++port)
      if (bay->IsRouted(import, source, port))
        feeds += (feeds.empty() ? "" : " ") + std::to_string(import) + "<-" + std::to_string(port);
  return feeds;
}

// A preference document that opens at once.
class OpenPrefs : public ZPrefsDocument {
 public:
  using ZPrefsDocument::ZPrefsDocument;
  // The argument is ignored, so a preference document can be opened without any file on disk.
  bool OpenFile(boost::shared_ptr<ZFile>) override { return true; }
};

// Each test builds its manager with Make, hands it messages or direct calls, and then reads either
// the notes the manager took or the state of its looper.
class ZAudioManagerTest : public AlertFixture {
 protected:
  // With `engine` false the manager has no signal looper, and Looper() must not be called. The
  // returned reference is good only until the next Make, which destroys the manager behind it.
  NotingAudioManager& Make(const std::string& body, bool engine = true) {
    // The old manager goes first. With a single reset(new ...) the new one would be constructed
    // while the old one still existed beside it on the same application.
    manager.reset();
    manager.reset(
        new NotingAudioManager(ParseXML("<audiomanager name=\"audio\">\n" + body + "</audiomanager>\n"), &app));
    if (engine) manager->MakeEngine();
    return *manager;
  }
  // A document made by the document manager `creator`.
  DocumentPtr Document(const std::string& name, const std::string& creator, const std::string& networks = std::string(),
                       const std::string& elements = std::string()) {
    // The name set on the next line is what the manager's document rule is compared with, not the
    // document's own name. Keeping the document in the list lets it live on after the caller's
    // pointer has gone, so routes into its networks stay valid.
    DocumentPtr document = MakeDocument<ZAudioDocument>(app, DocumentXML(name, elements, networks));
    document->SetDocumentManagerName(creator.c_str());
    documents.push_back(document);
    return document;
  }
  ZSignalLooper& Looper() { return *manager->GetSignalLooper(); }

  // Members are destroyed in reverse order: the documents, then the manager, then the application.
  // The application must stay first because the other two are built with it.
  ManagerApp app;
  std::unique_ptr<NotingAudioManager> manager;
  std::vector<DocumentPtr> documents;  // go before the manager's looper
};

// This rule accepts documents whose document manager is called "documents"; the tests that need an
// attachment start from it.
const char* const kFollowDocuments = "<docchange mode=\"change\">\n<doc name=\"documents\">\n</doc>\n</docchange>\n";

// --- the element ---

TEST_F(ZAudioManagerTest, TheDriverModelsAndTheDocumentRuleComeFromTheElement) {
  // An element without driver models yields the single model "Silent". Otherwise the first model
  // listed is the current one, even when it has no name. The mode must be exactly "change", since
  // "Change" leaves following off. Document types are kept under "fixed" too, are taken from
  // children with other tags such as `any`, and come from the first docchange element alone.
  struct Case {
    const char* body;
    std::vector<const char*> models;
    const char* current;
    bool docChange;
    std::vector<const char*> docTypes;
  } cases[] = {
      {"", {"Silent"}, "Silent", false, {}},
      {"<drivermodel name=\"A\">\n</drivermodel>\n<drivermodel name=\"B\">\n</drivermodel>\n",
       {"A", "B"},
       "A",
       false,
       {}},
      {"<drivermodel>\n</drivermodel>\n<drivermodel name=\"B\">\n</drivermodel>\n", {kNull, "B"}, kNull, false, {}},
      {"<docchange mode=\"change\">\n<doc name=\"documents\">\n</doc>\n<any name=\"more\">\n</any>\n</docchange>\n",
       {"Silent"},
       "Silent",
       true,
       {"documents", "more"}},
      {"<docchange mode=\"fixed\">\n<doc name=\"documents\">\n</doc>\n</docchange>\n",
       {"Silent"},
       "Silent",
       false,
       {"documents"}},
      {"<docchange mode=\"Change\">\n</docchange>\n", {"Silent"}, "Silent", false, {}},
      {"<docchange mode=\"change\">\n<doc>\n</doc>\n</docchange>\n<docchange mode=\"fixed\">\n<doc "
       "name=\"x\">\n</doc>\n"
       "</docchange>\n",
       {"Silent"},
       "Silent",
       true,
       {kNull}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // No engine is made, which shows that all these answers come from the element by itself.
    NotingAudioManager& audio = Make(c.body, false);
    EXPECT_STREQ(audio.GetName(), "audio");
    EXPECT_FALSE(audio.GetSignalLooper()) << "no engine before CreateEngine";
    ASSERT_EQ(audio.CountDriverModels(), int(c.models.size()));
    // Text is applied to both sides so that a nameless model, expected as kNull, compares as
    // "(none)".
    for (size_t i = 0; i < c.models.size(); ++i) EXPECT_EQ(Text(audio.GetDriverModel(int(i))), Text(c.models[i])) << i;
    EXPECT_EQ(Text(audio.GetCurrentDriverModel()), Text(c.current));
    EXPECT_EQ(audio.IsDocChangeEnabled(), c.docChange);
    ASSERT_EQ(audio.GetDocTypeCount(), int(c.docTypes.size()));
    for (size_t i = 0; i < c.docTypes.size(); ++i) {
      boost::shared_ptr<ZString> name;
      // The result says that an entry exists at the index, not that it has a name: for a doc
      // element without a name it is still true while the string stays null.
      EXPECT_TRUE(audio.GetDocType(name, int(i)));
      EXPECT_EQ(Text(name), Text(c.docTypes[i])) << i;
    }
  }
}

// --- documents ---

TEST_F(ZAudioManagerTest, ADocumentIsAttachedOnlyWhenTheRuleFollowsChangesAndNamesItsDocumentManager) {
  // Names are compared with their case, so "Documents" does not match "documents". Every matching
  // entry attaches the document once, which is why a rule listing the same name twice notes
  // "changed Voice" twice. An entry without a name matches nothing here.
  struct Case {
    const char* rule;
    bool changed;  // "ZDOCUMENTCHANGED", else "ZDOCUMENTNEW"
    std::vector<std::string> attached;
  } cases[] = {
      {"", false, {}},
      {"<docchange mode=\"fixed\">\n<doc name=\"documents\">\n</doc>\n</docchange>\n", false, {}},
      {kFollowDocuments, false, {"new Voice"}},
      {kFollowDocuments, true, {"changed Voice"}},
      {"<docchange mode=\"change\">\n<doc name=\"others\">\n</doc>\n<doc name=\"Documents\">\n</doc>\n</docchange>\n",
       true,
       {}},
      {"<docchange mode=\"change\">\n<doc name=\"documents\">\n</doc>\n<doc "
       "name=\"documents\">\n</doc>\n</docchange>\n",
       true,
       {"changed Voice", "changed Voice"}},
      {"<docchange mode=\"change\">\n</docchange>\n", false, {}},
      {"<docchange mode=\"change\">\n<doc>\n</doc>\n</docchange>\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + (c.changed ? " changed" : " new"));
    // A new manager for each case starts with empty notes, so the comparison below sees this
    // case's attachments only.
    Make(c.rule);
    manager->HandleZMessage(DocumentMessage(c.changed, Document("Voice", "documents")));
    EXPECT_EQ(manager->notes, c.attached);
  }
}

// A new-document message without its item used to raise "Couldn't find Document in message";
// callers match the one text the audio manager gives for either message.
TEST_F(ZAudioManagerTest, ADocumentMessageWithoutItsDocumentRaisesWhateverTheRule) {
  // The empty rule would attach nothing anyway, yet the message must still raise: the lookup of
  // the document cannot depend on the rule.
  for (const char* rule : {"", kFollowDocuments}) {
    Make(rule);
    EXPECT_EQ(Raised([&] { manager->HandleZMessage(MessagePtr(new ZMessage(ZDOCUMENTNEW))); }),
              "-1 Couldn't find NewDocument in message");
    EXPECT_EQ(Raised([&] { manager->HandleZMessage(MessagePtr(new ZMessage(ZDOCUMENTCHANGED))); }),
              "-1 Couldn't find NewDocument in message");
    // The exception has to come before any attachment is noted.
    EXPECT_TRUE(manager->notes.empty());
  }
}

// Attaching once took any document as an audio document and used the looper and the format
// without looking; a document that is none, has no format, or comes before the engine is now
// passed over and the looper keeps the document it had.
TEST_F(ZAudioManagerTest, AnAttachmentSetsTheRateAndReplacesTheOutputRoutesAndSkipsWhatCannotBeAttached) {
  Make(kFollowDocuments);
  DocumentPtr first = Document("First", "documents", PortNetwork("input", 2, 2, 2) + PortNetwork("output", 2, 2, 2));
  boost::shared_ptr<ZElement> formatElement;
  ASSERT_TRUE(first->FindElement(ZString("audioformat"), formatElement));
  // 48000 is chosen to differ from the 44100 that the second document brings without a format
  // value, so the looper's rate tells which document was attached last.
  boost::shared_ptr<ZMessage> rate(new ZMessage(0));
  rate->AddItem("Framerate", int32_t(48000));
  rate->AddItem("Numchannels", int32_t(2));
  rate->AddItem("Framecount", int64_t(0));
  formatElement->SetValue(rate, true);
  manager->HandleZMessage(DocumentMessage(false, first));
  EXPECT_EQ(Looper().GetSampleRate(), 48000.0f);
  // After the attachment no output is waiting to be read and the input has room for exactly one
  // block.
  EXPECT_EQ(Looper().GetOutputFramesReadable(0), 0u);
  EXPECT_EQ(Looper().GetInputFramesWritable(0), Looper().GetBlockFrames()) << "the driver was configured: FIFOs exist";
  // The bay belongs to this manager's looper and stays the same object through the attachments
  // below, so its routes can be compared before and after.
  ZOutputBay* out = Looper().GetOutputBay();
  EXPECT_EQ(Feeds(out, first->GetOutputNetwork().get()), "0<-0 1<-1");

  // Neither a plain document nor an audio document whose format element is gone is attached.
  boost::shared_ptr<ZDocument> plain(new ZDocument(ParseXML(DocumentXML("Plain")), &app));
  // With this name the document passes the rule, so the refusal has to come from the attachment
  // itself.
  plain->SetDocumentManagerName("documents");
  manager->HandleZMessage(DocumentMessage(true, plain));
  // Its single export would have given the output bay "0<-0 1<-0", so a wrongly made attachment
  // would show in the routes.
  DocumentPtr formatless = Document("Formatless", "documents", PortNetwork("output", 0, 0, 1));
  boost::shared_ptr<ZElement> gone;
  ASSERT_TRUE(formatless->FindElement(ZString("audioformat"), gone));
  // Once renamed, the element is no longer found as "audioformat", which stands in for a document
  // without a format.
  gone->SetName("renamed");
  manager->HandleZMessage(DocumentMessage(true, formatless));
  // Rate and routes are both checked, because a document refused halfway could have changed one of
  // them and not the other.
  EXPECT_EQ(Looper().GetSampleRate(), 48000.0f);
  EXPECT_EQ(Feeds(out, first->GetOutputNetwork().get()), "0<-0 1<-1");
  EXPECT_EQ(Feeds(out, formatless->GetOutputNetwork().get()), "");

  // The next document replaces the output routes; the routes into the first input network stay.
  DocumentPtr second = Document("Second", "documents", PortNetwork("output", 0, 0, 1));
  // This document has one export and no input network: the single port feeds both output channels,
  // and nothing takes the place of the first document's input routes.
  manager->HandleZMessage(DocumentMessage(true, second));
  EXPECT_EQ(Looper().GetSampleRate(), 44100.0f);
  EXPECT_EQ(Feeds(out, first->GetOutputNetwork().get()), "");
  EXPECT_EQ(Feeds(out, second->GetOutputNetwork().get()), "0<-0 1<-0");
  EXPECT_EQ(Feeds(first->GetInputNetwork().get(), Looper().GetInputBay()), "0<-0 1<-1");

  // Make destroys the previous manager, so `out` is not used from here on. `second` stays valid
  // because the fixture's list holds it.
  NotingAudioManager& engineless = Make(kFollowDocuments, false);
  // The direct call goes round the message and the rule, leaving the absent looper as the only
  // reason to do nothing.
  engineless.AttachDocument(second.get());
  EXPECT_FALSE(engineless.GetSignalLooper());
}

TEST_F(ZAudioManagerTest, OneChannelTakesTheFirstPortOnBothSidesAndOnlyPortsThatExistAreRouted) {
  // With `input` set, the looper's input bay feeds the network; otherwise the network feeds the
  // looper's output bay. For input the channel count decides: two imports with one channel both
  // take port 0, "0<-0 1<-0", while two channels give "0<-0 1<-1". For output the number of
  // exports decides in the same way, and no exports means no routes.
  struct Case {
    const char* name;
    std::string network;
    bool input;
    const char* feeds;
  } cases[] = {
      {"mono input network on two imports", PortNetwork("input", 2, 1, 0), true, "0<-0 1<-0"},
      {"stereo input network", PortNetwork("input", 2, 2, 0), true, "0<-0 1<-1"},
      {"mono input network on one import", PortNetwork("input", 1, 1, 0), true, "0<-0"},
      {"mono output network", PortNetwork("output", 0, 0, 1), false, "0<-0 1<-0"},
      {"stereo output network", PortNetwork("output", 0, 0, 2), false, "0<-0 1<-1"},
      {"output network without exports", PortNetwork("output", 0, 0, 0), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(kFollowDocuments);
    DocumentPtr document = Document("Voice", "documents", c.network);
    // Routing to an import or port that does not exist must be skipped quietly, so the cases with
    // too few of them have to come through without an exception.
    EXPECT_EQ(Raised([&] { manager->HandleZMessage(DocumentMessage(false, document)); }), "no exception");
    if (c.input)
      EXPECT_EQ(Feeds(document->GetInputNetwork().get(), Looper().GetInputBay()), c.feeds);
    else
      EXPECT_EQ(Feeds(Looper().GetOutputBay(), document->GetOutputNetwork().get()), c.feeds);
  }
}

// --- engines from the preferences ---

TEST_F(ZAudioManagerTest, PreferencesMakeANewEngineOnlyWhenAllNineValuesAreThere) {
  // The document type declared further down names this class, so it has to be registered before a
  // preference document is requested.
  app.GetClassRegistry()->Register("OpenPrefsClass", new ZStandardCreator<OpenPrefs>(&app));
  app.AddCommandList(ParseXML("<commandlist>\n</commandlist>\n"));
  Make("");
  const MessagePtr changed(new ZMessage(ZPREFSCHANGED));
  // A missing preference manager is an error that reaches the sender of the message, unlike a
  // missing document or value, which is passed over in silence.
  EXPECT_EQ(Raised([&] { manager->HandleZMessage(changed); }),
            "-1 Unable to return ZPreferenceManager because it doesn't exist.");

  app.AddPreferenceManager(
      ParseXML("<preferencemanager name=\"prefs\">\n<documentmanager name=\"Preferences\" type=\"sdi\">\n"
               "<documenttypes>\n<doctype name=\"Audio\" class=\"OpenPrefsClass\">\n</doctype>\n"
               "</documenttypes>\n</documentmanager>\n</preferencemanager>\n"));
  manager->HandleZMessage(changed);
  EXPECT_TRUE(manager->notes.empty()) << "no preference document";

  // The "filename" item carries the name of the document type, "Audio", and handling the message
  // gives the preference manager its document.
  MessagePtr request(new ZMessage(ZDOCUMENTNEW));
  request->AddItem("filename", boost::shared_ptr<ZString>(new ZString("Audio")));
  app.GetPreferenceManager()->HandleZMessage(request);
  auto* prefs = dynamic_cast<ZPrefsDocument*>(app.GetPreferenceManager()->GetPreferenceDocument().get());
  ASSERT_NE(prefs, nullptr);
  // This is a reference into the live document, so values added later are seen by the next
  // ZPREFSCHANGED without any further step.
  ZDictionary& values = prefs->GetPreferences();
  // Eight of the nine values go in first. The sample rates are floats and the counts and depths
  // int32_t. Input and output differ in every value, so swapped arguments would show in the engine
  // note.
  values.AddItem("AudioDriverModel", boost::shared_ptr<ZString>(new ZString("CoreAudio")));
  values.AddItem("AudioInputDevice", boost::shared_ptr<ZString>(new ZString("Mic")));
  values.AddItem("AudioOutputDevice", boost::shared_ptr<ZString>(new ZString("Speakers")));
  values.AddItem("AudioInputSampleRate", 48000.0f);
  values.AddItem("AudioInputChannelCount", int32_t(1));
  values.AddItem("AudioOutputSampleRate", 96000.0f);
  values.AddItem("AudioOutputChannelCount", int32_t(2));
  values.AddItem("AudioOutputBitDepth", int32_t(24));
  manager->HandleZMessage(changed);
  EXPECT_TRUE(manager->notes.empty()) << "AudioInputBitDepth is missing";

  // The ninth value completes the set. A single note afterwards also proves that the earlier
  // messages made no engine.
  values.AddItem("AudioInputBitDepth", int32_t(16));
  manager->HandleZMessage(changed);
  EXPECT_EQ(manager->notes, (std::vector<std::string>{"engine CoreAudio Mic Speakers 48000/1/16 96000/2/24"}));
}

// --- the fill ---

TEST_F(ZAudioManagerTest, TheFillStartsAndStopsOnTheLooperAndTheManagerStopsItWhenItGoes) {
  // Starting and stopping must be harmless on a manager that has no looper yet.
  NotingAudioManager& engineless = Make("", false);
  engineless.StartAudio();  // no looper: nothing
  engineless.StopFill();

  Make("");
  // These two pointers keep the looper and its driver alive after the manager has gone, which the
  // last check needs.
  boost::shared_ptr<ZSignalLooper> looper = manager->GetSignalLooper();
  boost::shared_ptr<ZSignalDriver> driver = looper->GetDriver();
  ASSERT_EQ(driver, manager->GetDriver());
  manager->StartAudio();
  EXPECT_TRUE(driver->IsRunning());
  manager->StopFill();  // as the application asks while it closes its documents
  EXPECT_TRUE(driver->IsStopped());
  // StartFill and StopAudio have the same effect on the driver as StartAudio and StopFill, so the
  // pairs can be mixed.
  manager->StartFill();
  EXPECT_TRUE(driver->IsRunning());
  manager->StopAudio();
  EXPECT_TRUE(driver->IsStopped());

  // The fill is started again so that the stop seen after the reset can only come from the
  // manager's destruction.
  manager->StartAudio();
  manager.reset();
  EXPECT_TRUE(driver->IsStopped()) << "the looper outlives the manager with its fill stopped";
}

// --- driver models and devices ---

TEST_F(ZAudioManagerTest, DevicesAreTheManagersOwnDriversAndTheEmptyRegistryNamesNoModel) {
  Make("<drivermodel name=\"Silent\">\n</drivermodel>\n");
  // The two descriptions carry different sample rates, so a format lookup that picked the wrong
  // device would be noticed.
  boost::shared_ptr<DeviceDescription> a(new DeviceDescription), b(new DeviceDescription);
  a->sampleRates.PushBack(8000.0f);
  b->sampleRates.PushBack(44100.0f);
  b->channelCounts.PushBack(2);
  b->bitDepths.PushBack(24);
  // "B" is added before "A" but the names are expected as A, B, so the order of adding is not what
  // counts. "Out" is added as an output device and must not turn up among the inputs.
  manager->Devices()->AddDevice(true, "B", b);
  manager->Devices()->AddDevice(true, "A", a);
  manager->Devices()->AddDevice(false, "Out", a);

  ZAudioManager::NameList names;
  // An entry already in the list shows that GetDeviceNames appends and does not clear what the
  // caller passes in.
  names.PushBack(boost::shared_ptr<ZString>(new ZString("kept")));
  // A null model asks the manager's own driver. The next call names a model and adds nothing, so
  // the total is 3: "kept", "A" and "B".
  manager->GetDeviceNames(true, boost::shared_ptr<ZString>(), names);
  manager->GetDeviceNames(true, boost::shared_ptr<ZString>(new ZString("Silent")), names);  // not in the registry
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(Text(names.GetAt(0)), "kept");
  EXPECT_EQ(Text(names.GetAt(1)), "A");
  EXPECT_EQ(Text(names.GetAt(2)), "B");

  // Only a null model with the exact device name finds formats. "b" fails on its case, a null
  // device finds nothing, and naming the model "Silent" fails although the manager's own driver
  // does have a device "B".
  struct Case {
    const char* model;
    const char* device;
    std::vector<float> rates;
  } cases[] = {
      {nullptr, "B", {44100.0f}}, {nullptr, "b", {-1.0f}}, {nullptr, nullptr, {-1.0f}}, {"Silent", "B", {-1.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.device));
    ZLockedVector<float> rates;
    ZLockedVector<int32_t> channels, bits;
    // A successful lookup replaces this value: for "B" the list holds 44100 alone. That differs
    // from GetDeviceNames, which adds to its list.
    rates.PushBack(-1.0f);  // what a lookup that finds nothing leaves
    manager->GetDeviceFormats(
        true, c.model ? boost::shared_ptr<ZString>(new ZString(c.model)) : boost::shared_ptr<ZString>(),
        c.device ? boost::shared_ptr<ZString>(new ZString(c.device)) : boost::shared_ptr<ZString>(), rates, channels,
        bits);
    ASSERT_EQ(rates.Count(), int(c.rates.size()));
    EXPECT_EQ(rates.GetAt(0), c.rates[0]);
  }
  // With an empty registry even index 0 is out of range, and the result is null rather than an
  // exception.
  for (int index : {-1, 0, 3}) EXPECT_FALSE(manager->GetDriverModelName(index)) << index;
}

}  // namespace

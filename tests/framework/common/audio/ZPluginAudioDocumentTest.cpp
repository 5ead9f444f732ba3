#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDocumentSupport.h"
#include "FixtureSupport.h"
#include "carbon/AlertRecorder.h"
#include "carbon/FileFaults.h"
#include "carbon/NavScript.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;

std::string PluginGainPreset(const char* version, float gain) {
  return std::string("<preset name=\"P\" class=\"ZAudioDocumentClass\" version=\"") + version +
         "\">\n<document name=\"P\" class=\"ZAudioDocumentClass\">\n<networks>\n</networks>\n<elements>\n" +
         FloatXML("gain", gain) + "</elements>\n</document>\n</preset>\n";
}

class ZPluginAudioDocumentTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    carbon::NavScript::Clear();
    document = MakeDocument<PluginDocument>(app, DocumentXML("D", FloatXML("gain", 1.0f)));
    document->FindElement(ZString("gain"), gain);
  }
  void TearDown() override {
    carbon::NavScript::Clear();
    carbon::FileFaults::Clear();
    AlertFixture::TearDown();
  }
  void Send(int32_t what) { document->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(what))); }
  static std::vector<std::string> Alerts() {
    std::vector<std::string> shown;
    for (const carbon::RecordedAlert& a : carbon::AlertRecorder::Alerts()) shown.push_back(a.message + " / " + a.explanation);
    return shown;
  }

  AudioDocumentApp app;
  TempFolder folder;
  tarvo::test::WalkedFolder walked{folder.Path()};  // as the save dialog answers the folder
  boost::shared_ptr<PluginDocument> document;
  ElementPtr gain;
};

TEST_F(ZPluginAudioDocumentTest, ItIsAPluginAudioDocumentThatMayBeClosed) {
  const std::pair<const char*, bool> rows[] = {
      {"ZPluginAudioDocumentClass", true}, {"ZAudioDocumentClass", true},
      {"ZDocumentClass", true},            {"ZHandlerClass", true},
      {"ZObject", true},                   {"ZElementClass", false},
      {"ZPluginAudioDocument", false},     {"ZPluginPresetsAudioDocumentDocumentClass", false}};
  for (const auto& row : rows) EXPECT_EQ(document->IsKindOf(row.first), row.second) << row.first;
  EXPECT_TRUE(document->CanClose());
  EXPECT_FALSE(app.GetClassRegistry()->IsRegistered("ZPluginAudioDocumentClass"));
}

TEST_F(ZPluginAudioDocumentTest, ASavedFileHoldsExactlyThePresetAndLoadsBackWithoutAnyAlert) {
  gain->SetZFloat(-4.0f, true);
  carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), "mine.xml"));
  Send(ZPRESETSAVE);
  const std::string saved = TempFolder::Read(folder / "mine.xml");
  EXPECT_EQ(saved, PresetText(*document));
  EXPECT_EQ(saved.find("<?xml"), std::string::npos);

  gain->SetZFloat(0.0f, true);
  carbon::NavScript::Push(carbon::NavAnswer::Choose({folder / "mine.xml"}));
  Send(ZPRESETLOAD);
  EXPECT_EQ(gain->GetZFloat(), -4.0f);
  EXPECT_TRUE(Alerts().empty());

  const std::vector<carbon::NavRecord> runs = carbon::NavScript::Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].title, "Save Preset");
  EXPECT_EQ(runs[0].formats, (std::vector<std::string>{"Tarvo Plug-In Preset"}));
  EXPECT_EQ(runs[0].parentWindow, nullptr);
}

// The file's `preset` is handed over itself, so its version is not tested. A file without one, an
// empty file and a truncated one are refused whole; the version test and the first of two
// presets are as they stand.
TEST_F(ZPluginAudioDocumentTest, LoadingAppliesTheFilesFirstPresetOrRefusesTheFileWhole) {
  struct Case {
    const char* what;
    std::string content;
    float gain;
    bool invalid;
  };
  const Case cases[] = {
      {"another version", PluginGainPreset("7.5", 5.0f), 5.0f, false},
      {"two presets", PluginGainPreset("1.0", 6.0f) + PluginGainPreset("1.0", 7.0f), 6.0f, false},
      {"no preset", "<elements>\n" + FloatXML("gain", 8.0f) + "</elements>\n", 1.0f, true},
      {"an empty file", "", 1.0f, true},
      {"a truncated preset", ReadFixture("preset_truncated.xml"), 1.0f, true},
      {"a preset cut in its closing tag",
       PluginGainPreset("1.0", 9.0f).substr(0, PluginGainPreset("1.0", 9.0f).size() - 3), 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    carbon::AlertRecorder::Clear();
    gain->SetZFloat(1.0f, true);
    carbon::NavScript::Push(carbon::NavAnswer::Choose({folder.Write("load.xml", c.content)}));
    Send(ZPRESETLOAD);
    EXPECT_EQ(gain->GetZFloat(), c.gain);
    EXPECT_EQ(Alerts(), c.invalid ? std::vector<std::string>{"Invalid File / Invalid Preset File."}
                                  : std::vector<std::string>{});
  }
}

// A failing save used to leave its exception to whoever drove the queue, after writing into the
// chosen file directly; then it emptied an earlier preset of that name on a full disk; then it
// did not say the disk was full. Now the reason is shown, an earlier preset stays byte for byte
// and a new name makes no file.
TEST_F(ZPluginAudioDocumentTest, AFailedSaveShowsWhyAndLeavesThePresetThatWasThere) {
  const std::string earlier = PluginGainPreset("1.0", 2.0f);
  folder.Write("kept.xml", earlier);
  for (const char* name : {"kept.xml", "new.xml"}) {
    SCOPED_TRACE(name);
    carbon::AlertRecorder::Clear();
    carbon::FileFaults::Arm(carbon::FileCall::kWriteFork, dskFulErr);
    carbon::NavScript::Push(carbon::NavAnswer::Save(walked.Path(), name));
    Send(ZPRESETSAVE);
    EXPECT_EQ(Alerts(),
              std::vector<std::string>{"Could not save preset / Error writing data to file: the disk is full."});
  }
  EXPECT_EQ(TempFolder::Read(folder / "kept.xml"), earlier);
  EXPECT_FALSE(TempFolder::Exists(folder / "new.xml"));
}

TEST_F(ZPluginAudioDocumentTest, CancelledDialogsDoNothingAndOtherMessagesAreTheAudioDocuments) {
  carbon::NavScript::Push(carbon::NavAnswer::Cancel());
  Send(ZPRESETSAVE);
  carbon::NavScript::Push(carbon::NavAnswer::Cancel());
  Send(ZPRESETLOAD);
  EXPECT_EQ(gain->GetZFloat(), 1.0f);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_FALSE(TempFolder::Exists(folder / "Save File.xml"));
  EXPECT_EQ(Raised([&] { Send(ZDOCUMENTCHANGED); }), "-1 Couldn't find NewDocument in msg");
}

}  // namespace

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelEditorUser.h"
#include "CantorelInstances.h"
#include "ZXMLDocument.h"
#include "carbon/AlertRecorder.h"
#include "protools/host/PlugInInstance.h"

using namespace tarvo::protools;
using namespace tarvo::test;
using carbon::AlertRecorder;

namespace {

class CTemplateProcessChunkTest : public CantorelInstanceTest {};

TEST_F(CTemplateProcessChunkTest, TheSettingsChunkIsTheHostsHeaderThenThePresetTextWithoutATerminatingZero) {
  int32_t size = 0;
  ASSERT_EQ(instance->GetChunkSize(kSettingsChunk, &size), kDAENoErr);
  const std::vector<uint8_t> chunk = SettingsChunk(*instance);
  ASSERT_EQ(chunk.size(), size_t(size));
  int32_t sizeWord = 0;
  std::memcpy(&sizeWord, chunk.data(), sizeof sizeWord);
  EXPECT_EQ(sizeWord, size);
  const std::string text(chunk.begin() + kChunkHeaderSize, chunk.end());
  EXPECT_EQ(text.size() + kChunkHeaderSize, size_t(size));
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.rfind("<preset name=\"", 0), 0u);
  EXPECT_NE(text.find("class=\"ZAudioDocumentClass\" version=\"1.0\">"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 10), "</preset>\n");

  std::vector<ChunkInfo> chunks;
  ASSERT_EQ(instance->GetChunks(&chunks), kDAENoErr);
  auto settings = std::find_if(chunks.begin(), chunks.end(), [](const ChunkInfo& c) { return c.id == kSettingsChunk; });
  ASSERT_NE(settings, chunks.end());
  EXPECT_EQ(settings->name, "Complete Plugins Settings");
  EXPECT_EQ(settings->registration, -152);
}

// What the host saved with its session brings every archivable element back, published or not,
// and the host controls follow at the next tick.
TEST_F(CTemplateProcessChunkTest, RestoringAChunkBringsBackEveryArchivableElement) {
  const std::vector<uint8_t> saved = SettingsChunk(*instance);
  SetControl(*instance, "Key", 7);
  SetControl(*instance, "Correct Pitch", 1);
  SetControl(*instance, "Pitch Correcton Time", 120);
  SetControl(*instance, "Pitch Transposition", 3);
  {
    // Elements only the editor edits: the detune slider, the MIDI scale button, the tuning popup.
    CantorelEditorUser user(*instance);
    ASSERT_TRUE(user.IsOpen());
    user.Click(kDetuneTrack);
    user.Click(kAcceptMIDI);
    user.Choose(kTuningMenu, 4);
  }
  Tick();
  const std::string edited = SettingsText(*instance);
  const std::string savedText(saved.begin() + kChunkHeaderSize, saved.end());
  for (const char* element : {"name=\"detune\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"0\"",
                              "name=\"AcceptMIDI\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"0\"",
                              "name=\"intonation\" class=\"ZElementClass\" type=\"ZDISCRETE\" int32value=\"0\""}) {
    EXPECT_NE(savedText.find(element), std::string::npos) << element;
    EXPECT_EQ(edited.find(element), std::string::npos) << element << " was edited";
  }
  ASSERT_NE(SettingsChunk(*instance), saved);

  ASSERT_EQ(instance->SetChunk(kSettingsChunk, saved), kDAENoErr);
  Tick();
  EXPECT_EQ(SettingsChunk(*instance), saved);
  EXPECT_EQ(ControlNative(*instance, "Key"), 3.0);
  EXPECT_EQ(ControlNative(*instance, "Correct Pitch"), 0.0);
  EXPECT_NEAR(ControlNative(*instance, "Pitch Correcton Time"), 50.0, 1e-5);
  EXPECT_EQ(ControlNative(*instance, "Pitch Transposition"), 12.0);
  EXPECT_TRUE(AlertRecorder::Alerts().empty());
}

// A chunk without text is refused without a word; a text that is no whole preset is refused with
// one report. Neither changes the state.
TEST_F(CTemplateProcessChunkTest, AChunkWithoutAWholePresetIsRefusedWith7083AndChangesNothing) {
  SetControl(*instance, "Key", 5);
  Tick();
  const std::vector<uint8_t> before = SettingsChunk(*instance);
  const std::string text(before.begin() + kChunkHeaderSize, before.end());
  const struct {
    std::string text;
    size_t reports;
  } cases[] = {
      {"", 0},
      {text.substr(0, text.size() / 2), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    AlertRecorder::Clear();
    EXPECT_EQ(instance->SetChunk(kSettingsChunk, SettingsChunkOf(before, c.text)), kDAEErr_BadChunk);
    Tick();
    EXPECT_EQ(AlertRecorder::Alerts().size(), c.reports);
    EXPECT_EQ(SettingsChunk(*instance), before);
    EXPECT_EQ(ControlNative(*instance, "Key"), 5.0);
  }
}

// Mended: a comment holding a '>' in a stored element used to load as an element named "!--",
// which every chunk written afterwards carried as "<!-->", so that the session never loaded again
// and came up at its defaults. The comment is now passed over and what the plug-in writes loads.
TEST_F(CTemplateProcessChunkTest, ACommentHoldingAGreaterThanLoadsAndWhatIsWrittenThenLoadsAgain) {
  SetControl(*instance, "Key", 7);
  Tick();
  const std::vector<uint8_t> before = SettingsChunk(*instance);
  std::string text(before.begin() + kChunkHeaderSize, before.end());
  const size_t scales = text.find("<element name=\"CustomScaleNames\"");
  ASSERT_NE(scales, std::string::npos);
  text.insert(text.find(">\n", scales) + 2, "<!-- a > b -->\n<!-- <discrete name=\"x\"> -->\n");

  ASSERT_EQ(instance->SetChunk(kSettingsChunk, SettingsChunkOf(before, text)), kDAENoErr);
  Tick();
  const std::vector<uint8_t> written = SettingsChunk(*instance);
  EXPECT_EQ(written, before);
  ASSERT_EQ(instance->SetChunk(kSettingsChunk, written), kDAENoErr);
  Tick();
  EXPECT_EQ(SettingsChunk(*instance), before);
  EXPECT_EQ(ControlNative(*instance, "Key"), 7.0);
  EXPECT_TRUE(AlertRecorder::Alerts().empty());
}

// Texts that cost a reader time out of proportion: one over the size limit is refused before it
// is read, one flooded with '<' is read in one pass and refused as incomplete. Neither changes
// the state; a text of the limit's size still loads.
TEST_F(CTemplateProcessChunkTest, OversizedAndFloodedChunksAreRefusedAndChangeNothing) {
  SetControl(*instance, "Key", 5);
  Tick();
  const std::vector<uint8_t> before = SettingsChunk(*instance);
  const std::string text(before.begin() + kChunkHeaderSize, before.end());
  const size_t limit = size_t(tarvo::ZXMLDocument::kMaxOutsideText);
  const struct {
    std::string text;
    int32_t status;
  } rows[] = {
      {text + std::string(limit - text.size(), ' '), kDAENoErr},
      {text + std::string(limit + 1 - text.size(), ' '), kDAEErr_BadChunk},
      {"<preset>" + std::string(160000, '<'), kDAEErr_BadChunk},
      {"<preset>" + std::string(limit - 8, '<'), kDAEErr_BadChunk},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.size());
    EXPECT_EQ(instance->SetChunk(kSettingsChunk, SettingsChunkOf(before, row.text)), row.status);
    Tick();
    EXPECT_EQ(SettingsChunk(*instance), before);
    EXPECT_EQ(ControlNative(*instance, "Key"), 5.0);
  }
  const auto& alerts = AlertRecorder::Alerts();
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_NE(alerts[0].explanation.find("The settings chunk is too large"), std::string::npos) << alerts[0].explanation;
}

// Besides its own chunk an instance has the kit's: the controls, and for the real-time types the
// MIDI connections.
TEST_F(CTemplateProcessChunkTest, TheKitAnswersForItsOwnChunks) {
  for (const char* type : {"psRT", "pmAS"}) {
    SCOPED_TRACE(type);
    auto other = NewCantorel(*bundle, type);
    ASSERT_TRUE(other);
    std::vector<ChunkInfo> chunks;
    ASSERT_EQ(other->GetChunks(&chunks), kDAENoErr);
    std::vector<uint32_t> ids;
    for (const ChunkInfo& c : chunks) ids.push_back(c.id);
    std::sort(ids.begin(), ids.end());
    std::vector<uint32_t> expected = {'ctls', 'xmlC'};
    if (other->Type().kind == kDAEKind_RTAS) expected.push_back('midi');
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    for (uint32_t id : ids) {
      std::vector<uint8_t> chunk;
      ASSERT_EQ(other->GetChunk(id, &chunk), kDAENoErr) << FourCCString(id);
      EXPECT_EQ(other->SetChunk(id, chunk), kDAENoErr) << FourCCString(id);
    }
  }
}

}  // namespace

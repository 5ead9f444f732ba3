#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelInstances.h"
#include "carbon/Alerts.h"
#include "protools/host/PlugInInstance.h"

using namespace tarvo::protools;
using namespace tarvo::test;
using carbon::AlertRecorder;

namespace {

class CTemplateProcessChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AlertRecorder::Clear();
    ASSERT_TRUE(instance);
  }
  void TearDown() override { AlertRecorder::Clear(); }

  std::shared_ptr<PlugInBundle> bundle = LoadCantorel();
  std::unique_ptr<PlugInInstance> instance = NewCantorel(*bundle, "psRT");
};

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
  ASSERT_EQ(instance->SetEditorValue("detune", 10), kDAENoErr);
  ASSERT_EQ(instance->SetEditorValue("AcceptMIDI", 1), kDAENoErr);
  ASSERT_EQ(instance->SetEditorValue("intonation", 4), kDAENoErr);
  Tick();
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

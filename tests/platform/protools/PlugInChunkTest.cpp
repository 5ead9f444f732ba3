/*
 * Exercises saving and restoring an instance's state as chunks: a 56-byte header, led by a size
 * word, then the plug-in's data. The tests take a chunk from a TestFaulty instance, change its
 * bytes or the instance's controls, and hand it back. The control values then show whether the
 * plug-in loaded it, so each test first sets them to something the chunk does not hold.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "TestBundles.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

// Copies the bytes because `at` need not be aligned for an int32_t. Nothing checks the range: the
// chunk must hold at least `at` + 4 bytes.
int32_t Word(const std::vector<uint8_t>& chunk, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, chunk.data() + at, 4);
  return value;
}

void SetWord(std::vector<uint8_t>* chunk, size_t at, int32_t value) { std::memcpy(chunk->data() + at, &value, 4); }

class PlugInChunkTest : public ::testing::Test {
 protected:
  // Uses EXPECT because gtest's ASSERT macros return without a value, which a function returning
  // int32_t cannot do.
  int32_t Value(int32_t control) {
    int32_t value = 0;
    EXPECT_EQ(instance->GetControlValue(control, &value), kDAENoErr);
    return value;
  }

  std::shared_ptr<PlugInBundle> bundle = LoadTestBundle("TestFaulty");
  std::unique_ptr<PlugInInstance> instance = NewInitializedInstance(*bundle, "tsRT");
  const uint32_t settings = FourCC("tgst");
};

TEST_F(PlugInChunkTest, AnInstanceListsTheLibrarysChunksAndItsOwn) {
  std::vector<ChunkInfo> chunks;
  ASSERT_EQ(instance->GetChunks(&chunks), kDAENoErr);
  ASSERT_EQ(chunks.size(), 4u);
  // The order is checked too. "info" alone is registered with 0, and it is the chunk a later test
  // can read but not set.
  const std::tuple<const char*, const char*, int32_t> expected[] = {
      {"ctls", "Complete Controls State", -152},
      {"tgst", "Test Gain Settings", -152},
      {"info", "Test Gain Info", 0},
      {"midi", "MIDI Connection Data", -152},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(FourCCString(chunks[i].id), std::get<0>(expected[i]));
    EXPECT_EQ(chunks[i].name, std::get<1>(expected[i]));
    EXPECT_EQ(chunks[i].registration, std::get<2>(expected[i]));
  }
}

TEST_F(PlugInChunkTest, AChunkIsItsHeaderThenExactlyTheBytesItsSizeWordCounts) {
  ASSERT_EQ(instance->SetControlValue(2, 1000), kDAENoErr);
  int32_t size = 0;
  ASSERT_EQ(instance->GetChunkSize(settings, &size), kDAENoErr);
  std::vector<uint8_t> chunk;
  ASSERT_EQ(instance->GetChunk(settings, &chunk), kDAENoErr);
  // The text has 27 characters, so the whole chunk is 56 + 27 = 83 bytes. The test sets only the
  // level; the mode shows the lowest int32_t.
  std::string text = "level=1000 mode=-2147483648";
  EXPECT_EQ(size, 56 + int32_t(text.size()));
  ASSERT_EQ(chunk.size(), size_t(size));
  EXPECT_EQ(Word(chunk, 0), size);
  EXPECT_EQ(Word(chunk, 4), -152);
  EXPECT_EQ(uint32_t(Word(chunk, 8)), FourCC("TTST"));
  EXPECT_EQ(uint32_t(Word(chunk, 12)), FourCC("TGAN"));
  EXPECT_EQ(uint32_t(Word(chunk, 16)), FourCC("tsRT"));
  EXPECT_EQ(uint32_t(Word(chunk, 20)), settings);
  // The name starts at byte 24, which leaves it 32 bytes before the text at 56, its closing zero
  // included.
  EXPECT_STREQ(reinterpret_cast<const char*>(chunk.data() + 24), "Test Gain Settings");
  EXPECT_EQ(ChunkText(chunk), text);
}

TEST_F(PlugInChunkTest, ChunksRestoreWhatTheySaved) {
  for (const char* id : {"tgst", "ctls"}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(instance->SetControlValue(2, 4321), kDAENoErr);
    ASSERT_EQ(instance->SetControlValue(3, 0), kDAENoErr);
    std::vector<uint8_t> chunk;
    ASSERT_EQ(instance->GetChunk(FourCC(id), &chunk), kDAENoErr);
    // Both controls move away from the saved values, so a SetChunk that did nothing could not
    // pass.
    ASSERT_EQ(instance->SetControlValue(2, -1), kDAENoErr);
    ASSERT_EQ(instance->SetControlValue(3, -1), kDAENoErr);
    ASSERT_EQ(instance->SetChunk(FourCC(id), chunk), kDAENoErr);
    EXPECT_EQ(Value(2), 4321);
    EXPECT_EQ(Value(3), 0);
  }
}

// Before, a chunk's size word was believed: a word larger than the bytes handed over read past
// them. Now the library refuses such a chunk whole, and the plug-in sees only what the word
// claims when the host hands over more.
TEST_F(PlugInChunkTest, AChunkWhoseSizeWordDisagreesWithItsBytesIsRefusedWithoutLoading) {
  // The good chunk holds 777 while the control now stands at 5: a refused chunk must leave 5, and
  // a loaded one brings 777 back.
  ASSERT_EQ(instance->SetControlValue(2, 777), kDAENoErr);
  std::vector<uint8_t> good;
  ASSERT_EQ(instance->GetChunk(settings, &good), kDAENoErr);
  ASSERT_EQ(instance->SetControlValue(2, 5), kDAENoErr);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Status status;
  };
  std::vector<uint8_t> claimsMore = good, claimsTooLittle = good, otherID = good, empty(good.begin(), good.begin() + 56);
  SetWord(&claimsMore, 0, int32_t(good.size()) + 1);
  SetWord(&claimsTooLittle, 0, 40);
  SetWord(&otherID, 20, int32_t(FourCC("ctls")));
  // The copied header still counts the text that was cut off. Setting the word to 56 makes size
  // and bytes agree, so the missing text is the only thing left to refuse.
  SetWord(&empty, 0, 56);
  const Case cases[] = {
      {"a size word beyond the bytes", claimsMore, kDAEErr_BadChunk},
      {"a size word below the header", claimsTooLittle, kDAEErr_BadChunk},
      {"fewer bytes than the header", std::vector<uint8_t>(good.begin(), good.begin() + 55), kDAEErr_BadChunk},
      {"the header of another chunk", otherID, kDAEErr_BadChunk},
      {"no text after the header", empty, kDAEErr_BadChunk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(instance->SetChunk(settings, c.bytes), c.status) << c.what;
    EXPECT_EQ(Value(2), 5) << c.what;
  }
  EXPECT_EQ(instance->SetChunk(settings, nullptr, 100), kDAEErr_Param);

  // More bytes than the size word claims are no error: the word still gives the old length, and
  // the three extra bytes are ignored.
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {'x', 'y', 'z'});
  EXPECT_EQ(instance->SetChunk(settings, trailing), kDAENoErr);
  EXPECT_EQ(Value(2), 777);
}

TEST_F(PlugInChunkTest, ChunksTheInstanceDoesNotHaveOrOnlyShowsAreRefused) {
  int32_t size = 0;
  std::vector<uint8_t> chunk;
  EXPECT_EQ(instance->GetChunkSize(FourCC("none"), &size), kDAEErr_BadChunk);
  EXPECT_EQ(instance->GetChunk(FourCC("none"), &chunk), kDAEErr_BadChunk);
  // The chunk goes back exactly as it was read, so the refusal is about its ID, not its bytes.
  ASSERT_EQ(instance->GetChunk(FourCC("info"), &chunk), kDAENoErr);
  EXPECT_EQ(instance->SetChunk(FourCC("info"), chunk), kDAEErr_BadChunk);
  auto offline = NewInitializedInstance(*bundle, "tsAS");
  EXPECT_EQ(offline->GetChunkSize(FourCC("midi"), &size), kDAEErr_BadChunk) << "AudioSuite types take no MIDI";
}

// A plug-in that reports more than the room it was given is not believed: the host gets an error,
// not bytes from beyond the chunk.
TEST_F(PlugInChunkTest, AChunkThePlugInOverfillsIsRefused) {
  auto faulty = NewInitializedInstance(*bundle, "frbd");
  std::vector<uint8_t> chunk;
  EXPECT_EQ(faulty->GetChunk(settings, &chunk), kDAEErr_BadChunk);
  // An error must come with no bytes, so a caller that misses the status has no partial chunk to
  // store.
  EXPECT_TRUE(chunk.empty());
}

}  // namespace

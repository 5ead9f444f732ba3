/*
 * Checks what the loaded Cantorel bundle declares to a host, without creating an instance. One
 * test reads the group record with the bundle's identifier and version; the other walks the effect
 * types against a table of expected rows. Both call LoadCantorel themselves and only read the
 * result.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "protools/host/PlugInTypes.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

TEST(MorwickGroupTest, TheGroupNamesTheMakerAndTheProductAndTakesMIDI) {
  auto bundle = LoadCantorel();
  const GroupInfo& group = bundle->Group();
  // The names form one newline-separated string compared whole, so the newline at the end here,
  // absent from the group names below, counts too.
  EXPECT_EQ(group.manufacturerNames, "Tarvo, Inc.\ntarvo\n");
  EXPECT_EQ(FourCCString(group.manufacturerID), "TRVO");
  EXPECT_EQ(group.groupNames, "Tarvo Cantorel\nCantorel\nCLT");
  EXPECT_EQ(group.groupNameFlags, 1);
  EXPECT_EQ(group.gestalts, std::vector<int32_t>{14});
  EXPECT_TRUE(group.usesMIDI);
  EXPECT_EQ(bundle->Identifier(), "com.tarvo.cantorel-rtas");
  EXPECT_EQ(bundle->Version(), "1.0");
}

struct TypeRow {
  const char* id;
  int32_t kind;
  const char* names;
  int32_t stemFormat;  // of the input and the output
  int32_t channels;
  const char* pageTable;  // "" for none
  std::vector<int32_t> gestalts;
};

TEST(MorwickGroupTest, TheFourTypesComeInTheirOrderWithTheProductsDeclarations) {
  // Rows match types by position, not by id: rows[2], "pmRT", is compared with Types()[2], so
  // swapping two types fails both.
  const TypeRow rows[] = {
      {"pmAS", kDAEKind_AudioSuite, "Tarvo Cantorel Mono\nCantorel M\nCLM", kDAEStemFormat_Mono, 1, "", {8, 30, 2, 61}},
      {"psAS", kDAEKind_AudioSuite, "Tarvo Cantorel Stereo\nCantorel S\nCLS", kDAEStemFormat_Stereo, 2, "",
       {8, 30, 2, 61}},
      {"pmRT", kDAEKind_RTAS, "Tarvo Cantorel\nCantorel\nCL", kDAEStemFormat_Mono, 1, "MonoPageTables", {8, 30, 48}},
      {"psRT", kDAEKind_RTAS, "Tarvo Cantorel\nCantorel\nCL", kDAEStemFormat_Stereo, 2, "StereoPageTables",
       {8, 30, 48}},
  };
  auto bundle = LoadCantorel();
  // Stops the test on a wrong count, since the loop would otherwise index past a shorter list or
  // overlook extra types.
  ASSERT_EQ(bundle->Types().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const TypeRow& row = rows[i];
    const EffectTypeInfo& type = bundle->Types()[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(FourCCString(type.typeID), row.id);
    EXPECT_EQ(type.kind, row.kind);
    EXPECT_EQ(type.names, row.names);
    EXPECT_EQ(FourCCString(type.productID), "TRCN");
    EXPECT_EQ(type.typeValue, 4);
    EXPECT_EQ(type.category, 6);
    EXPECT_EQ(type.inputStemFormat, row.stemFormat);
    EXPECT_EQ(type.outputStemFormat, row.stemFormat);
    // Mono even for the stereo types, so it has no column in the row.
    EXPECT_EQ(type.sideChainStemFormat, kDAEStemFormat_Mono);
    EXPECT_EQ(type.inputChannels, row.channels);
    EXPECT_EQ(type.outputChannels, row.channels);
    EXPECT_EQ(type.pageTableName, row.pageTable);
    EXPECT_EQ(type.gestalts, row.gestalts);
  }
}

}  // namespace

/*
 * Checks what loading a bundle gives the host: the group's and types' declarations, a HostError
 * when loading fails, and a library that stays usable while a bundle pointer or an instance needs
 * it. The declarations are compared with what TestGain is expected to announce. Other tests ask a
 * live instance what it sees, or render through it after the bundle pointers are gone.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestBundles.h"
#include "protools/host/HostError.h"
#include "protools/host/SignalRendering.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

// What differs between the types; values they share are literals in the loop. `channels` and
// `stemFormat` are each checked for both input and output.
struct TypeRow {
  const char* id;
  int32_t kind;
  const char* names;
  int32_t channels;
  int32_t stemFormat;
  const char* pageTable;
  std::vector<int32_t> gestalts;
};

TEST(PlugInBundleTest, TheGroupNamesItsMakerAndTakesMIDI) {
  auto bundle = LoadTestBundle("TestGain");
  const GroupInfo& group = bundle->Group();
  EXPECT_EQ(NameForms(group.manufacturerNames), (std::vector<std::string>{"Tarvo Test Labs", "Tarvo Test", "TTL"}));
  EXPECT_EQ(FourCCString(group.manufacturerID), "TTST");
  // The forms of a name are joined by newlines, longest first.
  EXPECT_EQ(group.groupNames, "Tarvo Test Gain\nTest Gain\nTG");
  EXPECT_EQ(group.groupNameFlags, 1);
  EXPECT_TRUE(group.usesMIDI);
  EXPECT_EQ(group.gestalts, std::vector<int32_t>{14});
  EXPECT_EQ(bundle->Identifier(), "com.tarvo.testgain");
  EXPECT_EQ(bundle->Version(), "1.2.3");
}

TEST(PlugInBundleTest, TypesAreListedInTheOrderTheGroupAddedThemWithTheirDeclarations) {
  auto bundle = LoadTestBundle("TestGain");
  const TypeRow rows[] = {
      {"tmAS", kDAEKind_AudioSuite, "Test Gain Mono\nGain M\nGM", 1, kDAEStemFormat_Mono, "", {8, 30, 2, 61}},
      {"tsAS", kDAEKind_AudioSuite, "Test Gain Stereo\nGain S\nGS", 2, kDAEStemFormat_Stereo, "", {8, 30, 2, 61}},
      {"tmRT", kDAEKind_RTAS, "Test Gain\nGain\nG", 1, kDAEStemFormat_Mono, "MonoPageTables", {8, 30, 48}},
      {"tsRT", kDAEKind_RTAS, "Test Gain\nGain\nG", 2, kDAEStemFormat_Stereo, "StereoPageTables", {8, 30, 48}},
  };
  // Must be fatal: the loop below indexes four types without a further check.
  ASSERT_EQ(bundle->Types().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const TypeRow& row = rows[i];
    const EffectTypeInfo& type = bundle->Types()[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(type.index, int32_t(i));
    EXPECT_EQ(FourCCString(type.typeID), row.id);
    // FindType gives a position in Types(), so it must agree with the type's own index; an unknown
    // ID gives -1.
    EXPECT_EQ(bundle->FindType(FourCC(row.id)), int32_t(i));
    EXPECT_EQ(type.kind, row.kind);
    EXPECT_EQ(FourCCString(type.productID), "TGAN");
    EXPECT_EQ(type.typeValue, 4);
    EXPECT_EQ(type.category, 6);
    EXPECT_EQ(type.names, row.names);
    EXPECT_EQ(type.inputChannels, row.channels);
    EXPECT_EQ(type.outputChannels, row.channels);
    EXPECT_EQ(type.inputStemFormat, row.stemFormat);
    EXPECT_EQ(type.outputStemFormat, row.stemFormat);
    EXPECT_EQ(type.sideChainStemFormat, kDAEStemFormat_Mono);
    EXPECT_EQ(type.pageTableName, row.pageTable);
    EXPECT_EQ(type.gestalts, row.gestalts);
  }
  EXPECT_EQ(bundle->FindType(FourCC("none")), -1);
}

TEST(PlugInBundleTest, APlugInFindsItsOwnBundleAndResourcesByIdentifier) {
  auto bundle = LoadTestBundle("TestGain");
  auto instance = NewInitializedInstance(*bundle, "tmRT");
  ASSERT_TRUE(instance);
  // The plug-in reports these strings itself, and they match the identifier and version the host
  // reads from the bundle.
  EXPECT_EQ(InstanceInfo(*instance, "bundle"), "com.tarvo.testgain 1.2.3");
  EXPECT_EQ(InstanceInfo(*instance, "resource"), "yes");
}

TEST(PlugInBundleTest, ABundleThatCannotBeEnteredIsAHostErrorNamingIt) {
  TempFolder folder;
  // This bundle has its folders and Info.ini but no library, so loading gets past the first case's
  // error. The library's name follows the folder's: Empty.bundle needs libEmpty.so.
  std::string empty = folder / "Empty.bundle";
  std::filesystem::create_directories(empty + "/Contents/Linux");
  folder.Write("Empty.bundle/Contents/Info.ini", "CFBundleIdentifier=com.tarvo.empty\n");
  // Each case gets one step further than the last: no bundle, no library, no entry in the library.
  const std::pair<std::string, std::string> cases[] = {
      {folder / "Missing.bundle", "no bundle at"},
      {empty, "has no library Contents/Linux/libEmpty.so"},
      {TestBundlePath("NoEntry"), "/Contents/Linux/libNoEntry.so: no entry DAEPlugInEntry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    try {
      PlugInBundle::Load(c.first);
      ADD_FAILURE() << "loaded";
    } catch (const HostError& e) {
      // Only part of the message is compared, as the temporary folder's path varies.
      EXPECT_NE(std::string(e.what()).find(c.second), std::string::npos) << e.what();
    }
  }
}

// Two loads of one library share its group: the first user's close must not take the group from
// the second, and an instance keeps its bundle loaded after the last pointer to it is dropped.
TEST(PlugInBundleTest, TheGroupLivesUntilItsLastUserAndInstanceAreGone) {
  auto first = LoadTestBundle("TestGain");
  auto second = LoadTestBundle("TestGain");
  first.reset();
  auto instance = NewInitializedInstance(*second, "tsRT");
  ASSERT_TRUE(instance);
  // From here the instance alone keeps the library loaded.
  second.reset();
  Signal in(2, std::vector<float>(40, 0.25f)), out;
  // 40 frames in blocks of 16 end with a short one of 8, and frame 39 is its last. No control was
  // set, and the signal passes unchanged.
  ASSERT_EQ(RenderRealTime(*instance, in, 16, &out), kDAENoErr);
  EXPECT_EQ(out[1][39], 0.25f);
  EXPECT_EQ(instance->Bundle().Types().size(), 4u);
}

}  // namespace

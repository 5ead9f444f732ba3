/*
 * Pins the table that maps message names to ids: known ids, table size, the errors for unknown and
 * duplicate names, and the lifetime of the one shared instance. The fixture builds the registry
 * before each test and destroys it afterwards, so a name defined in one test is gone in the next.
 * The last test has no fixture, because it checks the state before Create and after Destroy.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ZException.h"
#include "ZMessageIds.h"
#include "ZMessageRegistry.h"
#include "TestSupport.h"

using namespace tarvo;
using tarvo::test::Raised;

namespace {

class ZMessageRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ZMessageRegistry::Create(); }
  void TearDown() override { ZMessageRegistry::Destroy(); }
  ZMessageRegistry& Registry() { return *ZMessageRegistry::Get(); }
};

TEST_F(ZMessageRegistryTest, NamesMapToTheirFixedIds) {
  struct Row {
    const char* name;
    int id;
  };
  const Row rows[] = {
      {"ZELEMENTCHANGED", 29},   {"ZERROR", -1},           {"ZOK", 0},
      {"ZUSERMESSAGESTART", 16777216}, {"ZBOXREDISTIBUTE", 7}, {"ZLOOPERSTART", 46},
      {"ZQUEUECHANGED", 81},     {"ZQUIT", 82},            {"ZATTACHEDTOELEMENT", 132},
      {"ZELEMENTUPDATED", 30},   {"PLUGINRECALLPRESETD", 170}, {"ZPRESETLOADBEGIN", 182},
      {"ZPRESETLOADEND", 183},   {"ZMOUSELEFT", 162},      {"ZHZOOMOUT", 44},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Registry().Lookup(row.name), row.id);
  }
  EXPECT_EQ(Registry().Count(), 168);
  EXPECT_EQ(ZELEMENTCHANGED, 29);
  EXPECT_EQ(ZMENUCOMMAND, 49);
  EXPECT_EQ(ZMENUINIT, 50);
  EXPECT_EQ(ZMOUSEWHEEL, 181);
}

TEST_F(ZMessageRegistryTest, UnknownNamesRaiseMessageNotFound) {
  // The match is exact: wrong case, a leading space and the respelled ZBOXREDISTRIBUTE all miss.
  // ZMOUSEWHEEL and ZMENUCOMMAND have constants (181 and 49) but no entry in the table.
  for (const char* name : {"zelementchanged", "ZMOUSEWHEEL", "ZMENUCOMMAND", "", "ZBOXREDISTRIBUTE", " ZQUIT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Raised([&] { Registry().Lookup(name); }), "-1 Message not found");
  }
  EXPECT_EQ(Raised([&] { Registry().Lookup(nullptr); }), "-1 Message not found");
}

TEST_F(ZMessageRegistryTest, ANameIsDefinedOnceAndKeepsItsId) {
  EXPECT_EQ(Raised([&] { Registry().Define("ZQUIT", 5); }), "-1 Message already defined");
  // The refused Define must change nothing: the id stays 82, not 5, and the count does not grow.
  EXPECT_EQ(Registry().Lookup("ZQUIT"), 82);
  EXPECT_EQ(Registry().Count(), 168);
}

// The product adds its two messages right after the framework's; one shares the first user id.
TEST_F(ZMessageRegistryTest, ProductMessagesFollowAndMayShareAnId) {
  Registry().Define("MORWICKCUSTOMSCALECANCEL", ZUSERMESSAGESTART + 1);
  Registry().Define("MORWICKCUSTOMSCALEDONE", ZUSERMESSAGESTART);
  EXPECT_EQ(Registry().Count(), 170);
  EXPECT_EQ(Registry().Lookup("MORWICKCUSTOMSCALEDONE"), 16777216);
  EXPECT_EQ(Registry().Lookup("MORWICKCUSTOMSCALECANCEL"), 16777217);
  EXPECT_EQ(Registry().Lookup("ZUSERMESSAGESTART"), 16777216);
}

TEST(ZMessageRegistry, ExistsOnlyBetweenCreateAndDestroy) {
  // Holds only if the tests run earlier left no registry behind, hence the fixture's TearDown.
  EXPECT_EQ(ZMessageRegistry::Get(), nullptr);
  ZMessageRegistry::Create();
  ASSERT_NE(ZMessageRegistry::Get(), nullptr);
  // Raises the count to 169, so 168 after the second Create shows that the entry was dropped.
  ZMessageRegistry::Get()->Define("EXTRA", 1000);
  ZMessageRegistry::Create();  // a fresh table replaces the old one
  EXPECT_EQ(ZMessageRegistry::Get()->Count(), 168);
  ZMessageRegistry::Destroy();
  EXPECT_EQ(ZMessageRegistry::Get(), nullptr);
}

}  // namespace

// The mouse modifier mask: the window's converter and the plug-in editor's, side by side, and the
// item every mouse message carries.
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZMouseMods.h"
#include "carbon/CarbonEventTargets.h"

using namespace tarvo;

namespace {

TEST(ZMouseMods, TheTwoConvertersDifferOnlyInTheAlwaysBit) {
  const struct {
    uint32_t carbon;
    uint32_t keys;  // the mask without kMouseModAlways
  } rows[] = {
      {0, 0},
      {shiftKey, kMouseModShift},
      {cmdKey, kMouseModCommand},
      {optionKey, kMouseModOption},
      {controlKey, kMouseModControl},
      {alphaLock, 0},  // caps lock is not reported
      {shiftKey | cmdKey | optionKey | controlKey | alphaLock,
       kMouseModShift | kMouseModCommand | kMouseModOption | kMouseModControl},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.carbon);
    EXPECT_EQ(MouseModsFromWindowEvent(row.carbon), kMouseModAlways | row.keys);
    EXPECT_EQ(MouseModsFromEditorClick(row.carbon), row.keys);
  }
}

TEST(ZMouseMods, TheItemReadsBackAndItsAbsenceRaisesMinusOneNamingIt) {
  ZMessage message(ZMOUSEDOWN);
  EXPECT_TRUE(AddMouseMods(message, kMouseModAlways | kMouseModOption));
  EXPECT_FALSE(AddMouseMods(message, 0));  // the first mask stays
  EXPECT_EQ(RequireMouseMods(message), kMouseModAlways | kMouseModOption);
  int32_t signedMods = 0;
  EXPECT_TRUE(message.FindItem("MouseMods", signedMods));  // read signed, as the views did
  EXPECT_EQ(signedMods, 9);

  ZMessage bare(ZMOUSEUP);
  EXPECT_EQ(test::Raised([&] { RequireMouseMods(bare); }), "-1 Couldn't find MouseMods in Message");
}

}  // namespace

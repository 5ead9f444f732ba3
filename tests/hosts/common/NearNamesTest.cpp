#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NearNames.h"

namespace nn = tarvo::host::NearNames;

namespace {

// A name is compared by its letters and digits without case, then by the edits between those; a
// refusal offers the names at the fewest edits when they are near enough: at most a quarter of
// the given name's letters and digits, one at least.
TEST(NearNamesTest, TheNamesAtTheFewestEditsAreOfferedWhenTheyAreNearEnough) {
  const std::vector<std::string> parameters = {"pitchCorrectionOnOff", "key", "sourceType", "pitchCorrectionTime",
                                               "transposeOnOff"};
  const struct {
    const char* given;
    std::vector<std::string> names;
    std::vector<std::string> nearest;
  } rows[] = {
      {"Pitch Correction Time", parameters, {"pitchCorrectionTime"}},
      {"pitchcorrectiontime", parameters, {"pitchCorrectionTime"}},
      {"Pitch Correction Time", {"Pitch Correcton Time", "Correct Pitch"}, {"Pitch Correcton Time"}},
      {"ky", parameters, {"key"}},
      {"Kee", parameters, {"key"}},
      {"foo", parameters, {}},
      {"", parameters, {}},
      {"sourcetypes", parameters, {"sourceType"}},
      // Two at one edit each, in their order, each once.
      {"keg", {"key", "leg", "key", "peg"}, {"key", "leg", "peg"}},
      // One edit nearer wins over the near ones.
      {"Level", {"Levels", "Level 1", "Lev el"}, {"Lev el"}},
      {"anything", {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(nn::Nearest(row.given, row.names), row.nearest);
  }
}

TEST(NearNamesTest, EditsAreCountedOnTheLettersAndDigitsWithoutCase) {
  const struct {
    const char* a;
    const char* b;
    size_t edits;
  } rows[] = {
      {"Pitch Correction Time", "pitchCorrectionTime", 0},
      {"Pitch Correction Time", "Pitch Correcton Time", 1},
      {"abc", "", 3},
      {"", "", 0},
      {"kitten", "sitting", 3},
      {"A-1", "a 2", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(nn::Edits(row.a, row.b), row.edits);
    EXPECT_EQ(nn::Edits(row.b, row.a), row.edits);
  }
  EXPECT_EQ(nn::Listed({"a", "b", "c"}, '\''), "'a', 'b' or 'c'");
  EXPECT_EQ(nn::Listed({"a"}, '"'), "\"a\"");
  EXPECT_EQ(nn::Listed({}, '"'), "");
}

}  // namespace

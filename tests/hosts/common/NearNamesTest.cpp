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
      // A name by its words before a parenthesis.
      {"Male", {"Normal (D2 - E6)", "Male (D2 - B4)", "Female (E3 - E6)"}, {"Male (D2 - B4)"}},
      {"upper register", {"Lower Register (E0 - E4)", "Upper Register (E4 - D#7)"}, {"Upper Register (E4 - D#7)"}},
      // A one-letter name edited whole is another name, not a slip.
      {"X", {"A", "B", "C"}, {}},
      {"ky", {"key", "X"}, {"key"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(nn::Nearest(row.given, row.names), row.nearest);
  }
}

// A value name in another spelling used to be refused with the list alone wherever it was not a flat
// or a key in other letters: `--type pmrt` with "the bundle has no type 'pmrt'", `--set "Pitch
// Range=Male"` with the five ranges, `key=E#`, `B#` and `H` with the twelve keys. Every refusal of a
// near name now says how it is spelt, by one function; a name near nothing, and a note a list of
// other things holds no sharp for, get nothing added.
TEST(NearNamesTest, ARefusedNameNearOneOfTheListSaysHowItIsSpelt) {
  const std::vector<std::string> keys = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
  const std::vector<std::string> switches = {"Bypass", "On"};
  const std::vector<std::string> types = {"pmAS", "psAS", "pmRT", "psRT"};
  const std::vector<std::string> ranges = {"Normal (D2 - E6)", "Male (D2 - B4)", "Female (E3 - E6)",
                                           "Lower Register (E0 - E4)", "Upper Register (E4 - D#7)"};
  const std::vector<std::string> scales = {"Chromatic", "Major", "Minor", "Blues"};
  const std::string flat = ": a note is named by its letter or its sharp, never by a flat";
  const std::string noSharp = ": a note is named by its letter or its sharp, and E and B have none";
  const std::string letters = ": a note is named by a letter from A to G or its sharp";
  const struct {
    std::string given;
    const std::vector<std::string>& names;
    std::string added;
  } rows[] = {
      {"Bb", keys, "; \"Bb\" is \"A#\"" + flat},
      {"bb", keys, "; \"bb\" is \"A#\"" + flat},
      {"B\xE2\x99\xAD", keys, "; \"B\xE2\x99\xAD\" is \"A#\"" + flat},
      {"Ab", keys, "; \"Ab\" is \"G#\"" + flat},
      {"db", keys, "; \"db\" is \"C#\"" + flat},
      {"Cb", keys, "; \"Cb\" is \"B\"" + flat},
      {"Fb", keys, "; \"Fb\" is \"E\"" + flat},
      {"E#", keys, "; \"E#\" is \"F\"" + noSharp},
      {"B#", keys, "; \"B#\" is \"C\"" + noSharp},
      {"e\xE2\x99\xAF", keys, "; \"e\xE2\x99\xAF\" is \"F\"" + noSharp},
      {"H", keys, "; \"H\" is \"B\"" + letters},
      {"h", keys, "; \"h\" is \"B\"" + letters},
      {"C\xE2\x99\xAF", keys, "; \"C\xE2\x99\xAF\" is spelt \"C#\""},
      {"d", keys, "; \"d\" is spelt \"D\""},
      {"f#", keys, "; \"f#\" is spelt \"F#\""},
      {"on", switches, "; \"on\" is spelt \"On\""},
      {"pmrt", types, "; \"pmrt\" is spelt \"pmRT\""},
      {"pmAT", types, "; \"pmAT\" may be spelt \"pmAS\" or \"pmRT\""},
      {"Male", ranges, "; \"Male\" is spelt \"Male (D2 - B4)\""},
      {"normal", ranges, "; \"normal\" is spelt \"Normal (D2 - E6)\""},
      {"Majr", scales, "; \"Majr\" is spelt \"Major\""},
      // Nothing near, or nothing to say.
      {"Bb", switches, ""},
      {"H", switches, ""},
      {"I#", keys, ""},
      {"X", keys, ""},
      {"Bbb", keys, ""},
      {"Baritone", ranges, ""},
      {"D", keys, ""},
      {"", keys, ""},
  };
  for (const auto& row : rows) EXPECT_EQ(nn::SpeltAs(row.given, row.names, '"'), row.added) << row.given;
  EXPECT_EQ(nn::SpeltAs("pmrt", types, '\''), "; 'pmrt' is spelt 'pmRT'");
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

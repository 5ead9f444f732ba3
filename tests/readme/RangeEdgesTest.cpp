// The edges of each pitch range as the documents give them ("Normal (D2 - E6)": "73 and 1318 Hz",
// "the default range, 73 to 1318 Hz") are those the engine takes from the bay, in whole Hz.
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PsolaBaySupport.h"
#include "ReadmeText.h"
#include "TempFolder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const std::string kDocumentsCheckout = TARVO_SOURCE_DIR;

// A range's edges as the engine holds them once the bay has handed the range over, in whole Hz.
struct Edges {
  long lowest, highest;
};

// Each pair of edges a document gives for a range: "LOW and HIGH Hz" or "LOW to HIGH Hz" after the
// range's quoted name on the same line of prose ("the default range" names the default one), as
// "FILE line N: NAME: LOW to HIGH" lines, compared with the engine's.
std::vector<std::string> EdgesGiven(const std::string& file, const std::string& markdown,
                                    const std::vector<std::string>& names, size_t byDefault,
                                    const std::vector<Edges>& engine, std::vector<std::string>* wrong) {
  static const std::regex pair("(\\d+) (?:and|to) (\\d+) Hz");
  std::vector<std::string> given;
  std::istringstream prose(readme::Prose(markdown));
  size_t number = 0;
  for (std::string line; std::getline(prose, line);) {
    ++number;
    // The figures' marks quote ranges' names for other figures.
    line = std::regex_replace(line, std::regex("<!--.*?-->"), "");
    for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it) {
      const std::string before = line.substr(0, size_t(it->position()));
      size_t range = names.size(), at = std::string::npos;
      for (size_t k = 0; k < names.size(); ++k) {
        const size_t found = before.rfind("\"" + names[k] + "\"");
        if (found != std::string::npos && (at == std::string::npos || found > at)) at = found, range = k;
      }
      const size_t defaulted = before.rfind("the default range");
      if (defaulted != std::string::npos && (at == std::string::npos || defaulted > at)) range = byDefault;
      if (range == names.size()) continue;
      const std::string said = file + " line " + std::to_string(number) + ": " + names[range] + ": " + (*it)[1].str() +
                               " to " + (*it)[2].str();
      given.push_back(said);
      if (std::stol((*it)[1]) != engine[range].lowest || std::stol((*it)[2]) != engine[range].highest)
        wrong->push_back(said + ", where the engine takes " + std::to_string(engine[range].lowest) + " to " +
                         std::to_string(engine[range].highest));
    }
  }
  return given;
}

// The README's table gave "Normal" and "Female" as reaching 1319 Hz (E6 rounded) and "Lower
// Register" as starting at 21 Hz (E0), docs/command-line.md "Normal" as 73 to 1318 Hz: the engine
// takes 1318 and 20 Hz. Every document now gives the edges the engine takes, one rounding for all.
class RangeEdgesTest : public PsolaBayTest {};

TEST_F(RangeEdgesTest, EveryDocumentGivesEachRangesEdgesAsTheEngineTakesThem) {
  const boost::shared_ptr<ZElement> ranges = Element("sourceType");
  const size_t byDefault = size_t(ranges->GetDiscrete());
  std::vector<std::string> names;
  std::vector<Edges> engine;
  for (int k = 0; k < ranges->CountDiscreteValues(); ++k) {
    names.push_back(ranges->GetDiscreteString(k)->ToStdString());
    Set("sourceType", float(k));
    Blocks(1);
    engine.push_back({std::lround(bay->engine->GetLowestPitch()), std::lround(bay->engine->GetHighestPitch())});
  }
  ASSERT_EQ(names.size(), 5u);
  std::vector<std::string> files = {"README.md"};
  for (const std::string& name : TempFolder::Entries(kDocumentsCheckout + "/docs"))
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0) files.push_back("docs/" + name);
  std::vector<std::string> wrong;
  std::map<std::string, size_t> counted;
  for (const std::string& file : files)
    counted[file] =
        EdgesGiven(file, TempFolder::Read(kDocumentsCheckout + "/" + file), names, byDefault, engine, &wrong).size();
  std::string listed;
  for (const std::string& line : wrong) listed += line + "\n";
  EXPECT_TRUE(wrong.empty()) << listed;
  EXPECT_EQ(counted["README.md"], names.size()) << "the README's table gives every range's edges";
}

}  // namespace

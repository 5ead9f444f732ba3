#include "NearNames.h"

#include <algorithm>
#include <cctype>

namespace tarvo {
namespace host {
namespace NearNames {

std::string Folded(const std::string& name) {
  std::string folded;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) folded += char(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// The edit distance by one row of the usual table: row[j] holds the edits between the first i
// characters of x and the first j of y.
size_t Edits(const std::string& a, const std::string& b) {
  const std::string x = Folded(a), y = Folded(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

bool IsNear(const std::string& given, size_t edits) { return edits <= std::max<size_t>(1, Folded(given).size() / 4); }

std::vector<std::string> Nearest(const std::string& given, const std::vector<std::string>& names) {
  std::vector<std::string> nearest;
  size_t fewest = 0;
  for (const std::string& name : names) {
    const size_t edits = Edits(given, name);
    if (!IsNear(given, edits) || (!nearest.empty() && edits > fewest)) continue;
    if (nearest.empty() || edits < fewest) nearest.clear();
    fewest = edits;
    if (std::find(nearest.begin(), nearest.end(), name) == nearest.end()) nearest.push_back(name);
  }
  return nearest;
}

std::string Listed(const std::vector<std::string>& names, char quote) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += quote + names[i] + quote;
  }
  return list;
}

}  // namespace NearNames
}  // namespace host
}  // namespace tarvo

#include "NearNames.h"

#include <algorithm>
#include <cctype>

namespace tarvo {
namespace host {
namespace NearNames {

namespace {

// The keys as the lists name them, from A, and each letter's semitone above A (H is B).
const char* const kSharpNames[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
const int kLetterSemitone[] = {0, 2, 3, 5, 7, 8, 10, 2};  // A B C D E F G H
// The music signs, in UTF-8.
const char kSharpSign[] = "\xE2\x99\xAF";
const char kFlatSign[] = "\xE2\x99\xAD";

std::string Quoted(const std::string& name, char quote) { return quote + name + quote; }

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool SameButCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The name's words before a parenthesis ("Male" of "Male (D2 - B4)"); empty when it has none.
std::string WordsBeforeParenthesis(const std::string& name) {
  const size_t open = name.find(" (");
  return open == std::string::npos || open == 0 ? std::string() : name.substr(0, open);
}

// The note rules: a note named by a flat, by a letter's own sharp (E#, B#), by H, or with the
// music sharp sign, where `names` names notes by their sharps and holds the note meant. Empty for
// any other name.
std::string NoteSpelling(const std::string& given, const std::vector<std::string>& names, char quote) {
  if (given.empty() || !Holds(names, "A#")) return std::string();
  const char letter = char(std::toupper(static_cast<unsigned char>(given[0])));
  if (letter < 'A' || letter > 'H') return std::string();
  const std::string sign = given.substr(1);
  const bool flat = sign == "b" || sign == kFlatSign, sharp = sign == "#" || sign == kSharpSign;
  if (!sign.empty() && !flat && !sharp) return std::string();
  const std::string meant = kSharpNames[(kLetterSemitone[letter - 'A'] + (flat ? 11 : sharp ? 1 : 0)) % 12];
  if (!Holds(names, meant)) return std::string();
  const std::string is = "; " + Quoted(given, quote) + " is " + Quoted(meant, quote);
  if (flat) return is + ": a note is named by its letter or its sharp, never by a flat";
  if (letter == 'H') return is + ": a note is named by a letter from A to G or its sharp";
  if (sharp && (letter == 'E' || letter == 'B'))
    return is + ": a note is named by its letter or its sharp, and E and B have none";
  if (sign == kSharpSign) return "; " + Quoted(given, quote) + " is spelt " + Quoted(meant, quote);
  return std::string();
}

}  // namespace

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

std::vector<size_t> NearestOf(const std::string& given, const std::vector<std::vector<std::string>>& forms) {
  const size_t letters = Folded(given).size();
  const size_t most = std::min(std::max<size_t>(1, letters / kNearShare), letters == 0 ? 0 : letters - 1);
  std::vector<size_t> nearest;
  size_t fewest = 0;
  for (size_t i = 0; i < forms.size(); ++i) {
    size_t edits = std::string::npos;
    for (const std::string& form : forms[i]) edits = std::min(edits, Edits(given, form));
    if (edits > most || (!nearest.empty() && edits > fewest)) continue;
    if (nearest.empty() || edits < fewest) nearest.clear();
    fewest = edits;
    nearest.push_back(i);
  }
  return nearest;
}

std::vector<std::string> Nearest(const std::string& given, const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> forms;
  for (const std::string& name : names) {
    forms.push_back({name});
    const std::string words = WordsBeforeParenthesis(name);
    if (!words.empty()) forms.back().push_back(words);
  }
  std::vector<std::string> nearest;
  for (size_t index : NearestOf(given, forms))
    if (!Holds(nearest, names[index])) nearest.push_back(names[index]);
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

std::string SpeltAs(const std::string& given, const std::vector<std::string>& names, char quote) {
  if (given.empty() || Holds(names, given)) return std::string();
  for (const std::string& name : names)
    if (SameButCase(name, given)) return "; " + Quoted(given, quote) + " is spelt " + Quoted(name, quote);
  const std::string note = NoteSpelling(given, names, quote);
  if (!note.empty()) return note;
  const std::vector<std::string> nearest = Nearest(given, names);
  if (nearest.empty()) return std::string();
  return "; " + Quoted(given, quote) + (nearest.size() == 1 ? " is spelt " : " may be spelt ") + Listed(nearest, quote);
}

}  // namespace NearNames
}  // namespace host
}  // namespace tarvo

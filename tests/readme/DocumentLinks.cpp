#include "DocumentLinks.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

#include "ReadmeText.h"

namespace tarvo {
namespace test {
namespace readme {

namespace {

// A path of the checkout with "." and ".." taken out: "docs/../README.md" is "README.md".
std::string Normal(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  for (std::string part; std::getline(in, part, '/');) {
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..")
      parts.pop_back();
    else
      parts.push_back(part);
  }
  std::string normal;
  for (const std::string& part : parts) normal += (normal.empty() ? "" : "/") + part;
  return normal;
}

// The folder of a document's path, with a slash after it; empty at the checkout's root.
std::string FolderOf(const std::string& document) {
  const size_t slash = document.rfind('/');
  return slash == std::string::npos ? std::string() : document.substr(0, slash + 1);
}

// `text` with each HTML comment's characters made spaces, its line breaks kept: a figure's mark
// quotes names that point nowhere.
std::string WithoutComments(std::string text) {
  for (size_t open = text.find("<!--"); open != std::string::npos; open = text.find("<!--", open)) {
    const size_t close = text.find("-->", open);
    const size_t end = close == std::string::npos ? text.size() : close + 3;
    for (size_t at = open; at < end; ++at)
      if (text[at] != '\n') text[at] = ' ';
    open = end;
  }
  return text;
}

// A name quoted across a line break, as the prose was wrapped, on one line.
std::string OneLine(std::string name) {
  std::replace(name.begin(), name.end(), '\n', ' ');
  return name;
}

// Every heading's anchor, a number after those that came before.
std::vector<std::string> Anchors(const std::string& markdown) {
  std::vector<std::string> anchors;
  std::map<std::string, int> seen;
  for (const std::string& heading : Headings(markdown)) {
    const std::string anchor = Anchor(heading);
    const int before = seen[anchor]++;
    anchors.push_back(before == 0 ? anchor : anchor + "-" + std::to_string(before));
  }
  return anchors;
}

// Whether `section` names a heading of `markdown`: its whole text, or its part before a comma or a
// colon.
bool HasSection(const std::string& markdown, const std::string& section) {
  for (const std::string& heading : Headings(markdown))
    if (heading == section || (heading.compare(0, section.size(), section) == 0 && heading.size() > section.size() &&
                               (heading[section.size()] == ',' || heading[section.size()] == ':')))
      return true;
  return false;
}

}  // namespace

std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (char c : heading) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || byte >= 0x80)
      anchor += char(std::tolower(byte));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

std::vector<std::string> Headings(const std::string& markdown) {
  static const std::regex heading(" {0,3}#{1,6}[ \t]+(.*?)[ \t#]*");
  std::vector<std::string> headings;
  std::istringstream prose(Prose(markdown));
  std::smatch found;
  for (std::string line; std::getline(prose, line);)
    if (std::regex_match(line, found, heading)) headings.push_back(found[1]);
  return headings;
}

std::vector<std::string> PointerFailures(const std::string& from, const std::string& text, bool markdown,
                                         const std::map<std::string, std::string>& documents,
                                         const std::function<bool(const std::string& path)>& exists) {
  // A link; or a document by its path from the root (the README by its name alone).
  static const std::regex reference(
      "\\[[^\\]\\n]*\\]\\(([^)\\s]+)\\)|\\b((?:docs|examples)/[A-Za-z0-9_.-]+\\.md|README\\.md|README)\\b");
  // What names a section after a document: ", "NAME"", "'s section 'NAME'".
  static const std::regex named("`?(?:'s section|, section|,)\\s+(?:\"([^\"]{1,80})\"|'([^']{1,80})')");
  // A section of the document itself: ""NAME", below", "above, "NAME"".
  static const std::regex here("\"([^\"]{2,80})\",?\\s+(?:below|above)\\b|\\b(?:above|below)[,:]\\s+\"([^\"]{2,80})\"");
  static const std::regex scheme("[A-Za-z][A-Za-z0-9+.-]*:.*");
  const std::string read = markdown ? WithoutComments(Prose(text)) : text;
  std::vector<std::string> failures;
  const auto fail = [&](std::string::const_iterator at, const std::string& what) {
    const size_t line = size_t(std::count(read.cbegin(), at, '\n')) + 1;
    failures.push_back(from + " line " + std::to_string(line) + ": " + what);
  };
  const auto document = [&](const std::string& path) -> const std::string* {
    const auto found = documents.find(path);
    return found == documents.end() ? nullptr : &found->second;
  };
  for (std::sregex_iterator it(read.begin(), read.end(), reference), end; it != end; ++it) {
    const std::smatch& match = *it;
    std::string path, anchor;
    if (match[1].matched) {
      if (!markdown || std::regex_match(match[1].str(), scheme)) continue;
      const std::string target = match[1];
      const size_t hash = target.find('#');
      path = target.substr(0, hash);
      path = path.empty() ? from : Normal(FolderOf(from) + path);
      if (hash != std::string::npos) anchor = target.substr(hash + 1);
    } else {
      path = match[2] == "README" ? "README.md" : match[2].str();
    }
    const std::string* target = document(path);
    if (!target && !exists(path)) {
      fail(match[0].first, "`" + match[0].str() + "` leads to " + path + ", which is not there");
      continue;
    }
    if (!anchor.empty() && target) {
      const std::vector<std::string> anchors = Anchors(*target);
      if (std::find(anchors.begin(), anchors.end(), anchor) == anchors.end())
        fail(match[0].first, "`" + match[0].str() + "`: " + path + " has no heading whose anchor is #" + anchor);
    }
    std::smatch section;
    if (std::regex_search(match[0].second, read.cend(), section, named, std::regex_constants::match_continuous)) {
      if (!target)
        fail(match[0].first, "`" + match[0].str() + section[0].str() + "`: " + path + " is no document of sections");
      else if (!HasSection(*target, OneLine(section[1].matched ? section[1].str() : section[2].str())))
        fail(match[0].first, "`" + match[0].str() + section[0].str() + "`: " + path + " has no such section");
    }
  }
  if (markdown) {
    const std::string* itself = document(from);
    for (std::sregex_iterator it(read.begin(), read.end(), here), end; it != end; ++it) {
      const std::string section = OneLine((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
      if (!HasSection(itself ? *itself : text, section))
        fail((*it)[0].first, "`" + it->str() + "`: " + from + " has no section \"" + section + "\"");
    }
  }
  return failures;
}

}  // namespace readme
}  // namespace test
}  // namespace tarvo

/*
 * Turns the text into a flat list of tags in the order they start, each with its byte offsets and
 * the index of its parent, and then draws the stored states from that list. Parse is the way in
 * and runs Scan before CollectStates, since a state's children can only be found once the end of
 * each tag is known. fStates and fStateTags run in parallel, so a state leads back to its tag and
 * from there to its place in fText. An edit splices a copy of the text at those offsets and parses
 * the result anew, so offsets and text stay in step.
 */
#include "SettingsText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "PrintableText.h"

namespace tarvo {
namespace host {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The character an entity between '&' and ';' stands for, or 0: the five named ones and numeric
// ones of the ASCII range, which the plug-in's reader knows too.
char EntityCharacter(const std::string& entity) {
  static const struct {
    const char* name;
    char character;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& named : kNamed)
    if (entity == named.name) return named.character;
  if (entity.size() < 2 || entity[0] != '#') return 0;
  const bool hex = entity[1] == 'x' || entity[1] == 'X';
  if (entity.size() == (hex ? 2u : 1u)) return 0;
  long code = 0;
  for (size_t i = hex ? 2 : 1; i < entity.size(); ++i) {
    // A hexadecimal letter counts from 10: "#x3C" gives 3, then 3 * 16 + 12 = 60, which is '<'.
    const int digit = std::isdigit(static_cast<unsigned char>(entity[i])) ? entity[i] - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(entity[i]))
                          ? std::tolower(static_cast<unsigned char>(entity[i])) - 'a' + 10
                          : -1;
    if (digit < 0) return 0;
    code = code * (hex ? 16 : 10) + digit;
    // Tested after every digit, so the code never grows past 127 * 16 + 15 and a long run of
    // digits cannot overflow it.
    if (code > 127) return 0;
  }
  return char(code);
}

// Decodes in one pass and never rereads its output, so "&amp;lt;" becomes "&lt;" and not '<'. An
// '&' that starts no known entity is copied alone and reading goes on right after it: in "a & b
// &lt;" the first '&' stays and the entity behind it is still decoded.
std::string Decoded(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const size_t semicolon = raw[i] == '&' ? raw.find(';', i + 1) : std::string::npos;
    const char c = semicolon != std::string::npos ? EntityCharacter(raw.substr(i + 1, semicolon - i - 1)) : 0;
    if (c) {
      out += c;
      // The loop's own increment then steps past the ';'.
      i = semicolon;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// Escapes both kinds of quote, because WithValue puts the result between whichever quotes the text
// already uses. Decoded turns the result back into the same value.
std::string Escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::runtime_error Malformed(const std::string& reason) { return std::runtime_error(reason); }

// A name read from the text, as a reason quotes it: a file that is no preset may have anything
// between '<' and the next space.
std::string Shown(const std::string& name) { return PrintableExcerpt(name, 24); }

}  // namespace

// The first attribute of a repeated name wins here, unlike in PresetVersion. The pointer leads
// into the tag's own vector and lasts only as long as that is unchanged.
const SettingsText::Attribute* SettingsText::Tag::Find(const char* wanted) const {
  for (const Attribute& attribute : attributes)
    if (attribute.name == wanted) return &attribute;
  return nullptr;
}

SettingsText SettingsText::Parse(const std::string& text) {
  SettingsText parsed;
  parsed.fText = text;
  parsed.Scan();
  parsed.CollectStates();
  return parsed;
}

// Tags are read one after another; an end tag must close the innermost open one.
void SettingsText::Scan() {
  const std::string& t = fText;
  // Indices into fTags of the elements not yet closed, innermost last. Indices stay valid while
  // fTags grows, where pointers would not.
  std::vector<size_t> open;
  size_t at = 0;
  while ((at = t.find('<', at)) != std::string::npos) {
    if (t.compare(at, 4, "<!--") == 0 || t.compare(at, 2, "<?") == 0 || t.compare(at, 2, "<!") == 0) {
      // The comment form is tested before the plain "<!" one, so a '>' inside a comment does not
      // end it.
      const char* ending = t.compare(at, 4, "<!--") == 0 ? "-->" : t.compare(at, 2, "<?") == 0 ? "?>" : ">";
      const size_t end = t.find(ending, at + 2);
      if (end == std::string::npos) throw Malformed("it is cut short inside a comment or declaration");
      at = end + std::strlen(ending);
      continue;
    }
    if (t.compare(at, 2, "</") == 0) {
      const size_t end = t.find('>', at);
      if (end == std::string::npos) throw Malformed("it is cut short inside an end tag");
      std::string name = t.substr(at + 2, end - at - 2);
      // White space may stand between the name and the '>', as in "</element >".
      name.erase(std::find_if(name.begin(), name.end(), IsSpace), name.end());
      if (open.empty()) throw Malformed("</" + Shown(name) + "> closes no element");
      if (fTags[open.back()].name != name)
        throw Malformed("</" + Shown(name) + "> closes <" + Shown(fTags[open.back()].name) + ">");
      fTags[open.back()].closeEnd = end + 1;
      open.pop_back();
      at = end + 1;
      continue;
    }
    Tag tag;
    tag.begin = at;
    tag.parent = open.empty() ? -1 : long(open.back());
    size_t p = at + 1;
    while (p < t.size() && !IsSpace(t[p]) && t[p] != '>' && t[p] != '/') ++p;
    tag.name = t.substr(at + 1, p - at - 1);
    if (tag.name.empty()) throw Malformed("a '<' at byte " + std::to_string(at) + " starts no tag");
    bool closesItself = false;
    // Each pass reads one attribute or ends the tag. An attribute without a name raises, so a pass
    // that goes on has always moved p forward; this also refuses a '/' that no '>' follows.
    for (;;) {
      while (p < t.size() && IsSpace(t[p])) ++p;
      if (p >= t.size()) throw Malformed("it is cut short inside <" + Shown(tag.name) + ">");
      if (t[p] == '>') break;
      if (t.compare(p, 2, "/>") == 0) {
        closesItself = true;
        // Puts p on the '>', as in the other way out of the loop, so that p + 1 is the tag's end
        // for both.
        ++p;
        break;
      }
      const size_t nameBegin = p;
      while (p < t.size() && !IsSpace(t[p]) && t[p] != '=' && t[p] != '>' && t[p] != '/') ++p;
      Attribute attribute;
      attribute.name = t.substr(nameBegin, p - nameBegin);
      while (p < t.size() && IsSpace(t[p])) ++p;
      if (attribute.name.empty() || p + 1 >= t.size() || t[p] != '=')
        throw Malformed("an attribute of <" + Shown(tag.name) + "> has no value");
      ++p;
      while (p < t.size() && IsSpace(t[p])) ++p;
      const char quote = p < t.size() ? t[p] : '\0';
      // Searches for the same quote that opened the value, so '>', '/' and the other kind of quote
      // may stand inside it.
      const size_t close = quote == '"' || quote == '\'' ? t.find(quote, p + 1) : std::string::npos;
      if (close == std::string::npos)
        throw Malformed("the attribute \"" + Shown(attribute.name) + "\" of <" + Shown(tag.name) +
                        "> is not quoted to its end");
      // The offsets span the raw text while the value is decoded, so their lengths can differ:
      // "a&amp;b" is 7 bytes in the text and 3 in the value.
      attribute.valueBegin = p + 1;
      attribute.valueEnd = close;
      attribute.value = Decoded(t.substr(p + 1, close - p - 1));
      tag.attributes.push_back(attribute);
      p = close + 1;
    }
    tag.end = p + 1;
    tag.closeEnd = closesItself ? tag.end : std::string::npos;
    // The size before the push is the index this tag is about to get.
    if (!closesItself) open.push_back(fTags.size());
    fTags.push_back(tag);
    at = tag.end;
  }
  if (!open.empty()) throw Malformed("it is cut short: <" + Shown(fTags[open.back()].name) + "> is never closed");
  // Checked once all elements are closed, so the preset found later has a real closeEnd.
  if (std::none_of(fTags.begin(), fTags.end(), [](const Tag& tag) { return tag.parent < 0 && tag.name == "preset"; }))
    throw Malformed("it holds no <preset> element");
}

void SettingsText::CollectStates() {
  for (size_t i = 0; i < fTags.size(); ++i) {
    const Tag& tag = fTags[i];
    const Attribute* name = tag.Find("name");
    const Attribute* type = tag.Find("type");
    // An element without a type is kept, with an empty type and therefore no value.
    if (tag.name != "element" || !name || (type && type->value == "ZGROUP")) continue;
    State state;
    state.name = name->value;
    state.type = type ? type->value : "";
    const char* attribute = ValueAttribute(state.type);
    const Attribute* value = attribute ? tag.Find(attribute) : nullptr;
    if (value) state.value = value->value;
    if (const Attribute* minimum = tag.Find("min")) state.minimum = minimum->value;
    if (const Attribute* maximum = tag.Find("max")) state.maximum = maximum->value;
    // Descendants follow their tag directly in fTags, so the walk stops at the first tag that
    // begins past the end of this one; for a tag that closes itself that is at once. The parent
    // test leaves out the lists of nested elements. A child without a name still adds an empty
    // entry, which keeps later names at their index.
    for (size_t j = i + 1; j < fTags.size() && fTags[j].begin < tag.closeEnd; ++j) {
      const Attribute* valueName = fTags[j].Find("name");
      if (fTags[j].parent == long(i) && fTags[j].name == "discrete")
        state.valueNames.push_back(valueName ? valueName->value : "");
    }
    fStates.push_back(state);
    fStateTags.push_back(i);
  }
}

const SettingsText::State* SettingsText::Find(const std::string& name) const {
  for (const State& state : fStates)
    if (state.name == name) return &state;
  return nullptr;
}

// Gives the raw bytes, with comments and entities as written, but nothing from before or after the
// element. Scan has already refused a text without such an element.
std::string SettingsText::PresetText() const {
  for (const Tag& tag : fTags)
    if (tag.parent < 0 && tag.name == "preset") return fText.substr(tag.begin, tag.closeEnd - tag.begin);
  return std::string();
}

std::string SettingsText::PresetVersion() const {
  for (const Tag& tag : fTags) {
    if (tag.parent >= 0 || tag.name != "preset") continue;
    std::string version;
    // Runs on after a match, so that the last of several attributes wins.
    for (const Attribute& attribute : tag.attributes)
      if (attribute.name == "version") version = attribute.value;
    return version;
  }
  return std::string();
}

const char* SettingsText::ValueAttribute(const std::string& type) {
  if (type == "ZDISCRETE") return "int32value";
  if (type == "ZFLOAT") return "floatvalue";
  if (type == "ZPOS") return "int64value";
  return nullptr;
}

// The edits are made from the end of the text backwards, so the places found for the earlier ones
// stay where they were.
SettingsText SettingsText::WithValue(const std::string& name, const std::string& value) const {
  std::string text = fText;
  bool edited = false;
  // States are in the text's order, so counting down edits the last one first. Replacing "5" by
  // "12" moves everything behind it by one byte, but no offset still to be used.
  for (size_t s = fStates.size(); s-- > 0;) {
    const char* attribute = ValueAttribute(fStates[s].type);
    if (fStates[s].name != name || !attribute) continue;
    const Tag& tag = fTags[fStateTags[s]];
    if (const Attribute* stored = tag.Find(attribute)) {
      text.replace(stored->valueBegin, stored->valueEnd - stored->valueBegin, Escaped(value));
    } else {
      // Both ends are equal only for a tag that closes itself. For "<e/>" the end is 4, so the
      // attribute goes in at 2, before the '/'.
      const size_t at = tag.closeEnd == tag.end ? tag.end - 2 : tag.end - 1;  // before "/>" or ">"
      text.insert(at, " " + std::string(attribute) + "=\"" + Escaped(value) + "\"");
    }
    edited = true;
  }
  if (!edited) throw std::runtime_error("no stored element \"" + name + "\" holds a value");
  // Offsets in fTags describe the old text, so the copy gets its own by a new parse.
  return Parse(text);
}

}  // namespace host
}  // namespace tarvo

/*
 * Holds XML text in a buffer that ends in a zero byte beyond the counted length, and splits it
 * into its top-level elements on demand. Adding text only marks the child list out of date; the
 * next question about children runs ParseChildren, which reads tags with ParseTag and gives each
 * element its inner text unparsed. While a parse is under way, questions are answered from a
 * private second parse instead of the shared list. AddChild works the other way and writes an
 * element as text, with escapes in the attribute values that ParseTag decodes again.
 */
#include "ZXMLDocument.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "ZDebug.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZXMLElement.h"

namespace tarvo {

const char ZXMLDocument::kDeclaration[] = "<?xml version=\"1.0\" standalone=\"yes\" ?>";

namespace {
// Bytes past these two limits are dropped while ParseTag scans on, so an overlong name or value is
// cut short and the tag still ends at its '>'.
const size_t kMaxAttributeName = 511;
const size_t kMaxAttributeValue = 39999;
const size_t kTextGrowth = 128;

// Attribute values are written with the characters that would end the quoted value or the tag, or
// start an entity, replaced by entities, so that any text a user typed (a scale name, say) reads
// back as itself and can never add attributes or elements. Text without them is written as is.
void AppendEscaped(std::string& out, const char* value) {
  for (const char* c = value; *c; ++c) {
    switch (*c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += *c;
    }
  }
}

// The character an entity between '&' and ';' stands for, or 0 when it is none the reader knows:
// the five named ones and numeric ones of the ASCII range (which mean the same in every encoding
// the framework reads).
char EntityCharacter(const std::string& entity) {
  if (entity == "amp") return '&';
  if (entity == "lt") return '<';
  if (entity == "gt") return '>';
  if (entity == "quot") return '"';
  if (entity == "apos") return '\'';
  if (entity.size() < 2 || entity[0] != '#') return 0;
  const bool hex = entity[1] == 'x' || entity[1] == 'X';
  const size_t first = hex ? 2 : 1;
  if (first >= entity.size()) return 0;
  long code = 0;
  for (size_t i = first; i < entity.size(); ++i) {
    const unsigned char d = static_cast<unsigned char>(entity[i]);
    if (hex ? !std::isxdigit(d) : !std::isdigit(d)) return 0;
    code = code * (hex ? 16 : 10) + (std::isdigit(d) ? d - '0' : std::tolower(d) - 'a' + 10);
    // Checked after each digit, so the number cannot overflow however many digits follow: "#x41"
    // gives 4, then 4 * 16 + 1 = 65, which is 'A', while "#200" is given up at 200.
    if (code > 127) return 0;
  }
  // "&#0;" counts as unknown and stays as text; a real zero byte would cut the value short, since
  // ParseTag passes it on as a C string.
  return code > 0 ? char(code) : 0;
}

// The value with its entities replaced; an '&' that starts no known entity (as in a menu title
// "&File") stays as it is.
std::string DecodeEntities(const std::string& value) {
  if (value.find('&') == std::string::npos) return value;
  std::string out;
  out.reserve(value.size());
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == '&') {
      const size_t end = value.find(';', i + 1);
      // Allows at most seven characters between '&' and ';', so a distant ';' is not taken for the
      // end of an entity. Reading goes on behind the ';', so "&amp;lt;" becomes "&lt;" and is not
      // decoded a second time.
      if (end != std::string::npos && end - i <= 8) {
        if (const char c = EntityCharacter(value.substr(i + 1, end - i - 1))) {
          out += c;
          i = end + 1;
          continue;
        }
      }
    }
    out += value[i++];
  }
  return out;
}

}  // namespace

// One top-level element found by a parse. `complete` is false from the opening tag until the
// matching closing tag has been read, and stays false when the text ends first.
struct ZXMLDocument::ParsedChild {
  boost::shared_ptr<ZXMLElement> element;
  bool complete;
};

// Copies the bytes, so the document does not depend on the caller's buffer afterwards; a negative
// count is taken as zero.
ZXMLDocument::ZXMLDocument(const char* bytes, int count)
    : length(count > 0 ? count : 0), children("parsed children"), parsing(false), needsParse(true), complete(true) {
  text.assign(bytes, bytes + length);
  text.push_back('\0');
  BlankComments();
}

ZXMLDocument::ZXMLDocument(boost::shared_ptr<ZFile> file)
    : length(0), children("parsed children"), parsing(false), needsParse(true), complete(true) {
  if (!file) ZTHROW(-1, "File not open for Reading");
  const SInt64 size = file->GetSize();
  // The text's length is an int; a file that does not fit cannot be read as one document.
  if (size < 0 || size >= SInt64(INT_MAX)) ZTHROW(-1, "Problem reading value from ZFile");
  // One byte more than the file holds, so that the buffer ends in the zero byte AppendText expects
  // to find last. The size limit above keeps the length within an int.
  text.assign(size_t(size) + 1, '\0');
  file->ReadValue(text.data(), UInt32(size));
  length = int(size);
}

ZXMLDocument::ZXMLDocument()
    : length(0), children("parsed children"), parsing(false), needsParse(true), complete(true) {
  text.reserve(256);
  // Even an empty document holds the zero byte, because AppendText inserts in front of the last
  // byte.
  text.push_back('\0');
}

ZXMLDocument::~ZXMLDocument() = default;

// A comment is "<!--" up to the first '>' after it, when the two bytes before that '>' are "--".
// A comment that holds a '>' before its end is therefore not blanked.
void ZXMLDocument::BlankComments() {
  int p = 0;
  while (p < length) {
    const char* open = static_cast<const char*>(std::memchr(&text[p], '<', size_t(length - p)));
    if (!open) return;
    int lt = int(open - text.data());
    const char* close = static_cast<const char*>(std::memchr(&text[lt + 1], '>', size_t(length - lt - 1)));
    if (!close) return;
    int gt = int(close - text.data());
    // The distance test keeps text[gt - 2] from reaching back before the '<'. For "<!-- a -->" at
    // the start, lt is 0 and gt is 9, and ten bytes become spaces; the length stays the same, so
    // no offset moves.
    if (length - lt >= 4 && std::memcmp(&text[lt], "<!--", 4) == 0 && gt - lt >= 2 &&
        text[gt - 1] == '-' && text[gt - 2] == '-')
      std::memset(&text[lt], ' ', size_t(gt - lt + 1));
    p = gt + 1;
  }
}

// Inserts before the closing zero byte, which thus stays last, and counts only the new bytes. When
// the buffer must grow it takes kTextGrowth bytes more than needed, so a run of small additions
// does not reallocate each time.
void ZXMLDocument::AppendText(const char* bytes, size_t count) {
  if (text.capacity() < text.size() + count) text.reserve(text.size() + count + kTextGrowth);
  text.insert(text.end() - 1, bytes, bytes + count);
  length += int(count);
  needsParse = true;
}

// Reads the tag whose '<' is at `position` and answers the index of its '>', or 0 when the text
// ends first or the position lies outside it; 0 is never the end of a tag that begins with '<'.
// The kind is 1 for an opening tag, -1 for a closing one and 0 for a comment or a tag whose '/'
// follows a space or a value, so ParseChildren can add it to its depth. A state that clears
// `consume` leaves the same byte to the next state.
int ZXMLDocument::ParseTag(ZXMLTag& tag, int position) const {
  tag.kind = 0;
  tag.ClearAttributes();
  if (position < 0 || position >= length) return 0;
  if (text[position] == '>') return position;

  std::string attrName, value;
  int nameLength = 0;
  int state = 0;
  int p = position;
  for (;;) {
    const char c = text[p];
    bool consume = true;
    switch (state) {
      case 0:  // skip '<' and spaces
        if (c != '<' && c != ' ') {
          state = 1;
          consume = false;
        }
        break;
      case 1:  // the kind
        if (c == '/') {
          tag.kind = -1;
          state = 3;
        } else {
          tag.kind = 1;
          state = 3;
          consume = false;
        }
        break;
      case 3:  // the name
        if (c == ' ') {
          if (std::strncmp(tag.name, "!--", 3) == 0) tag.kind = 0;
          state = 4;
        } else if (nameLength < ZXMLTag::kMaxName) {
          tag.name[nameLength++] = c;
          tag.name[nameLength] = '\0';
        }
        break;
      case 4:
        state = 5;
        consume = false;
        break;
      case 5:  // between attributes
        if (c == '/') {
          tag.kind = 0;
          state = 6;
          consume = false;
        } else if (c != ' ') {
          state = 6;
          consume = false;
        }
        break;
      case 6:  // attribute name
        if (c == '=' || c == ' ') {
          state = 7;
          consume = false;
        } else if (attrName.size() < kMaxAttributeName) {
          attrName.push_back(c);
        }
        break;
      case 7:
        state = 8;
        consume = false;
        break;
      case 8:  // expect '='
        if (c == '=') {
          state = 9;
        } else if (c != ' ') {
          ZTrace("ERROR: assignment expected in xml (%c found)\n", c);
        }
        break;
      case 9:  // expect a value
        if (c == '"') {
          state = 10;
        } else if (c == '/') {
          ZTrace("ERROR: Value expected, tag termination found\n");
          state = 10;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
          state = 11;
          consume = false;
        }
        break;
      case 10:  // quoted value
        if (c == '"') {
          state = 12;
          // The quote is left for state 12, so that the attribute is stored before the '>' test at
          // the end of the loop. In <a b="1"> that test would otherwise return at once and lose b.
          consume = false;
        } else if (value.size() < kMaxAttributeValue) {
          value.push_back(c);
        }
        break;
      case 11:  // bare value
        if (c == '/' || c == ' ') {
          state = 12;
          consume = false;
        } else if (value.size() < kMaxAttributeValue) {
          value.push_back(c);
        }
        break;
      case 12:  // store
        tag.AddAttribute(attrName.c_str(), DecodeEntities(value).c_str());
        attrName.clear();
        value.clear();
        // In <a b=5/> the '/' ends the value but must also reach state 5, which sets the kind to
        // 0.
        if (c == '/') consume = false;
        state = 5;
        break;
    }
    if (consume) {
      ++p;
      if (p >= length) return 0;
      // A '>' ends the tag in every state, even inside a quoted value, which is why AppendEscaped
      // writes it as an entity.
      if (text[p] == '>') return p;
    }
  }
}

// Collects the top-level elements by counting open tags. In "<a><b></b></a>" the depth goes 1, 2,
// 1, 0; only at 0, with the name equal to "a", does the element end, and "<b></b>" has become its
// text. Answers false when the text ends inside an opening tag at the top level; an element that
// is never closed stays in `out` marked incomplete.
bool ZXMLDocument::ParseChildren(std::vector<ParsedChild>& out) const {
  ZXMLTag scratch;
  int depth = 0;
  // Only tested for null, to tell whether an element is open; the element itself is reached
  // through currentIndex.
  ParsedChild* current = nullptr;
  size_t currentIndex = 0;
  std::string currentName;
  int p = 0;
  while (p < length) {
    const char c = text[p];
    if (c != '<') {
      if (current) out[currentIndex].element->AppendByte(c);
      ++p;
      continue;
    }
    const int end = ParseTag(scratch, p);
    depth += scratch.kind;
    if (!current) {
      if (std::strcmp(scratch.name, "?xml") == 0) {
        --depth;  // the declaration counts as neither open nor close
        ++p;
      } else if (scratch.kind == 1) {
        if (end == 0) return false;  // the text ends inside the tag
        currentName = scratch.name;
        out.push_back({boost::shared_ptr<ZXMLElement>(new ZXMLElement(scratch)), false});
        currentIndex = out.size() - 1;
        current = &out[currentIndex];
        p = end + 1;
      } else if (scratch.kind == 0) {
        out.push_back({boost::shared_ptr<ZXMLElement>(new ZXMLElement(scratch)), true});
        ++p;
      } else {
        ++p;
      }
    } else if (depth == 0 && currentName == scratch.name) {
      out[currentIndex].complete = end != 0;  // not when the text ends inside the closing tag
      current = nullptr;
      // The rest of the closing tag, such as "/a>", is then passed over as text outside any
      // element.
      ++p;
    } else {
      // Only the '<' is copied here. The rest of the nested tag follows byte by byte through the
      // first branch, so the element receives it unchanged.
      out[currentIndex].element->AppendByte('<');
      ++p;
    }
  }
  return true;
}

// Rebuilds the child list only after the text has changed. It returns without a usable list while
// `parsing` is set, so its callers must test that flag again and then parse for themselves.
void ZXMLDocument::EnsureParsed() {
  if (parsing.load() || !needsParse) return;
  children.Clear();
  parsing = true;
  std::vector<ParsedChild> parsed;
  bool whole = ParseChildren(parsed);
  for (auto& child : parsed) {
    children.PushBack(child.element);
    whole = whole && child.complete;
  }
  complete = whole;
  parsing = false;
  needsParse = false;
}

int ZXMLDocument::CountChildren() {
  // If a parse is still running after this, the list may be half filled, so the count comes from a
  // local parse that leaves out unfinished children.
  EnsureParsed();
  if (parsing.load()) {
    std::vector<ParsedChild> parsed;
    ParseChildren(parsed);
    int n = 0;
    for (auto& child : parsed) n += child.complete ? 1 : 0;
    return n;
  }
  return children.Count();
}

boost::shared_ptr<ZXMLElement> ZXMLDocument::GetChild(int index) {
  EnsureParsed();
  if (index < 0) return boost::shared_ptr<ZXMLElement>();
  // This path makes new elements on every call, so two calls with the same index give different
  // objects.
  if (parsing.load()) {
    std::vector<ParsedChild> parsed;
    ParseChildren(parsed);
    int n = 0;
    for (auto& child : parsed)
      if (child.complete && n++ == index) return child.element;
    return boost::shared_ptr<ZXMLElement>();
  }
  if (index >= children.Count()) return boost::shared_ptr<ZXMLElement>();
  return children.GetAt(index);
}

bool ZXMLDocument::IsComplete() {
  EnsureParsed();
  if (parsing.load()) {
    std::vector<ParsedChild> parsed;
    bool whole = ParseChildren(parsed);
    for (auto& child : parsed) whole = whole && child.complete;
    return whole;
  }
  return complete;
}

int ZXMLDocument::CountNamedChildren(const char* name) {
  int count = CountChildren();
  int n = 0;
  for (int i = 0; i < count; ++i) {
    auto child = GetChild(i);
    if (child && std::strcmp(child->GetName(), name) == 0) ++n;
  }
  return n;
}

// `n` counts from 0 among the children of that name and is lowered only when the name matches.
// With n = 1 the first match lowers it to 0 and the second is returned; a negative or too large n
// gives an empty pointer.
boost::shared_ptr<ZXMLElement> ZXMLDocument::GetNamedChild(const char* name, int n) {
  int count = CountChildren();
  for (int i = 0; i < count; ++i) {
    auto child = GetChild(i);
    if (child && std::strcmp(child->GetName(), name) == 0 && n-- == 0) return child;
  }
  return boost::shared_ptr<ZXMLElement>();
}

// Writes the child out as text and does not keep the object: later changes to `child` do not reach
// this document, and GetChild gives another element parsed from the text. A negative indent counts
// as none.
void ZXMLDocument::AddChild(boost::shared_ptr<ZXMLElement> child, int indent) {
  if (!child) return;
  const std::string tabs(indent > 0 ? size_t(indent) : 0, '\t');
  std::string out = tabs;
  out += '<';
  out += child->GetName();
  for (int i = 0; i < child->CountAttributes(); ++i) {
    out += ' ';
    out += child->GetAttributeName(i);
    out += "=\"";
    AppendEscaped(out, child->GetAttributeValue(i));
    out += '"';
  }
  out += ">\n";
  // The inner text is already markup, so it is copied without escaping; only attribute values are
  // escaped.
  out.append(child->GetText(), size_t(child->GetLength()));
  out += tabs;
  out += "</";
  out += child->GetName();
  out += ">\n";
  AppendText(out.data(), out.size());
}

void ZXMLDocument::Dump() {
  ZTrace("length %d capacity %d\n", length, int(text.capacity()));
  for (int i = 0; i < length; ++i) ZTrace("%c", text[i]);
}

bool ZXMLDocument::HasXMLDeclaration(const char* bytes, int count) {
  // The match is byte for byte, so a declaration with other spacing or other attributes fails, and
  // at least one byte must follow it.
  return bytes && count > kDeclarationLength && std::memcmp(bytes, kDeclaration, kDeclarationLength) == 0;
}

}  // namespace tarvo

#include "ZXMLDocument.h"

#include <algorithm>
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
const size_t kMaxAttributeName = 511;
const size_t kMaxAttributeValue = 39999;
// A value is collected as written, with its entities, and cut to kMaxAttributeValue once decoded:
// the writer's longest entity ("&quot;") takes six bytes, so whatever it writes is read whole.
const size_t kMaxWrittenValue = 6 * kMaxAttributeValue;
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
    if (code > 127) return 0;
  }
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

struct ZXMLDocument::ParsedChild {
  boost::shared_ptr<ZXMLElement> element;
  bool complete;
};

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
  text.assign(size_t(size) + 1, '\0');
  file->ReadValue(text.data(), UInt32(size));
  length = int(size);
}

ZXMLDocument::ZXMLDocument()
    : length(0), children("parsed children"), parsing(false), needsParse(true), complete(true) {
  text.reserve(256);
  text.push_back('\0');
}

ZXMLDocument::~ZXMLDocument() = default;

// A comment runs from "<!--" to the next "-->", whatever it holds. One left open is kept as it
// is: the child parser finds it and reports the text incomplete.
void ZXMLDocument::BlankComments() {
  int p = 0;
  while (p < length) {
    const int start = FindComment(p);
    if (start < 0) return;
    const int end = CommentEnd(start);
    if (end < 0) return;
    std::memset(&text[size_t(start)], ' ', size_t(end - start));
    p = end;
  }
}

int ZXMLDocument::FindComment(int from) const {
  const char* begin = text.data();
  const char* end = begin + length;
  for (const char* p = begin + from; p + 4 <= end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    if (!p || end - p < 4) return -1;
    if (std::memcmp(p, "<!--", 4) == 0) return int(p - begin);
  }
  return -1;
}

int ZXMLDocument::CommentEnd(int start) const {
  const char* begin = text.data();
  const char* end = begin + length;
  for (const char* p = begin + start + 4; p + 3 <= end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '-', size_t(end - p)));
    if (!p || end - p < 3) return -1;
    if (p[1] == '-' && p[2] == '>') return int(p - begin) + 3;
  }
  return -1;
}

// The buffer grows at least by half its size, so that a text built a byte at a time costs time
// in proportion to its length.
void ZXMLDocument::AppendText(const char* bytes, size_t count) {
  const size_t needed = text.size() + count;
  if (text.capacity() < needed) text.reserve(std::max(needed + kTextGrowth, text.capacity() + text.capacity() / 2));
  text.insert(text.end() - 1, bytes, bytes + count);
  length += int(count);
  needsParse = true;
}

bool ZXMLDocument::IsElementName(const char* name) {
  if (!name || !*name || *name == '!' || *name == '?' || *name == '/') return false;
  for (const char* c = name; *c; ++c)
    if (std::strchr("<>=\"'", *c) || std::isspace(static_cast<unsigned char>(*c))) return false;
  return true;
}

int ZXMLDocument::ParseTag(ZXMLTag& tag, int position) const {
  bool broken = false;
  const int end = ScanTag(tag, position, broken);
  return broken ? 0 : end;
}

// The state machine of the dialect's tags. A '<' outside a quoted value stops it: what came before
// is no tag (`broken`), and the '<' may start the next one. So no byte is scanned as part of two
// tags, which keeps a parse linear in the text's length.
int ZXMLDocument::ScanTag(ZXMLTag& tag, int position, bool& broken) const {
  tag.kind = 0;
  tag.name[0] = '\0';
  tag.ClearAttributes();
  broken = false;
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
          consume = false;
        } else if (value.size() < kMaxWrittenValue) {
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
      case 12:  // store; a name the writer could not write back is no attribute
        if (IsElementName(attrName.c_str()))
          tag.AddAttribute(attrName.c_str(), DecodeEntities(value).substr(0, kMaxAttributeValue).c_str());
        attrName.clear();
        value.clear();
        if (c == '/') consume = false;
        state = 5;
        break;
    }
    if (consume) {
      ++p;
      if (p >= length) return 0;
      if (text[p] == '>') return p;
      if (text[p] == '<' && state != 10) {
        broken = true;
        return p;
      }
    }
  }
}

// One pass from the start. Text between tags is copied to the element being collected in spans;
// a comment is passed over whole (and kept in the collected text); a tag whose name is no element
// name (the declaration, "<!DOCTYPE", a stray '<') counts for nothing; every other tag moves the
// running depth by its kind. Elements nested deeper than kMaxDepth make the text unreadable as a
// whole, which bounds the work of readers that descend into every level.
bool ZXMLDocument::ParseChildren(std::vector<ParsedChild>& out) const {
  ZXMLTag scratch;
  int depth = 0;
  bool whole = true;
  ZXMLElement* current = nullptr;
  std::string currentName;
  const char* begin = text.data();
  int p = 0;
  while (p < length) {
    const char* lt = static_cast<const char*>(std::memchr(begin + p, '<', size_t(length - p)));
    const int next = lt ? int(lt - begin) : length;
    if (current && next > p) current->AppendText(begin + p, size_t(next - p));
    if (!lt) break;
    p = next;

    if (length - p >= 4 && std::memcmp(begin + p, "<!--", 4) == 0) {
      const int end = CommentEnd(p);
      if (end < 0) {  // a comment left open
        if (current) current->AppendText(begin + p, size_t(length - p));
        return false;
      }
      if (current) current->AppendText(begin + p, size_t(end - p));
      p = end;
      continue;
    }

    bool broken = false;
    const int end = ScanTag(scratch, p, broken);
    if (end == 0) {  // the text ends inside the tag: no tag can follow, since no '>' does
      if (current) current->AppendText(begin + p, size_t(length - p));
      return false;
    }
    const int after = broken ? end : end + 1;
    if (broken || !IsElementName(scratch.name)) {
      if (current) current->AppendText(begin + p, size_t(after - p));
      p = after;
      continue;
    }
    depth += scratch.kind;
    if (depth > kMaxDepth) whole = false;
    if (!current) {
      if (scratch.kind == 1) {
        currentName = scratch.name;
        out.push_back({boost::shared_ptr<ZXMLElement>(new ZXMLElement(scratch)), false});
        current = out.back().element.get();
      } else if (scratch.kind == 0) {
        out.push_back({boost::shared_ptr<ZXMLElement>(new ZXMLElement(scratch)), true});
      }
    } else if (depth == 0 && currentName == scratch.name) {
      out.back().complete = true;
      current = nullptr;
    } else {
      current->AppendText(begin + p, size_t(after - p));
    }
    p = after;
  }
  return whole;
}

void ZXMLDocument::EnsureParsed() {
  if (parsing.load() || !needsParse) return;
  children.Clear();
  cache.clear();
  byName.clear();
  parsing = true;
  std::vector<ParsedChild> parsed;
  bool whole = ParseChildren(parsed);
  for (auto& child : parsed) {
    children.PushBack(child.element);
    byName[child.element->GetName()].push_back(int(cache.size()));
    cache.push_back(child.element);
    whole = whole && child.complete;
  }
  complete = whole;
  parsing = false;
  needsParse = false;
}

int ZXMLDocument::CountChildren() {
  EnsureParsed();
  if (parsing.load()) {
    std::vector<ParsedChild> parsed;
    ParseChildren(parsed);
    int n = 0;
    for (auto& child : parsed) n += child.complete ? 1 : 0;
    return n;
  }
  return int(cache.size());
}

boost::shared_ptr<ZXMLElement> ZXMLDocument::GetChild(int index) {
  EnsureParsed();
  if (index < 0) return boost::shared_ptr<ZXMLElement>();
  if (parsing.load()) {
    std::vector<ParsedChild> parsed;
    ParseChildren(parsed);
    int n = 0;
    for (auto& child : parsed)
      if (child.complete && n++ == index) return child.element;
    return boost::shared_ptr<ZXMLElement>();
  }
  if (size_t(index) >= cache.size()) return boost::shared_ptr<ZXMLElement>();
  return cache[size_t(index)];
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
  if (!name) return 0;
  EnsureParsed();
  if (parsing.load()) {
    int count = CountChildren();
    int n = 0;
    for (int i = 0; i < count; ++i) {
      auto child = GetChild(i);
      if (child && std::strcmp(child->GetName(), name) == 0) ++n;
    }
    return n;
  }
  const auto found = byName.find(name);
  return found == byName.end() ? 0 : int(found->second.size());
}

boost::shared_ptr<ZXMLElement> ZXMLDocument::GetNamedChild(const char* name, int n) {
  if (!name || n < 0) return boost::shared_ptr<ZXMLElement>();
  EnsureParsed();
  if (parsing.load()) {
    int count = CountChildren();
    for (int i = 0; i < count; ++i) {
      auto child = GetChild(i);
      if (child && std::strcmp(child->GetName(), name) == 0 && n-- == 0) return child;
    }
    return boost::shared_ptr<ZXMLElement>();
  }
  const auto found = byName.find(name);
  if (found == byName.end() || size_t(n) >= found->second.size()) return boost::shared_ptr<ZXMLElement>();
  return cache[size_t(found->second[size_t(n)])];
}

// Names the reader would take otherwise (one holding '<', '=' or a space, one beginning with
// '/') are refused rather than written into a text that reads back as something else.
void ZXMLDocument::AddChild(boost::shared_ptr<ZXMLElement> child, int indent) {
  if (!child) return;
  if (!IsElementName(child->GetName()))
    ZTHROW(-1, std::string("The XML element \"") + child->GetName() + "\" cannot be written: its name is no element name.");
  const std::string tabs(indent > 0 ? size_t(indent) : 0, '\t');
  std::string out = tabs;
  out += '<';
  out += child->GetName();
  child->ForEachAttribute([&](const char* name, const char* value) {
    if (!IsElementName(name))
      ZTHROW(-1, std::string("The XML element \"") + child->GetName() + "\" cannot be written: its attribute name \"" +
                     name + "\" is no attribute name.");
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
  });
  out += ">\n";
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
  return bytes && count > kDeclarationLength && std::memcmp(bytes, kDeclaration, kDeclarationLength) == 0;
}

}  // namespace tarvo

// The XML reader on any text, as a resource or chunk (comments blanked) and as a file read whole
// (comments kept). Property: the elements read, written again by the writer and read back, are
// the same elements: names, attributes in order, and child elements, level by level.
#include <boost/shared_ptr.hpp>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using tarvo::ZXMLDocument;
using tarvo::ZXMLElement;
typedef boost::shared_ptr<ZXMLElement> ElementPtr;

namespace {

// Levels compared. Every level is read by the same parse of its element's text, so a few levels
// show what all would; comparing all would cost the depth times the size of every input.
const int kLevels = 8;

// A document holding exactly the given bytes, without the comment blanking of the text
// constructor: what a preset file read whole holds.
class WholeFile : public ZXMLDocument {
 public:
  explicit WholeFile(const std::string& text) { AppendText(text.data(), text.size()); }
};

// The elements of a document as one string: each as its name, its attributes and its children,
// with every part prefixed by its length so that no two trees give the same string.
void Describe(ZXMLDocument& document, int level, std::string& out) {
  const int count = document.CountChildren();
  out += "[" + std::to_string(count);
  for (int i = 0; i < count; ++i) {
    ElementPtr child = document.GetChild(i);
    FUZZ_CHECK(child, "a counted child exists");
    const std::string name = child->GetName();
    FUZZ_CHECK(ZXMLDocument::IsElementName(name.c_str()), "the reader makes only element names");
    out += " " + std::to_string(name.size()) + ":" + name;
    child->ForEachAttribute([&](const char* attribute, const char* value) {
      FUZZ_CHECK(ZXMLDocument::IsElementName(attribute), "the reader makes only attribute names");
      out += " " + std::to_string(std::strlen(attribute)) + ":" + attribute + "=" +
             std::to_string(std::strlen(value)) + ":" + value;
    });
    if (level < kLevels) Describe(*child, level + 1, out);
  }
  out += "]";
}

// The element and its child elements made again through the setters and the writer.
ElementPtr Rebuilt(const ElementPtr& element, int level) {
  ElementPtr copy(new ZXMLElement(element->GetName()));
  element->ForEachAttribute([&](const char* attribute, const char* value) { copy->SetAttribute(attribute, value); });
  if (level < kLevels)
    for (int i = 0; i < element->CountChildren(); ++i) copy->AddChild(Rebuilt(element->GetChild(i), level + 1), 0);
  return copy;
}

void CheckRoundTrip(ZXMLDocument& document) {
  std::string read;
  Describe(document, 0, read);
  ZXMLElement container;
  try {
    for (int i = 0; i < document.CountChildren(); ++i) container.AddChild(Rebuilt(document.GetChild(i), 0), 0);
  } catch (const tarvo::ZException&) {
    FUZZ_CHECK(false, "the writer takes every element the reader made");
  }
  ZXMLDocument back(container.GetText(), container.GetLength());
  std::string reread;
  Describe(back, 0, reread);
  FUZZ_CHECK(read == reread, "what was read is written and read back unchanged");
  if (document.IsComplete()) FUZZ_CHECK(back.IsComplete(), "a complete text is written complete");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = tarvo::fuzz::Text(data, size);
  ZXMLDocument blanked(text.data(), int(text.size()));
  CheckRoundTrip(blanked);
  WholeFile whole(text);
  CheckRoundTrip(whole);
  return 0;
}

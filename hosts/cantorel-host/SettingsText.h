// The text of an XML settings chunk or preset file as the host reads and edits it: one `preset`
// element around the document's state, in which every stored element is an `element` tag with its
// `name`, its `type` and the value attribute of that type ("int32value" for a discrete element,
// "floatvalue" for a float, "int64value" for a position), and a discrete element that stores its
// value list has it as `discrete` children with a `name` each. Groups hold their members in
// `subelements`; an element may be stored more than once (the document writes the states of its
// networks' bays and its own tree), and each copy is applied when the plug-in loads the text.
//
// Only tags are read: text between them is kept as it is and never interpreted. Comments,
// declarations and processing instructions are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvo {
namespace host {

class SettingsText {
 public:
  // A stored element that holds a value: every type but "ZGROUP".
  struct State {
    std::string name;
    std::string type;                     // "ZDISCRETE", "ZFLOAT", "ZPOS", "ZBUFFER", ...
    std::string value;                    // the value attribute of the type as written; empty when none
    std::vector<std::string> valueNames;  // a stored value list, index 0 first; usually empty
    std::string minimum, maximum;         // a float's stored range ("min", "max"); empty when none
  };

  // Raises std::runtime_error with the reason (in words, without the source's name) when the text
  // is not well nested or holds no whole top-level `preset` element.
  static SettingsText Parse(const std::string& text);

  const std::string& Text() const { return fText; }
  // Every stored state, in the text's order.
  const std::vector<State>& States() const { return fStates; }
  // The first state named `name`, or null.
  const State* Find(const std::string& name) const;
  // The text of the first top-level `preset` element, from its start tag to the end of its end tag.
  std::string PresetText() const;
  // The `version` of the first top-level `preset` element (the last attribute of that name, as the
  // plug-in reads it); empty when it has none.
  std::string PresetVersion() const;

  // The attribute that holds a value of `type`, or null for a type whose value is no attribute.
  static const char* ValueAttribute(const std::string& type);
  // A copy in which every state named `name` holds `value` (written escaped) in the value attribute
  // of its type. Raises std::runtime_error when no state of that name has a value attribute.
  SettingsText WithValue(const std::string& name, const std::string& value) const;

 private:
  struct Attribute {
    std::string name;
    std::string value;  // decoded
    size_t valueBegin;  // the raw value in the text, between its quotes
    size_t valueEnd;
  };
  struct Tag {
    std::string name;
    std::vector<Attribute> attributes;
    size_t begin;     // '<'
    size_t end;       // past '>'
    size_t closeEnd;  // past the '>' of its end tag (its own end when it closes itself)
    long parent;      // index of the enclosing tag, -1 at the top
    const Attribute* Find(const char* name) const;
  };

  SettingsText() = default;
  void Scan();
  void CollectStates();

  std::string fText;
  std::vector<Tag> fTags;
  std::vector<State> fStates;
  std::vector<size_t> fStateTags;  // the tag of each state
};

}  // namespace host
}  // namespace tarvo

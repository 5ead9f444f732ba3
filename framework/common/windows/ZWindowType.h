// ZWindowType: one `windowtype` of a window manager: the window's name, the class-registry class
// that builds it, and the whole element, handed unchanged to that class's XML constructor.
//
// Thread rule: built once and only read afterwards, from any thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace tarvo {

class ZXMLElement;

class ZWindowType {
 public:
  // Copies `name` and `class` when present and keeps the element. Another tag than `windowtype`
  // leaves the type without name, class or element.
  explicit ZWindowType(boost::shared_ptr<ZXMLElement> xml);

  const std::string& GetName() const { return name; }
  const std::string& GetClass() const { return className; }
  boost::shared_ptr<ZXMLElement> GetElement() const { return element; }

 private:
  std::string name;       // empty when absent
  std::string className;  // empty when absent: building the window then fails in the registry
  boost::shared_ptr<ZXMLElement> element;
};

}  // namespace tarvo

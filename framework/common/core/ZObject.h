// ZObject: the root of every framework class that has a name, can write itself as an XML element,
// or is made from XML by registered class name (ZClassRegistry). The name is the instance's name
// (a bay name such as "PsolaBay", an element or document name), not its class.
//
// Thread rule: no lock; an object is named and written by the thread that owns it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace tarvo {

class ZXMLElement;

class ZObject {
 public:
  ZObject();
  explicit ZObject(const char* name);  // null gives an empty name
  // The name is the element's first `name` attribute, empty when there is none; nothing else of
  // the element is read.
  explicit ZObject(boost::shared_ptr<ZXMLElement> xml);
  ZObject(const ZObject& other);
  virtual ~ZObject();

  // The run-time class test: true for the class-family name of this class or of a base, up to
  // "ZObject" (exact, case-sensitive).
  virtual bool IsKindOf(const char* className);
  // True when `className` is `own`: the test each class's IsKindOf makes before it asks its base
  // class, so the class chain is followed once, from the most derived class down.
  static bool IsClassName(const char* className, const char* own);
  // The class-family name ("ZObject" here; "ZViewClass", "ZElementClass", ... in subclasses). It
  // is not the name under which a class is registered for XML.
  virtual const char* GetClassName();
  // Makes the element of this object: its tag and header attributes (`name`, `class`, ...).
  virtual boost::shared_ptr<ZXMLElement> ExtractHeader();
  // Appends value attributes and children to the element made by ExtractHeader.
  virtual void ExtractBody(boost::shared_ptr<ZXMLElement> element);
  // Restores the state written by Extract; a plain object has none.
  virtual void Load(boost::shared_ptr<ZXMLElement> element);
  virtual void Dump();

  // ExtractHeader, then ExtractBody on its element; raises what either raises.
  boost::shared_ptr<ZXMLElement> Extract();

  void SetName(const char* name);  // null leaves the name as it is
  // Valid until the name changes or the object goes.
  const char* GetName() const { return name.c_str(); }

 private:
  std::string name;
};

}  // namespace tarvo

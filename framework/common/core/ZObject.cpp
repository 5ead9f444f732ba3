/*
 * Gives the root's defaults for naming, the class test and XML writing. Extract drives the writing
 * through two virtual steps, ExtractHeader to make the element and ExtractBody to fill it, so a
 * subclass changes either step without touching Extract.
 */
#include "ZObject.h"

#include <cstring>

#include "ZDebug.h"
#include "ZXMLElement.h"

namespace tarvo {

ZObject::ZObject() {}

ZObject::ZObject(const char* name) : name(name ? name : "") {}

ZObject::ZObject(boost::shared_ptr<ZXMLElement> xml) {
  // A null element counts as one without the attribute: the name stays empty.
  const char* value = xml ? xml->GetAttribute("name") : nullptr;
  if (value) name = value;
}

ZObject::ZObject(const ZObject& other) : name(other.name) {}

ZObject::~ZObject() {}

bool ZObject::IsKindOf(const char* className) { return IsClassName(className, "ZObject"); }

bool ZObject::IsClassName(const char* className, const char* own) {
  // The null tests come first because strcmp needs two real strings; null on either side answers
  // false.
  return className && own && std::strcmp(className, own) == 0;
}

const char* ZObject::GetClassName() { return "ZObject"; }

boost::shared_ptr<ZXMLElement> ZObject::ExtractHeader() {
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("ZObject"));
  element->SetAttribute("name", name.c_str());
  element->SetAttribute("class", "ZObject");
  return element;
}

void ZObject::ExtractBody(boost::shared_ptr<ZXMLElement>) {}

void ZObject::Load(boost::shared_ptr<ZXMLElement>) {}

void ZObject::Dump() { ZTrace("%s %s\n", GetClassName(), name.c_str()); }

boost::shared_ptr<ZXMLElement> ZObject::Extract() {
  boost::shared_ptr<ZXMLElement> element = ExtractHeader();
  ExtractBody(element);
  return element;
}

void ZObject::SetName(const char* name) {
  if (name) this->name = name;
}

}  // namespace tarvo

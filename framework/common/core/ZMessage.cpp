/*
 * Builds messages from XML and does the name lookups behind the header's templates. The XML
 * constructor turns the id's name into a number through ZMessageRegistry, then hands each child to
 * AddXMLItem, which either makes an object through the application's class registry or picks a
 * typed reader by tag. Both ways end in AddItem, so the first item of a name wins. Reading goes
 * through Find, which FindItem calls; Require adds RaiseMissing for a failed read. The registry
 * must exist before a message is read from XML.
 */
#include "ZMessage.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "ZAppServices.h"
#include "ZClassRegistry.h"
#include "ZColor.h"
#include "ZDebug.h"
#include "ZException.h"
#include "ZHandler.h"
#include "ZMessageRegistry.h"
#include "ZRect.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

typedef boost::shared_ptr<ZXMLElement> ElementPtr;

// Readers of the typed XML items: each adds the child's value under `name`; absent value
// attributes give the getters' defaults.
void AddPoint(ZMessage& m, const char* name, const ElementPtr& e) {
  m.AddItem(name, ZPoint(e->GetIntAttribute("x"), e->GetIntAttribute("y")));
}

// The far edge of a rect item given by its near edge and extent; one beyond the integer range is
// refused rather than wrapped.
int EdgeOf(const char* name, int edge, int extent) {
  // Summed in 64 bits because the sum of two ints can overflow: edge 2147483000 with extent 1000
  // gives 2147484000, which is above 2147483647 and raises.
  const int64_t far = int64_t(edge) + int64_t(extent);
  if (far < INT32_MIN || far > INT32_MAX)
    ZTHROW(-1, std::string("The rect item \"") + name + "\" reaches beyond the integer range.");
  return int(far);
}

// Either corner form: an absent right or bottom (-1) is made from left + width or top + height
// when those are given.
void AddRect(ZMessage& m, const char* name, const ElementPtr& e) {
  ZRect r(e->GetIntAttribute("left"), e->GetIntAttribute("top"), e->GetIntAttribute("right"),
          e->GetIntAttribute("bottom"));
  const int width = e->GetIntAttribute("width");
  const int height = e->GetIntAttribute("height");
  // -1 doubles as the mark of an absent attribute, so a right edge written as -1 is also replaced
  // when a width is given. Left 10 and width 50 give right 60; with left absent too, left is -1
  // and right becomes 49. Any other right edge wins over the width.
  if (r.right == -1 && width != -1) r.right = EdgeOf(name, r.left, width);
  if (r.bottom == -1 && height != -1) r.bottom = EdgeOf(name, r.top, height);
  m.AddItem(name, r);
}

void AddColor(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, ZColorFromXML(*e)); }

void AddString(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetStringAttribute("value")); }
// AddItem deduces the item's type from what the getter returns. A receiver must ask FindItem for
// that same type or, for an integer, for an integer or enumeration type of the same size.
void AddInt8(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetInt8Attribute("value")); }
void AddUInt8(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetUInt8Attribute("value")); }
void AddInt16(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetInt16Attribute("value")); }
void AddUInt16(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetUInt16Attribute("value")); }
void AddInt32(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetIntAttribute("value")); }
void AddUInt32(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetUIntAttribute("value")); }
void AddInt64(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetInt64Attribute("value")); }
void AddUInt64(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetUInt64Attribute("value")); }
void AddFloat(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetFloatAttribute("value")); }
void AddDouble(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetDoubleAttribute("value")); }
void AddZFloat(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetZFloatAttribute("value")); }
void AddBool(ZMessage& m, const char* name, const ElementPtr& e) { m.AddItem(name, e->GetBoolAttribute("value")); }

struct ItemReader {
  const char* tag;
  void (*add)(ZMessage&, const char*, const ElementPtr&);
};

const ItemReader kItemReaders[] = {
    {"ZPoint", AddPoint},   {"ZRect", AddRect},     {"ZColor", AddColor},   {"ZString", AddString},
    {"int8", AddInt8},      {"uint8", AddUInt8},    {"int16", AddInt16},    {"uint16", AddUInt16},
    {"int32", AddInt32},    {"uint32", AddUInt32},  {"int64", AddInt64},    {"uint64", AddUInt64},
    {"float", AddFloat},    {"double", AddDouble},  {"zfloat", AddZFloat},  {"bool", AddBool},
};

const char* RequiredName(const ElementPtr& child) {
  const char* name = child->GetAttribute("name");
  if (!name) ZTHROW(-1, std::string("Message item <") + child->GetName() + "> has no name in XML");
  return name;
}

}  // namespace

ZMessage::ZMessage(int what) : what(what) {}

// When anything here raises, the destructor does not run, but the item map is already built and
// frees the items added so far.
ZMessage::ZMessage(boost::shared_ptr<ZXMLElement> xml, ZHandler* owner) : what(0) {
  if (!xml) ZTHROW(-1, "Message XML is missing");
  const char* id = xml->GetAttribute("id");
  if (!id) ZTHROW(-1, "Message in XML has no id");
  ZMessageRegistry* registry = ZMessageRegistry::Get();
  if (!registry) ZTHROW(-1, "No message registry: message names cannot be looked up");
  what = registry->Lookup(id);
  const int count = xml->CountChildren();
  for (int i = 0; i < count; ++i) {
    ElementPtr child = xml->GetChild(i);
    if (child) AddXMLItem(child, owner);
  }
}

ZMessage::~ZMessage() {}

void ZMessage::AddXMLItem(boost::shared_ptr<ZXMLElement> child, ZHandler* owner) {
  if (child->NameEquals("ZObject")) {
    // The object is made before its name is read, and released again when the name is taken.
    const char* className = child->GetAttribute("class");
    if (!className) ZTHROW(-1, "ZObject item has no class in XML");
    ZAppServices* app = owner ? owner->GetAppServices() : nullptr;
    if (!app) ZTHROW(-1, "ZObject item in XML needs an application to make it");
    boost::shared_ptr<ZObject> object = app->GetClassRegistry()->Create(className, child);
    // Stored as a shared pointer to ZObject whatever class was made, so FindItem answers only for
    // exactly that pointer type and the receiver has to cast down itself.
    AddItem(RequiredName(child), object);
    return;
  }
  for (const ItemReader& reader : kItemReaders) {
    if (child->NameEquals(reader.tag)) {
      // The name is demanded only once a tag has matched, so a child with an unknown tag is
      // skipped even when it has no name.
      reader.add(*this, RequiredName(child), child);
      return;
    }
  }
}

boost::shared_ptr<ZXMLElement> ZMessage::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZMessage::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

void ZMessage::Dump() {
  for (const auto& item : items) ZTrace("item %s: %s\n", item.first.c_str(), item.second->GetTypeName().c_str());
}

bool ZMessage::RemoveItem(const char* name) { return items.erase(name ? name : "") > 0; }

void ZMessage::RaiseMissing(const char* missingText) { ZTHROW(-1, missingText ? missingText : ""); }

// With one item a single comparison answers; more items take the ordered search.
const ZMsgItem* ZMessage::Find(const char* name) const {
  if (items.empty()) return nullptr;
  // A null name is read as the empty name, as in AddItem and RemoveItem, so an item added under
  // either is found under both.
  const char* key = name ? name : "";
  if (items.size() == 1) {
    const auto& only = *items.begin();
    return only.first == key ? only.second.get() : nullptr;
  }
  auto it = items.find(key);
  // The map keeps ownership: the pointer is good until the item is removed or the message is
  // destroyed.
  return it == items.end() ? nullptr : it->second.get();
}

}  // namespace tarvo

// ZMessage: what handlers send each other through a looper's queue: an id (ZMessageIds.h) and
// any number of named items, each holding one value of a fixed type. Messages are held and passed
// by shared pointer and never copied: every receiver of a broadcast gets the same object.
//
// Thread rule: the sender fills a message before posting it; afterwards it is only read, by any
// number of threads, and its items are not locked.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "ZMessageIds.h"
#include "ZMsgTemplateItem.h"
#include "ZObject.h"

namespace tarvo {

class ZHandler;

// The item "elementid" of the element messages ("ZELEMENTCHANGED", "ZELEMENTUPDATED",
// "ZATTACHEDTOELEMENT"): the element's address, as wide as a pointer so that it converts back.
typedef intptr_t ZElementId;
inline ZElementId ToElementId(const void* element) { return reinterpret_cast<ZElementId>(element); }

class ZMessage : public ZObject {
 public:
  // Items by name, in byte order of the names.
  typedef std::map<std::string, std::unique_ptr<ZMsgItem>> ItemMap;

  explicit ZMessage(int what);
  // Reads the XML form of a message: the id named by the attribute `id` (ZMessageRegistry), and
  // one item per child element, typed by the child's tag and named by its `name`; children of
  // other tags are skipped and a name already present keeps its first item. A "ZObject" child is
  // made through the class registry of `owner`'s application. Raises ZException -1 for an unknown
  // message or class, and for an `id`, `name` or `class` that is missing; no message is made then.
  ZMessage(boost::shared_ptr<ZXMLElement> xml, ZHandler* owner);
  ~ZMessage() override;
  ZMessage(const ZMessage&) = delete;
  ZMessage& operator=(const ZMessage&) = delete;

  // Messages are not written to XML: both raise ZException -2.
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;
  void Dump() override;

  // Adds a copy of `value` under `name` (the empty name is an ordinary name). False, and the first
  // value kept, when the name is taken.
  template <typename T>
  bool AddItem(const char* name, const T& value) {
    std::string key(name ? name : "");
    if (items.count(key)) return false;
    items.emplace(key, std::unique_ptr<ZMsgItem>(new ZMsgTemplateItem<T>(value)));
    return true;
  }

  // Copies the value of the item called exactly `name` into `value`. Asked with the type it was
  // added with, an item always answers; an integer or enumeration item also answers for another
  // integer or enumeration type of the same size. Any other type gets false, as does a name with
  // no item; `value` is then left alone.
  template <typename T>
  bool FindItem(const char* name, T& value) const {
    const ZMsgItem* item = Find(name);
    if (!item) return false;
    if (item->GetValueType() == typeid(T)) {
      value = static_cast<const ZMsgTemplateItem<T>*>(item)->GetValue();
      return true;
    }
    if constexpr (ZIsMsgInteger<T>::value) {
      T copy;
      if (item->CopyInteger(&copy, sizeof(T))) {
        value = copy;
        return true;
      }
    }
    return false;
  }

  // The item `name` as FindItem reads it; raises ZException -1 with `missingText` when FindItem
  // would answer false. Each receiver names a missing item in its own words ("Couldn't find Window
  // in Message" for "AttachedWindow", "... in msg", "... in message"), so the caller gives the text.
  template <typename T>
  T Require(const char* name, const char* missingText) const {
    T value{};
    if (!FindItem(name, value)) RaiseMissing(missingText);
    return value;
  }

  // Deletes the item of that name; false when there is none.
  bool RemoveItem(const char* name);
  int CountItems() const { return static_cast<int>(items.size()); }
  // Every item, in name order, for code that visits them all.
  const ItemMap& GetItems() const { return items; }

  int32_t what;  // the message id; receivers switch on it

 private:
  const ZMsgItem* Find(const char* name) const;
  [[noreturn]] static void RaiseMissing(const char* missingText);
  void AddXMLItem(boost::shared_ptr<ZXMLElement> child, ZHandler* owner);

  ItemMap items;
};

}  // namespace tarvo

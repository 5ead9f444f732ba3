// ZStandardCreator<T>: the creator of every framework class: makes a T from the element and the
// owning application, so T needs the constructor T(shared_ptr<ZXMLElement>, ZApp*), or
// T(shared_ptr<ZXMLElement>, ZLooper*) for a handler that only attaches to the application's
// looper (views, elements, bays): those get the application as its looper (ZAppServices), so
// that the layers below the shell register their classes without seeing ZApp. A class whose
// constructor needs more context derives its creator from this one, carries the extra pointers and
// overrides Create.
#pragma once

#include <boost/shared_ptr.hpp>
#include <type_traits>

#include "ZAppServices.h"
#include "ZCreator.h"
#include "ZLooper.h"
#include "ZObject.h"

namespace tarvo {

class ZApp;
class ZXMLElement;

template <typename T>
class ZStandardCreator : public ZCreator {
 public:
  explicit ZStandardCreator(ZApp* owner) : owner(owner) {}
  ~ZStandardCreator() override {}

  boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) override {
    if constexpr (std::is_constructible<T, boost::shared_ptr<ZXMLElement>, ZLooper*>::value) {
      return boost::shared_ptr<ZObject>(new T(xml, ZAppServices::LooperOf(owner)));
    } else {
      return boost::shared_ptr<ZObject>(new T(xml, owner));
    }
  }

 protected:
  ZApp* owner;  // not owned
};

}  // namespace tarvo

// ZStandardCreator<T>: the creator of every framework class: makes a T from the element and the
// owning application, so T needs the constructor T(shared_ptr<ZXMLElement>, ZApp*). A class whose
// constructor needs more context derives its creator from this one, carries the extra pointers and
// overrides Create.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZCreator.h"
#include "ZObject.h"

namespace tarvo {

class ZApp;

template <typename T>
class ZStandardCreator : public ZCreator {
 public:
  explicit ZStandardCreator(ZApp* owner) : owner(owner) {}
  ~ZStandardCreator() override {}

  boost::shared_ptr<ZObject> Create(boost::shared_ptr<ZXMLElement> xml) override {
    return boost::shared_ptr<ZObject>(new T(xml, owner));
  }

 protected:
  ZApp* owner;  // not owned
};

}  // namespace tarvo

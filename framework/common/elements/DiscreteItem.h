// DiscreteItem: one named value of a discrete element's list. A value defined in XML keeps its
// `discrete` definition, whose `element` children are the linked values: float elements that take
// the stored `floatvalue` whenever this value is selected.
//
// Thread rule: made by the thread that fills the element's list; read-only afterwards.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>

#include "ZString.h"

namespace tarvo {

class ZXMLElement;

class DiscreteItem {
 public:
  // Copies `name`; `definition` may be null (a value added from code).
  DiscreteItem(const ZString& name, boost::shared_ptr<ZXMLElement> definition);
  virtual ~DiscreteItem();
  DiscreteItem(const DiscreteItem&) = delete;
  DiscreteItem& operator=(const DiscreteItem&) = delete;

  std::unique_ptr<ZString> name;              // the display name; never null
  boost::shared_ptr<ZXMLElement> definition;  // the `discrete` XML, or null
};

}  // namespace tarvo
